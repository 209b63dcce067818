/*
 * Implements the three levels of a pane. TChartItem is one pane with its right axis, close button,
 * separator and band link, TSubChartGroup owns the pane's indicators, and TSubChartItem is one
 * indicator holding its parent series, its function and its context menu. Menu commands leave
 * through the sub-item's OnMenuClick callback. TChartItem::FindYMinMax gathers the visible extent
 * from every function of the pane, sets it on the pane's axis and hands it back to each function.
 * Destructors free parts in a fixed order: menu, function, then series for an indicator, and
 * button, indicators, separator, then axis for a pane.
 */
#include "UKivChartItem.h"

#include <QAction>
#include <QMenu>

#include "UKivChart.h"
#include "UKivChartFunction.h"
#include "UKivScriptObject.h"
#include "UKivSetupItem.h"

// ---------------------------------------------------------------------------
// TSubChartItem

TSubChartItem::TSubChartItem(TSubChartGroup* AOwner)
    : FOwner(AOwner), FMenu(std::make_unique<QMenu>()), FChartItem(AOwner ? AOwner->ChartItem() : nullptr)
{
    // Each action carries its tag in its data, and its trigger reports that tag through MenuClick.
    QAction* setup = FMenu->addAction(QString::fromUtf8("설정"));
    setup->setData(MenuSetup);
    QAction* del = FMenu->addAction(QString::fromUtf8("삭제"));
    del->setData(MenuDelete);
    QObject::connect(setup, &QAction::triggered, [this]() { MenuClick(MenuSetup); });
    QObject::connect(del, &QAction::triggered, [this]() { MenuClick(MenuDelete); });
    // The first action's text is rebuilt each time the menu opens, so it follows the current
    // Strategy.
    QObject::connect(FMenu.get(), &QMenu::aboutToShow, [this, setup]() {
        setup->setText(QString::fromStdString(Strategy) + QString::fromUtf8(" 설정"));
    });
}

TSubChartItem::~TSubChartItem()
{
    // The menu goes first; its actions' handlers capture this indicator.
    FMenu.reset();
    // The function goes before its parent series.
    FFunc.reset();
    FSeries.reset();
}

void TSubChartItem::SetSeries(std::unique_ptr<kit::FastLineSeries> Value)
{
    FSeries = std::move(Value);
}

kit::Series* TSubChartItem::MainSeries() const
{
    auto* output = FFunc ? dynamic_cast<TKivScriptObject*>(FFunc->Script()) : nullptr;
    // The visible series is the first plot's series; the hidden parent series is the fallback when
    // there is no function, no script output or no plot series.
    TPlotItem* plot = output ? output->PlotList()[0] : nullptr;
    if (plot && plot->ChartSeries())
        return plot->ChartSeries();
    return FSeries.get();
}

void TSubChartItem::SetFunc(std::unique_ptr<TChartFunction> Value)
{
    FFunc = std::move(Value);
}

void TSubChartItem::MenuClick(int Tag)
{
    if (FOnMenuClick)
        FOnMenuClick(this, Tag);
}

void TSubChartItem::Reset()
{
    if (FFunc)
        FFunc->Reset();
}

void TSubChartItem::ClearPoints()
{
    if (FSeries)
        FSeries->clear();
}

void TSubChartItem::AddPoint(double X, double Y)
{
    if (FSeries)
        FSeries->addXY(X, Y);
}

void TSubChartItem::AddBarPoints(int First, int Last)
{
    if (FSeries)
        FSeries->appendBars(First, Last, 0);
}

void TSubChartItem::ReservePoints(int Points)
{
    if (FSeries)
        FSeries->reserve(Points);
}

int TSubChartItem::PointCount() const
{
    return FSeries ? FSeries->count() : 0;
}

TKivChart* TSubChartItem::Chart() const
{
    return FChartItem ? FChartItem->Chart() : nullptr;
}

void TSubChartItem::SetVertRange(double aMinValue, double aMaxValue)
{
    if (FChartItem && FChartItem->RightAxis())
        FChartItem->RightAxis()->setMinMax(aMinValue, aMaxValue);
}

bool TSubChartItem::AxisRanges(double& BottomMaximum, double& PaneMinimum, double& PaneMaximum) const
{
    TKivChart* chart = Chart();
    // A null Chart() also covers a missing pane, so FChartItem is not null past this test.
    if (chart == nullptr || FChartItem->RightAxis() == nullptr)
        return false;
    BottomMaximum = chart->bottomAxis().maximum();
    PaneMinimum = FChartItem->RightAxis()->minimum();
    PaneMaximum = FChartItem->RightAxis()->maximum();
    return true;
}

void TSubChartItem::SignalSound(int Kind, int Image)
{
    if (TKivChart* chart = Chart())
        chart->ChartSignal().SignalSound(Kind, Image);
}

TChartFunction* TSubChartItem::PaneFunction(std::string_view Strategy) const
{
    // Looks only among the indicators of this pane, matching the strategy exactly.
    const TSubChartItem* item = FOwner ? FOwner->Find(std::string(Strategy)) : nullptr;
    return item ? item->Func() : nullptr;
}

bool TSubChartItem::VisibleLock() const
{
    TKivChart* chart = Chart();
    return chart != nullptr && chart->Prop().VisibleLock;
}

// ---------------------------------------------------------------------------
// TSubChartGroup

TSubChartItem* TSubChartGroup::Add()
{
    FItems.push_back(std::make_unique<TSubChartItem>(this));
    return FItems.back().get();
}

TSubChartItem* TSubChartGroup::Find(const std::string& Strategy) const
{
    for (const auto& item : FItems)
        if (item->Strategy == Strategy)
            return item.get();
    return nullptr;
}

TSubChartItem* TSubChartGroup::Items(int i) const
{
    return i >= 0 && i < Count() ? FItems[static_cast<std::size_t>(i)].get() : nullptr;
}

void TSubChartGroup::Delete(TSubChartItem* Item)
{
    for (auto it = FItems.begin(); it != FItems.end(); ++it) {
        if (it->get() == Item) {
            // Out of the list first: the item's destructor may look at its group.
            std::unique_ptr<TSubChartItem> gone = std::move(*it);
            FItems.erase(it);
            return;
        }
    }
}

void TSubChartGroup::Clear()
{
    while (!FItems.empty()) {
        std::unique_ptr<TSubChartItem> gone = std::move(FItems.back());
        FItems.pop_back();
    }
}

// ---------------------------------------------------------------------------
// TChartItem

TChartItem::TChartItem(TKivChart* AChart, int APos) : FPos(APos), FChart(AChart), FSubChart(this) {}

TChartItem::~TChartItem()
{
    // Dragging is turned off before the indicators and the separator are freed.
    if (FColorLine)
        FColorLine->AllowDrag = false;
    FCloseButton.reset();
    FSubChart.Clear();
    FColorLine.reset();
    // The band is unlinked only while it still points at this pane.
    if (FSetupBand && FSetupBand->ChartItem == this)
        FSetupBand->ChartItem = nullptr;
    // The axis was created by the chart, so the chart is asked to delete it.
    if (FRightAxis && FChart)
        FChart->deleteCustomAxis(FRightAxis);
}

void TChartItem::SetSetupBand(TChartSetupBand* Value)
{
    FSetupBand = Value;
    if (Value)
        Value->ChartItem = this;
}

double TChartItem::VertStart() const
{
    // A pane with no indicators reports 0, whatever its axis holds.
    return FSubChart.Count() > 0 && FRightAxis ? FRightAxis->startPosition() : 0;
}

double TChartItem::VertEnd() const
{
    return FSubChart.Count() > 0 && FRightAxis ? FRightAxis->endPosition() : 0;
}

void TChartItem::SetVertStart(double Value)
{
    if (FRightAxis)
        FRightAxis->setStartPosition(Value);
    // The separator shows only for a pane that does not start at the top: a start of 0 hides it.
    if (FColorLine)
        FColorLine->setActive(Value >= 0.0001);
}

void TChartItem::SetColorLine(std::unique_ptr<TColorLineToolEx> Value)
{
    FColorLine = std::move(Value);
    if (FColorLine == nullptr)
        return;
    FColorLine->SetStyle(clStart);
    FColorLine->setAxis(FRightAxis);
    FColorLine->setActive(FRightAxis != nullptr && FRightAxis->startPosition() >= 0.0001);
}

void TChartItem::SetVertEnd(double Value)
{
    if (FRightAxis)
        FRightAxis->setEndPosition(Value);
}

bool TChartItem::IsInverted() const
{
    return FRightAxis && FRightAxis->inverted();
}

bool TChartItem::IsPricePane() const
{
    if (FSetupBand == nullptr || FSetupBand->SetupBands() == nullptr)
        return false;
    return FSetupBand->BandIndex() == FSetupBand->SetupBands()->CandlePos;
}

TChartItem* TChartItem::BeforeItem() const
{
    // Compared after rounding: a pane starting at 40.2 finds the pane whose end rounds to 40; a
    // pane at the top has none above it.
    const long start = std::lround(VertStart());
    if (start == 0 || FChart == nullptr)
        return nullptr;
    TChartGroup& group = FChart->ChartGroup();
    for (int i = 0; i < group.Count(); ++i)
        if (std::lround(group.Items(i)->VertEnd()) == start)
            return group.Items(i);
    return nullptr;
}

void TChartItem::FindYMinMax()
{
    if (FChart == nullptr || FRightAxis == nullptr)
        return;
    const kit::Axis& bottom = FChart->bottomAxis();
    // Bars from just past the bottom axis minimum to its maximum: a range of 10.3 to 50.7 gives
    // first 11 and last 50; a negative last becomes 1.
    const int first = std::max(0, static_cast<int>(std::lround(bottom.minimum() - 0.5)) + 1);
    int last = static_cast<int>(std::lround(bottom.maximum() - 0.5));
    if (last < 0)
        last = 1;
    // Sentinels that any real value from a function replaces.
    double minValue = 99999999999999.0;
    double maxValue = -99999999999999.0;
    int minPos = -1;
    int maxPos = -1;
    for (int i = 0; i < FSubChart.Count(); ++i)
        if (TChartFunction* func = FSubChart.Items(i)->Func())
            func->FindYMinMax(first, last, minPos, maxPos, minValue, maxValue);
    // When no function reported a position, the axis keeps its range and offsets.
    if (minPos == -1 && maxPos == -1)
        return;
    // The price pane keeps 36 on the maximum side and 18 on the minimum side, swapped when
    // inverted; other panes keep 18 and 5.
    if (IsPricePane()) {
        if (FRightAxis->inverted()) {
            FRightAxis->setMaximumOffset(18);
            FRightAxis->setMinimumOffset(36);
        } else {
            FRightAxis->setMaximumOffset(36);
            FRightAxis->setMinimumOffset(18);
        }
    } else {
        FRightAxis->setMaximumOffset(18);
        FRightAxis->setMinimumOffset(5);
    }
    FRightAxis->setMinMax(minValue, maxValue);
    // Every function gets the common range and the positions where its extremes were found.
    for (int i = 0; i < FSubChart.Count(); ++i)
        if (TChartFunction* func = FSubChart.Items(i)->Func())
            func->SetYMinMax(minPos, maxPos, minValue, maxValue);
}
