#pragma once
// The setup dialogs the form's menus and the toolbar open, and the indicator
// setup dialog the chart's "설정" entry opens.
#include <functional>

#include "UHostPanels.h"

class QWidget;

class THostDialogs : public IHostDialogs {
public:
    explicit THostDialogs(QWidget* Owner) : FOwner(Owner) {}
    void ChartSetup(TKivChart* Chart, const std::string& Path) override;
    // What ends a chart's mouse mode (the chart setup's "초기값").
    std::function<void(TKivChart*)> EndMode;
    void RightMargin(TKivChart* Chart) override;
    void AxesSetup(TKivChart* Chart) override;
    // Plugs the indicator setup dialog into the charts' "설정" entry.
    static void InstallSetupStrategyDialog();

private:
    QWidget* FOwner;
};
