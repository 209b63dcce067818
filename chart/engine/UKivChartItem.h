#pragma once
// One pane of a chart (a horizontal band with its own value axis, close
// button and indicators) and the indicators it holds. An indicator item owns
// its parent series and its function, and is the function's view of the
// chart (the parent interface of the function base).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KitAnnotationTool.h"
#include "KitAxis.h"
#include "KitSeriesKinds.h"
#include "UKivChartSetupBand.h"
#include "UKivColorLineTool.h"
#include "UKivChartFunction.h"
#include "UKivFuncOutput.h"

class QMenu;
class TKivChart;
class TChartItem;
class TSubChartGroup;
class TSetupChartItem;
class TKivChartQuote;

class TSubChartItem : public TFunctionParent {
public:
    // The menu tags of "설정" and "삭제".
    static constexpr int MenuSetup = 1;
    static constexpr int MenuDelete = 2;
    using TMenuClick = std::function<void(TSubChartItem* Item, int Tag)>;

    explicit TSubChartItem(TSubChartGroup* AOwner);
    // Frees the menu, the function and the series.
    ~TSubChartItem() override;
    TSubChartItem(const TSubChartItem&) = delete;
    TSubChartItem& operator=(const TSubChartItem&) = delete;

    TSubChartGroup* Owner() const { return FOwner; }
    TChartItem* ChartItem() const { return FChartItem; }
    std::string Strategy;

    kit::FastLineSeries* Series() const { return FSeries.get(); }
    // The series that shows the indicator: its function's first plot (the
    // candles of the price function), else the parent series.
    kit::Series* MainSeries() const;
    void SetSeries(std::unique_ptr<kit::FastLineSeries> Value);
    TChartFunction* Func() const { return FFunc.get(); }
    void SetFunc(std::unique_ptr<TChartFunction> Value);
    // The band's copy of the catalogue entry. The entry does not know the
    // item: the chart's group finds the item of an entry (TChartGroup::SubItemOf).
    void SetSetupItem(TSetupChartItem* Value) { FSetupItem = Value; }
    void SetQuote(TKivChartQuote* Value) { FQuote = Value; }
    QMenu* Menu() const { return FMenu.get(); }
    void SetOnMenuClick(TMenuClick Handler) { FOnMenuClick = std::move(Handler); }
    // Runs a menu command as its menu item does.
    void MenuClick(int Tag);
    // The chart of the pane; nullptr for an item of no pane.
    TKivChart* Chart() const;

    // Recomputes the function (a full run), when there is one.
    void Reset();

    // --- the function's parent -------------------------------------------
    void ClearPoints() override;
    void AddPoint(double X, double Y) override;
    void ReservePoints(int Points) override;
    void AddBarPoints(int First, int Last) override;
    int PointCount() const override;
    TSetupChartItem* SetupItem() const override { return FSetupItem; }
    TKivChartQuote* Quote() const override { return FQuote; }
    void SetVertRange(double aMinValue, double aMaxValue) override;
    bool AxisRanges(double& BottomMaximum, double& PaneMinimum, double& PaneMaximum) const override;
    void SignalSound(int Kind, int Image) override;
    // The parent series, which the function's plots and base lines join.
    kit::Series* ParentSeries() const override { return FSeries.get(); }
    // The function of the indicator of that strategy (exact name) in the same
    // pane: the price function "가격" collects the marks of its pane.
    TChartFunction* PaneFunction(std::string_view Strategy) const override;
    // The chart setting that shows corporate-event marks.
    bool VisibleLock() const override;

private:
    TSubChartGroup* FOwner;
    std::unique_ptr<QMenu> FMenu;
    TChartItem* FChartItem;
    TKivChartQuote* FQuote = nullptr;
    std::unique_ptr<kit::FastLineSeries> FSeries;
    std::unique_ptr<TChartFunction> FFunc;
    TSetupChartItem* FSetupItem = nullptr;
    TMenuClick FOnMenuClick;
};

class TSubChartGroup {
public:
    explicit TSubChartGroup(TChartItem* AChartItem) : FChartItem(AChartItem) {}
    TChartItem* ChartItem() const { return FChartItem; }
    TSubChartItem* Add();
    // The first indicator whose strategy equals Strategy exactly.
    TSubChartItem* Find(const std::string& Strategy) const;
    int Count() const { return static_cast<int>(FItems.size()); }
    TSubChartItem* Items(int i) const;
    // Frees the item.
    void Delete(TSubChartItem* Item);
    // Frees the items, the last first: every item still finds the ones
    // before it (a signal system removes its marks from the price function).
    void Clear();

private:
    TChartItem* FChartItem;
    std::vector<std::unique_ptr<TSubChartItem>> FItems;
};

class TChartItem : public TChartSetupBandPane {
public:
    // The separator line stops taking drags; then the close button, the
    // indicators, the separator line and the axis are freed; the band
    // forgets the pane.
    TChartItem(TKivChart* AChart, int APos);
    ~TChartItem() override;
    TChartItem(const TChartItem&) = delete;
    TChartItem& operator=(const TChartItem&) = delete;

    int Pos() const { return FPos; }
    TKivChart* Chart() const { return FChart; }
    TChartSetupBand* SetupBand() const { return FSetupBand; }
    void SetSetupBand(TChartSetupBand* Value);
    kit::Axis* RightAxis() const { return FRightAxis; }
    void SetRightAxis(kit::Axis* Value) { FRightAxis = Value; }
    kit::AnnotationTool* CloseButton() const { return FCloseButton.get(); }
    void SetCloseButton(std::unique_ptr<kit::AnnotationTool> Value) { FCloseButton = std::move(Value); }
    TSubChartGroup& SubChart() { return FSubChart; }
    const TSubChartGroup& SubChart() const { return FSubChart; }
    // The separator line at the pane's top; nullptr until the pane got one.
    TColorLineToolEx* ColorLine() const { return FColorLine.get(); }
    // Takes the line, drawn at the start (top) of the pane's axis; it is
    // active unless the pane starts at the top of the chart.
    void SetColorLine(std::unique_ptr<TColorLineToolEx> Value);

    // The axis' start and end in per cent of the chart height; 0 while the
    // pane has no indicator.
    double VertStart() const;
    double VertEnd() const;
    void SetVertStart(double Value) override;
    void SetVertEnd(double Value) override;
    bool IsInverted() const override;
    // Whether the pane shows the price band of its bands.
    bool IsPricePane() const;
    // The pane directly above; nullptr for the top pane.
    TChartItem* BeforeItem() const;
    // The pane's vertical range from its functions over the bars in view.
    void FindYMinMax();

private:
    int FPos;
    TKivChart* FChart;
    TChartSetupBand* FSetupBand = nullptr;
    kit::Axis* FRightAxis = nullptr;
    std::unique_ptr<kit::AnnotationTool> FCloseButton;
    TSubChartGroup FSubChart;
    std::unique_ptr<TColorLineToolEx> FColorLine;
};
