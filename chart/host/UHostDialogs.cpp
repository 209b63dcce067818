/*
 * Opens the setup dialogs modally on FOwner for a given chart, doing nothing for a null chart, and
 * installs the factory that builds the indicator setup dialog.
 */
#include "UHostDialogs.h"

#include "UChartSetupEditor.h"
#include "UKivAxesEditor.h"
#include "UKivChart.h"
#include "UKivSetupStrategy.h"

void THostDialogs::ChartSetup(TKivChart* Chart, const std::string&)
{
    if (Chart == nullptr)
        return;
    TfrmChartSetup dialog(Chart, Chart->Setup(), FOwner);
    // Copied before exec so that "초기값" can use it; an empty EndMode leaves the dialog's own
    // fallback.
    dialog.OnEndMode = EndMode;
    dialog.exec();
}

void THostDialogs::RightMargin(TKivChart* Chart)
{
    if (Chart == nullptr)
        return;
    TfrmRightMargin dialog(Chart, FOwner);
    dialog.exec();
}

void THostDialogs::AxesSetup(TKivChart* Chart)
{
    if (Chart == nullptr)
        return;
    TfrmAxesSetup dialog(Chart, FOwner);
    dialog.exec();
}

void THostDialogs::InstallSetupStrategyDialog()
{
    // Each call builds a new dialog, owned by the returned unique_ptr.
    SetSetupStrategyDialogFactory([](TKivChart* Owner) -> std::unique_ptr<TSetupStrategyDialog> {
        return std::make_unique<TfrmSetupStrategy>(Owner);
    });
}
