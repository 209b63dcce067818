#pragma once
// The chart control of one chart cell: a chart of the kit that shows one bar
// series of the quote store with panes of indicators and signal systems
// taken from the catalogue. It owns its settings, signal-sound player,
// drawing hooks, factory, panes and zoom/scroll positions, and offers what
// the host calls: bind a series, add, cycle and remove strategies, recompute
// after history (ChartUpdate) or after a tick (ChartLastUpdate), rebuild the
// panes from the stored layout, load and save.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "KitChart.h"
#include "UKivChartBar.h"
#include "UKivChartCursor.h"
#include "UKivChartDef.h"
#include "UKivChartDraw.h"
#include "UKivChartFactory.h"
#include "UKivChartGroup.h"
#include "UKivChartQuote.h"
#include "UKivChartSetupProp.h"
#include "UKivChartSignal.h"

class TKivChartSetup;
class TSubChartItem;
class TSetupChartItem;

using TOnMenuSetup = std::function<void(void* Sender, TSubChartItem* aItem)>;
using TOnChangeView = std::function<void(void* Sender, int TotalCount, int ViewCount)>;
using TOnChangeCursor = std::function<void(void* Sender, int X, int Y, int Pos, double XValue, double YValue)>;
using TOnChangeData = std::function<void(void* Sender)>;
using TOnChangeStrategy = std::function<void(void* Sender, TChartType ChartType, const std::string& Strategy, int Mode)>;
using TOnRefuseStrategy = std::function<void(void* Sender, const std::string& Refusal)>;

class TKivChart : public kit::Chart, public TQuoteChartLink, public TChartSetupPropOwner {
public:
    explicit TKivChart(QWidget* AOwner = nullptr);
    // Unbinds the series first (which may delete it), then frees the companions.
    ~TKivChart() override;

    TKivChartQuote* Quote() const { return FQuote; }
    void SetQuote(TKivChartQuote* Value);
    const TQuoteValuePtr& QuoteValue() const { return FQuoteValue; }
    // Unbinds the bound series, binds Value (nullptr: none), takes its key,
    // period, step and code name into the settings and gives it to every function.
    void SetQuoteValue(TQuoteValuePtr Value);
    TKivChartSetup* Setup() const { return FSetup; }
    void SetSetup(TKivChartSetup* Value);
    TChartSetupProp& Prop() { return *FProp; }
    TChartBar& ChartBar() { return *FChartBar; }
    TChartCursor& ChartCursor() { return *FChartCursor; }
    TChartDraw& ChartDraw() { return *FChartDraw; }
    TChartGroup& ChartGroup() { return *FChartGroup; }
    TChartFactory& ChartFactory() { return *FChartFactory; }
    TChartSignal& ChartSignal() { return *FChartSignal; }

    TOnMenuSetup OnMenuSetup;
    TOnChangeView OnChangeView;
    TOnChangeCursor OnChangeCursor;
    // The chart shows other bars: it took another series (or none), or its
    // series' history was drawn anew. The mouse modes have found the bar
    // under the mouse's place again (TChartCursor::XValue) when it fires.
    TOnChangeData OnChangeData;
    TOnChangeStrategy OnAddStrategy;
    TOnChangeStrategy OnDelStrategy;
    TOnChangeStrategy OnModeStrategy;
    // A strategy refused this chart's series, period or step: the text that
    // tells the user what it accepts, for the host to show.
    TOnRefuseStrategy OnRefuseStrategy;

    // The settings read themselves from a chart-cell node; 0.
    int Load(pugi::xml_node aNode);
    void Save(pugi::xml_node aNode) const;

    // Strategies.
    TSubChartItem* Add(const TSetupChartItem& Item);
    TSubChartItem* Add(TChartType ChartType, const std::string& Strategy, int Mode);
    // The one-click strategy button: adds, steps the mode, or removes.
    int AutoStrategy(TChartType ChartType, const std::string& Strategy, bool bFree);
    void Delete(TSubChartItem* Item);
    void Delete(const TSetupChartItem& Item);
    void Delete(TChartType ChartType, const std::string& Strategy);
    // Rebuilds every pane from the settings' bands of the current period.
    void Reset();
    // Recomputes every indicator that reads an extra column.
    void ResetField();

    // Recalculation after data: Key the series key, Fields the extra fields
    // that arrived (empty for bars).
    void ChartUpdate(const std::string& Key, const std::vector<std::string>& Fields);
    void ChartLastUpdate(const std::string& Key, const std::vector<std::string>& Fields);

    // The store reloads the series.
    void QuoteSettingsChanged() override;

    // What the settings drive.
    void SetRightMargin(int Pixels) override;
    void SetTimeGrid(Qt::PenStyle Style, int Color, bool Visible) override;
    void SetBackColor(int Color) override;
    void SetSideMargins(int Left, int Right) override;
    void ChangeView(int TotalCount, int ViewCount) override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void UpdateToday();
    // The cross-hair and the data's listeners follow other bars.
    void DataShown();
    // Whether the class accepts the chart; a refusal with a text goes to the
    // host.
    bool Accepts(TFunctionClass aClass);

    TKivChartQuote* FQuote = nullptr;
    TQuoteValuePtr FQuoteValue;
    TKivChartSetup* FSetup = nullptr;
    std::unique_ptr<TChartSetupProp> FProp;
    std::unique_ptr<TChartSignal> FChartSignal;
    std::unique_ptr<TChartDraw> FChartDraw;
    std::unique_ptr<TChartFactory> FChartFactory;
    std::unique_ptr<TChartGroup> FChartGroup;
    std::unique_ptr<TChartBar> FChartBar;
    std::unique_ptr<TChartCursor> FChartCursor;
};
