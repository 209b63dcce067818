#pragma once
// The plot-style editors of the indicator setup dialog: one form per series
// style (LINE, AREA, VOLUME, UPDOWN, CANDLE, UDAREA, POINT). Each shows what
// the plot's legend holds and the style variables it knows, and writes them
// back into the plot (a working copy) on Save.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

class QCheckBox;
class QRadioButton;
class TKivChart;
class TSetupChartPlot;
class TSetupChartVar;
class TSetupChartVars;

class TfrmSetupPlot : public QWidget {
    Q_OBJECT
public:
    // One style variable and the control that edits it.
    struct TVarControl {
        const char* Name;
        const char* Caption;
        enum TKind { Color, LineStyle, Spin, Check } Kind;
        int Initial;
        const char* Unit;
    };

    TfrmSetupPlot(const std::vector<TVarControl>& Controls, QWidget* Parent = nullptr);

    TKivChart* FChart = nullptr;
    std::string FPlotName;
    TSetupChartPlot* FPlot = nullptr;
    TSetupChartVars* FPlotVars = nullptr;

    // Shows the plot's legend set and variables.
    void Load();
    // Writes the controls back into the plot.
    virtual void Save();

    QCheckBox* cb_Strategy = nullptr;   // "전략명"
    QCheckBox* cb_Title = nullptr;      // "차트명"
    QRadioButton* rb_Value[4] = {};     // 조건, 값, 색깔값, 없음
    // The control of a variable by name; nullptr when the editor has none.
    QWidget* Control(const std::string& Name) const;

private:
    void ForEachVar(const std::function<void(TSetupChartVar&, const TVarControl&, QWidget*)>& Fn);
    std::vector<TVarControl> FControls;
    std::vector<QWidget*> FWidgets;
};

// The editor of a series style name (exact upper-case names); nullptr for
// any other style.
std::unique_ptr<TfrmSetupPlot> CreatePlotEditor(const std::string& SeriesName, QWidget* Parent);

#define KIV_PLOT_EDITOR(Class)                                        \
    class Class : public TfrmSetupPlot {                              \
    public:                                                           \
        explicit Class(QWidget* Parent = nullptr);                    \
    };
KIV_PLOT_EDITOR(TfrmSetupLine)
KIV_PLOT_EDITOR(TfrmSetupArea)
KIV_PLOT_EDITOR(TfrmSetupVol)
KIV_PLOT_EDITOR(TfrmSetupUpDown)
KIV_PLOT_EDITOR(TfrmSetupUDArea)
KIV_PLOT_EDITOR(TfrmSetupCandle)
KIV_PLOT_EDITOR(TfrmSetupPoint)
#undef KIV_PLOT_EDITOR
