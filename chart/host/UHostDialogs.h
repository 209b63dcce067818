#pragma once
// The setup dialogs the form's menus and the toolbar open, and the indicator
// setup dialog the chart's "설정" entry opens.
#include "UHostPanels.h"

class QWidget;

class THostDialogs : public IHostDialogs {
public:
    explicit THostDialogs(QWidget* Owner) : FOwner(Owner) {}
    void ChartSetup(TKivChart* Chart, const std::string& Path) override;
    void RightMargin(TKivChart* Chart) override;
    void AxesSetup(TKivChart* Chart) override;
    // Plugs the indicator setup dialog into the charts' "설정" entry.
    static void InstallSetupStrategyDialog();

private:
    QWidget* FOwner;
};
