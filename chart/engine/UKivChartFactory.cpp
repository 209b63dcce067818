/*
 * Creates and wires the objects that panes and indicators need, taking their appearance from the
 * owner chart's setup properties. AddAxis makes one right-side vertical axis per pane, and the
 * chart's TChartDraw draws its labels. AddColorLine makes a draggable separator whose drag
 * callbacks pass through this factory's OnBeginDragLine and OnEndDragLine. AddChart appends a
 * TSubChartItem to a pane and gives it a hidden parent series. When the entry's function class
 * yields an object, AddChart binds it to the entry, the store and a new script output whose legend
 * clicks reach OnLegendClick and OnLegendDblClick. SetSetup must come before AddChart builds
 * anything, and the quote and quote value current at that call are what the new indicator and
 * function receive.
 */
#include "UKivChartFactory.h"

#include "UKivChart.h"
#include "UKivChartItem.h"
#include "UKivChartPen.h"
#include "UKivChartUtil.h"
#include "UKivChartFunction.h"
#include "UKivScriptObject.h"
#include "UKivSetupItem.h"

TChartFactory::TChartFactory(TKivChart* AOwner) : FOwner(AOwner) {}

kit::Axis* TChartFactory::AddAxis()
{
    // The chart registers and holds the axis; the pane keeps only this pointer, and TChartItem's
    // destructor hands it back through deleteCustomAxis.
    kit::Axis* axis = FOwner->addCustomAxis(kit::Axis::Orientation::Vertical);
    const TChartSetupProp& prop = FOwner->Prop();
    axis->setOtherSide(true);
    axis->labelsSize = 55;
    // A 0..0 range until the pane's FindYMinMax sets bounds from its functions' output.
    axis->setMinMax(0, 0);
    axis->setPositionPixels(0);
    axis->axisPen.width = 1;
    axis->tickLength = 4;
    axis->tickPen = kit::Pen{0x000000, 1, kit::PenStyle::Solid};
    // Grid colour, style and visibility are read from the settings once, at creation; later
    // property changes do not reach this axis through here.
    axis->gridPen = kit::Pen{static_cast<kit::Color>(prop.VertLineColor), 1, LineStyleToKitPen(prop.VertLineStyle)};
    axis->gridVisible = prop.VertLineVisible;
    axis->visible = true;
    // The handler captures the chart's draw object by address, and the position, text and draw
    // flag reach VertAxisDrawLabel by reference, so it can move, rewrite or suppress each label.
    TChartDraw* draw = &FOwner->ChartDraw();
    axis->onDrawLabel = [draw](kit::Axis& a, int& x, int& y, QString& text, bool& drawFlag) {
        draw->VertAxisDrawLabel(a, x, y, text, drawFlag);
    };
    return axis;
}

std::unique_ptr<TColorLineToolEx> TChartFactory::AddColorLine(TChartItem* Item)
{
    auto line = std::make_unique<TColorLineToolEx>(FOwner);
    const TChartSetupProp& prop = FOwner->Prop();
    line->SetValue(0);
    line->Color = static_cast<kit::Color>(prop.SeparateColor);
    line->Pen = kit::Pen{line->Color, prop.SeparateWidth, kit::PenStyle::Solid};
    line->WideColorLine = prop.SeparateWide;
    line->AllowDrag = true;
    line->NoLimitDrag = false;
    line->DragRepaint = false;
    line->SetDraw3D(false);
    line->owner = Item;
    // The handlers capture this factory and read its callbacks at drag time, so handlers bound
    // after the line was made still fire; the factory has to outlive the line.
    line->OnBeginDragLine = [this](TColorLineToolEx* Sender) {
        if (OnBeginDragLine)
            OnBeginDragLine(Sender);
    };
    line->OnEndDragLine = [this](TColorLineToolEx* Sender) {
        if (OnEndDragLine)
            OnEndDragLine(Sender);
    };
    return line;
}

TSubChartItem* TChartFactory::AddChart(TChartItem* Item, TSetupChartItem* SetupItem)
{
    // FSetup is only tested here: without a catalogue set through SetSetup nothing is built.
    if (FSetup == nullptr || Item == nullptr || SetupItem == nullptr)
        return nullptr;
    // The sub-item joins the pane's list before any function is created, so it stays in the pane
    // even when no function comes of the entry's class.
    TSubChartItem* sub = Item->SubChart().Add();

    auto series = std::make_unique<kit::FastLineSeries>();
    sub->Strategy = SetupItem->Strategy;
    sub->SetSetupItem(SetupItem);
    sub->SetQuote(FQuote);
    sub->SetOnMenuClick([this](TSubChartItem* s, int tag) {
        if (OnMenuClick)
            OnMenuClick(s, tag);
    });
    series->title = QString::fromStdString(SetupItem->DespSection());
    // The parent series gives the chart its extent and is never seen.
    series->pen = kit::Pen{0x0000FF, 1, kit::PenStyle::Clear};
    series->color = 0x0000FF;
    series->setChart(FOwner);
    series->setHorizAxis(&FOwner->bottomAxis());
    // The bottom axis is shared by every pane, while the vertical axis is the pane's own, so this
    // series' values are scaled within its pane.
    series->setVertAxis(Item->RightAxis());
    series->setActive(true);
    TChartDraw* draw = &FOwner->ChartDraw();
    series->onBeforeDraw = [draw](kit::Series& s, kit::Canvas& c) { draw->SeriesBeforeDraw(s, c); };
    series->onAfterDraw = [draw](kit::Series& s, kit::Canvas& c) { draw->SeriesAfterDraw(s, c); };
    series->owner = sub;
    sub->SetSeries(std::move(series));

    // When CreateFunction yields nothing, the indicator keeps only its parent series and the
    // entry's Func is left as it was.
    std::unique_ptr<TChartFunction> func(CreateFunction(SetupItem->FuncClass));
    if (func) {
        TChartFunction* f = func.get();
        // The entry holds a raw pointer while the sub-item owns the function; TSubChartItem's
        // destructor frees the function before the series.
        SetupItem->Func = f;
        sub->SetFunc(std::move(func));
        // Clearing the parent series clears the function.
        sub->Series()->onCleared = [f]() { f->Clear(); };
        f->SetParent(sub);
        f->SetSetupItem(SetupItem);
        f->SetQuote(FQuote);
        f->SetQuoteValue(FQuoteValue);
        // Every function that writes output writes through its own output object.
        f->SetScript(std::make_unique<TKivScriptObject>(f));
        // Legend click handlers and the script text are set only when the output really is a
        // TKivScriptObject.
        if (auto* output = dynamic_cast<TKivScriptObject*>(f->Script())) {
            output->SetDebug(true);
            output->PlotList().SetOnClick([this](TLegendTool* Sender, kit::MouseButton Button,
                                                 const kit::ShiftState& Shift, int X, int Y) {
                if (OnLegendClick)
                    OnLegendClick(Sender, Button, Shift, X, Y);
            });
            output->PlotList().SetOnDblClick([this](TLegendTool* Sender, kit::MouseButton Button,
                                                    const kit::ShiftState& Shift, int X, int Y) {
                if (OnLegendDblClick)
                    OnLegendDblClick(Sender, Button, Shift, X, Y);
            });
            // The entry's source goes to the output before Initialize, so initialization sees the
            // script.
            output->Script() = SetupItem->Source;
        }
        // Runs last, once parent, entry, quote, quote value and script output are all in place.
        f->Initialize();
    }
    return sub;
}
