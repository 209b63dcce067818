/*
 * Connects a chart's mouse, overlay, legend, menu and separator callbacks to one cursor object
 * that switches between modes: normal, a cross line held during a left press, a data view, shape
 * drawing, magnify, separator drag and box drag. Initialize creates the cross-hair, drawing,
 * magnifier, tip, selector and point-drag tools. Locate turns each mouse position into a pane
 * index (FPos) and a nearest bar (FXValue), which MouseMove, DataChanged, the tip text and the
 * overlay labels all read. FollowMouse stores the label position and values, and DrawCrossLabels
 * paints them on the axes at the next overlay paint. Legend menu commands are deferred through
 * Later and run only while both the cursor and the indicator still exist.
 */
#include "UKivChartCursor.h"

#include <QMenu>
#include <QTimer>

#include <algorithm>

#include "KitMagnifyTool.h"
#include "KitMarksTipTool.h"
#include "KitResources.h"
#include "KitSeriesKinds.h"
#include "UKivCandleExSeries.h"
#include "UKivChart.h"
#include "UKivChartGroup.h"
#include "UKivChartItem.h"
#include "UKivChartUtil.h"
#include "UKivColorLineTool.h"
#include "UKivCursorTool.h"
#include "UKivDragPointTool.h"
#include "UKivDrawShapeTool.h"
#include "UKivLegendTool.h"
#include "UKivSelectorTool.h"
#include "UKivSetupItem.h"
#include "UKivSignalSeries.h"
#include "platform/text.h"

namespace {

// A function-local static, so the factory exists on first use; MenuClick's setup command calls it
// only when the chart has no OnMenuSetup handler, and an empty factory makes that command do
// nothing.
TSetupStrategyDialogFactory& DialogFactory()
{
    static TSetupStrategyDialogFactory factory;
    return factory;
}

// Locate and DrawCrossLabels both map axis values to a bar through this one rounding, so the tip
// and the date label always name the same bar.
int NearestBar(double v)
{
    return static_cast<int>(roundHalfEven(v));
}

// The pane of the chart's group whose value axis spans row Y; -1 when none.
int PaneAt(TChartGroup& Group, int Y)
{
    // Panes are tried in order and both ends of an axis count, so where two value axes meet at row
    // Y the earlier pane wins.
    for (int i = 0; i < Group.Count(); ++i) {
        const kit::Axis* axis = Group.Items(i)->RightAxis();
        if (axis && axis->iStartPos() <= Y && Y <= axis->iEndPos())
            return i;
    }
    return -1;
}

// The parent series of a pane's first indicator.
kit::Series* FirstSeries(TChartItem* Pane)
{
    // No pane or an empty pane gives null, which leaves Locate's FXValue at -1 and so empties the
    // tip.
    if (Pane == nullptr || Pane->SubChart().Count() == 0)
        return nullptr;
    return Pane->SubChart().Items(0)->Series();
}

}  // namespace

void SetSetupStrategyDialogFactory(TSetupStrategyDialogFactory Factory)
{
    DialogFactory() = std::move(Factory);
}

// From here on every mouse event and overlay paint of the chart comes to this object, and so do
// the factory's menu, legend and separator callbacks.
TChartCursor::TChartCursor(TKivChart* AOwner) : fChart(AOwner)
{
    fChart->onMouseDown = [this](const kit::MouseEvent& e) { MouseDown(e); };
    fChart->onMouseMove = [this](const kit::MouseEvent& e) { MouseMove(e); };
    fChart->onMouseUp = [this](const kit::MouseEvent& e) { MouseUp(e); };
    fChart->onMouseLeave = [this] { MouseLeave(); };
    fChart->onDrawOverlay = [this](kit::Canvas& c) { DrawCrossLabels(c); };
    TChartFactory& factory = fChart->ChartFactory();
    factory.OnMenuClick = [this](TSubChartItem* Item, int Tag) { MenuClick(Item, Tag); };
    factory.OnLegendClick = [this](TLegendTool* s, kit::MouseButton b, const kit::ShiftState& sh, int x, int y) {
        LegendClick(s, b, sh, x, y);
    };
    factory.OnLegendDblClick = [this](TLegendTool* s, kit::MouseButton b, const kit::ShiftState& sh, int x, int y) {
        LegendDblClick(s, b, sh, x, y);
    };
    factory.OnBeginDragLine = [this](TColorLineToolEx* Line) { BeginDragLine(Line); };
    factory.OnEndDragLine = [this](TColorLineToolEx* Line) { EndDragLine(Line); };
}

// The shared alive flag is cleared first, so any lambda queued by Later that runs afterwards finds
// it false and does nothing; then the chart's mouse and overlay handlers are cleared, so the chart
// stops calling into this object.
TChartCursor::~TChartCursor()
{
    *FAlive = false;
    fChart->onMouseDown = nullptr;
    fChart->onMouseMove = nullptr;
    fChart->onMouseUp = nullptr;
    fChart->onMouseLeave = nullptr;
    fChart->onDrawOverlay = nullptr;
}

// The tools are created here, so until this runs ShowCrossHair and SetMode leave the cross-hair
// alone; the pen cursor in slot 5 is chosen by the CursorType property.
void TChartCursor::Initialize()
{
    const TChartSetupProp& prop = fChart->Prop();
    kit::Chart::setCursorSlot(5, kit::loadCursor(prop.CursorType == 1 ? u"CUR_PEN1" : u"CUR_PEN0"));
    kit::Chart::setCursorSlot(6, kit::loadCursor(u"CUR_UP"));
    kit::Chart::setCursorSlot(7, kit::loadCursor(u"CUR_DOWN"));
    kit::Chart::setCursorSlot(8, kit::loadCursor(u"CUR_LEFT"));
    kit::Chart::setCursorSlot(9, kit::loadCursor(u"CUR_RIGHT"));

    // The cross-hair tool starts inactive, with both lines, no snapping and a black one-pixel pen;
    // modes and presses later give it FCrossHairColor.
    fCursorTool = std::make_unique<TCursorToolEx>(fChart);
    fCursorTool->clickTolerance = 1;
    fCursorTool->followMouse = true;
    fCursorTool->horizSize = 0;
    fCursorTool->ScopeSize = 4;
    fCursorTool->ScopeStyle = TCursorToolEx::TScopeStyle::Square;
    fCursorTool->setSeries(nullptr);
    fCursorTool->Snap = false;
    fCursorTool->SetStyle(kit::CursorTool::Style::Both);
    fCursorTool->vertSize = 0;
    fCursorTool->pen = kit::Pen{0x000000, 1, kit::PenStyle::Solid};
    fCursorTool->UseSeriesZ = false;
    fCursorTool->setActive(false);

    // The chart adopts the drawing tool and this object keeps only a plain pointer to it; the tool
    // starts active with drawing off, and only SetMode(cmDrawShape) turns drawing on.
    auto draw = std::make_unique<TDrawShapeTool>(fChart);
    fDrawTool = draw.get();
    fDrawTool->setActive(true);
    fDrawTool->Pen.width = 2;
    fDrawTool->SetEnableDraw(false);
    fChart->adoptTool(std::move(draw));

    // The magnifier starts inactive, its left edge set to minus its own width; once it is made
    // active, MouseDown switches the mode to cmMagnify.
    auto magnify = std::make_unique<kit::MagnifyTool>(fChart);
    fMagnifyTool = magnify.get();
    fMagnifyTool->width = 150;
    fMagnifyTool->height = 150;
    fMagnifyTool->setActive(false);
    fMagnifyTool->left = -150;
    fChart->adoptTool(std::move(magnify));

    // Runs after the tools exist, so the normal mode can reset the drawing tool and hide the
    // cross-hair.
    SetMode(cmNormal);

    // DrawCrossLabels copies both colours from the properties again at every paint, so a property
    // change shows without another Initialize.
    fCrossLabel.transparent = false;
    fCrossLabel.brush = kit::Brush{static_cast<kit::Color>(prop.CrossLabelColor), false};
    fCrossLabel.framePen = kit::Pen{0x000000, 1, kit::PenStyle::Solid, kit::PenCap::Flat};
    fCrossLabel.font.color = static_cast<kit::Color>(prop.CrossLabelFontColor);
    fCrossLabel.margins = QMargins(2, 1, 2, 1);

    fMarksTipTool = std::make_unique<kit::MarksTipTool>(fChart);
    fMarksTipTool->hideDelayMs = 500000;
    fMarksTipTool->mouseDelayMs = 300;
    // The text ignores the series and index passed in; it comes from the pane and bar that Locate
    // stored last.
    fMarksTipTool->onGetText = [this](kit::MarksTipTool&, kit::Series*, int) { return DataTipText(); };
    fMarksTipTool->setActive(true);

    FSelectorTool = std::make_unique<TKivSelectorTool>(fChart);
    FSelectorTool->Cursor = kit::CursorId::Default;
    FSelectorTool->Brush.clear = true;
    FSelectorTool->OnSelected = [this](TKivSelectorTool*) { Selected(); };
    FSelectorTool->setActive(true);

    FDragTool = std::make_unique<TDragPointToolEx>(fChart);
    FDragTool->setActive(true);
    // A point is dragged with no further reaction here.
    FDragTool->OnDragPoint = [](TDragPointToolEx&, int) {};
}

// Each mode begins with the drawing tool reset to selecting only, so leaving cmDrawShape always
// turns drawing off; any mode without a case below only changes fMode.
void TChartCursor::SetMode(TCursorMode Value)
{
    fMode = Value;
    if (fDrawTool) {
        fDrawTool->SetEnableDraw(false);
        fDrawTool->SetEnableSelect(true);
    }
    switch (Value) {
    case cmNormal:
        HideCrossHair();
        fChart->setChartCursor(kit::CursorId::Default);
        break;
    case cmDrawShape:
        if (fDrawTool) {
            fDrawTool->SetEnableSelect(false);
            fDrawTool->SetEnableDraw(true);
        }
        break;
    case cmDataView:
        // The cross-hair shows where the mouse is, and only while it is
        // over the chart: otherwise the next move over a pane brings it.
        if (fCursorTool) {
            // The pen takes the current colour even when the cross-hair stays hidden, so the next
            // move shows that colour.
            fCursorTool->pen = kit::Pen{FCrossHairColor, 1, kit::PenStyle::Solid};
            // FMouse is the last position Locate stored.
            if (fChart->mouseOver()) {
                fCursorTool->calcValuePositions(FMouse.x(), FMouse.y());
                fCursorTool->calcScreenPositions();
                fCursorTool->setActive(true);
            } else {
                HideCrossHair();
            }
        }
        break;
    default:
        break;
    }
}

// Repaints the whole chart so the shapes disappear at once.
void TChartCursor::DeleteAll()
{
    if (fDrawTool)
        fDrawTool->Clear();
    fChart->repaintChart();
}

void TChartCursor::DeleteSelect()
{
    if (fDrawTool)
        fDrawTool->DeleteSelected();
}

// Resets everything a separator drag changes (horizontal style, black two-pixel pen), so a press
// always gets the full cross in FCrossHairColor; only the overlay is repainted.
void TChartCursor::ShowCrossHair(int X, int Y)
{
    if (!fCursorTool)
        return;
    fCursorTool->followMouse = true;
    fCursorTool->setSeries(nullptr);
    fCursorTool->SetStyle(kit::CursorTool::Style::Both);
    fCursorTool->pen = kit::Pen{FCrossHairColor, 1, kit::PenStyle::Solid};
    fCursorTool->horizSize = 0;
    fCursorTool->vertSize = 0;
    fChart->setChartCursor(kit::CursorId::Default);
    fCursorTool->setActive(true);
    fCursorTool->calcValuePositions(X, Y);
    fCursorTool->calcScreenPositions();
    fChart->updateOverlay();
}

// While a separator drag is running the colour is only stored; ShowCrossHair or
// SetMode(cmDataView) applies it later.
void TChartCursor::SetCrossHairColor(kit::Color Value)
{
    FCrossHairColor = Value;
    // A separator being dragged keeps its own black line until it is let go.
    if (fCursorTool && fMode != cmColorLine) {
        fCursorTool->pen.color = Value;
        fChart->updateOverlay();
    }
}

// With FLabels false, DrawCrossLabels draws nothing.
void TChartCursor::HideCrossHair()
{
    FLabels = false;
    if (fCursorTool)
        fCursorTool->setActive(false);
    fChart->updateOverlay();
}

// ---- mouse --------------------------------------------------------------------------

void TChartCursor::MouseDown(const kit::MouseEvent& e)
{
    // The magnifier's state overrides the mode: a magnify mode whose tool was turned off returns
    // to normal, and an active tool makes the mode cmMagnify whatever it was.
    if (fMagnifyTool) {
        if (fMode == cmMagnify && !fMagnifyTool->active())
            SetMode(cmNormal);
        if (fMagnifyTool->active())
            fMode = cmMagnify;
    }
    // The mode found at the press, before cmCrossLine replaces cmNormal. Example: in normal mode a
    // left press sets fMode to cmCrossLine and FPressMode to cmNormal; if that press grabs a
    // separator, BeginDragLine saves cmNormal, and the release returns to it.
    FPressMode = fMode;
    // Only a left press in normal mode brings the cross line; MouseUp or MouseLeave ends it.
    if (fMode == cmNormal && e.button == kit::MouseButton::Left) {
        fMode = cmCrossLine;
        ShowCrossHair(e.x, e.y);
    }
}

// FPos and FXValue are reset at every call, so no earlier pane or bar survives a move into empty
// space. FXValue is set only when the pane's first series runs on the chart's bottom axis: a
// position of 41.6 on that axis gives bar 42. The drawing tool is also pointed at the pane's value
// axis, so new shapes belong to the pane under the mouse.
kit::Series* TChartCursor::Locate(int X, int Y)
{
    FMouse = QPoint(X, Y);
    FPos = -1;
    FXValue = -1;
    TChartGroup& group = fChart->ChartGroup();
    const int pane = PaneAt(group, Y);
    kit::Series* first = nullptr;
    if (pane >= 0) {
        FPos = pane;
        TChartItem* item = group.Items(pane);
        if (fDrawTool)
            fDrawTool->VertAxis = item->RightAxis();
        first = FirstSeries(item);
        if (first && first->horizAxis() == &fChart->bottomAxis())
            FXValue = NearestBar(first->horizAxis()->calcPosPoint(X));
    }
    return first;
}

// Needs a non-negative position, a pane and a first series with both axes; the values come from
// that series' own axes. Otherwise the labels are hidden, with a repaint only if they were
// showing. OnChangeCursor receives the pane index and both values.
void TChartCursor::FollowMouse(kit::Series* First)
{
    const int X = FMouse.x(), Y = FMouse.y();
    if (X >= 0 && Y >= 0 && FPos >= 0 && First && First->horizAxis() && First->vertAxis()) {
        if (fCursorTool)
            fCursorTool->setActive(true);
        fChart->setChartCursor(kit::CursorId::Default);
        const double yv = First->vertAxis()->calcPosPoint(Y);
        const double xv = First->horizAxis()->calcPosPoint(X);
        FLabels = true;
        FLabelX = X;
        FLabelY = Y;
        FLabelXValue = xv;
        FLabelYValue = yv;
        fChart->updateOverlay();
        if (fChart->OnChangeCursor)
            fChart->OnChangeCursor(fChart, X, Y, FPos, xv, yv);
    } else if (FLabels) {
        FLabels = false;
        fChart->updateOverlay();
    }
}

void TChartCursor::MouseMove(const kit::MouseEvent& e)
{
    // Locate runs in every mode, so the tip's pane and bar are current whatever the mode.
    kit::Series* first = Locate(e.x, e.y);
    switch (fMode) {
    case cmCrossLine:
    case cmDataView:
        FollowMouse(first);
        break;
    // During a separator drag the tool keeps following the mouse with the horizontal line
    // BeginDragLine set.
    case cmColorLine:
        if (fCursorTool) {
            fCursorTool->followMouse = true;
            fCursorTool->setActive(true);
            fCursorTool->setSeries(nullptr);
        }
        break;
    case cmDrawShape:
        break;
    default:
        // Normal, magnify and box-drag modes only reset the cursor shape.
        fChart->setChartCursor(kit::CursorId::Default);
        break;
    }
}

void TChartCursor::MouseLeave()
{
    // The cross-hair and its axis labels follow the mouse: they go when it
    // leaves the chart and come back with its next move over a pane. A
    // press whose release the chart will not see (a menu or a window took
    // the mouse) ends as its release would.
    if (fMode == cmCrossLine) {
        fMode = cmNormal;
        HideCrossHair();
        return;
    }
    // Other modes keep their tools as they are when the mouse leaves.
    if (fMode != cmDataView)
        return;
    HideCrossHair();
}

// Locate runs before the mode check, so the pane and bar used by the tip follow the new bars in
// every mode.
void TChartCursor::DataChanged()
{
    // The pane and bar under the place of the mouse, on the new bars.
    kit::Series* first = Locate(FMouse.x(), FMouse.y());
    if (fMode != cmCrossLine && fMode != cmDataView)
        return;
    // When the mouse is no longer over the chart this acts as leaving it, which also ends a cross
    // line.
    if (!fChart->mouseOver()) {
        MouseLeave();
        return;
    }
    // The cross-hair stays under the mouse, with the values of the new bars.
    if (fCursorTool && fCursorTool->active()) {
        fCursorTool->calcValuePositions(FMouse.x(), FMouse.y());
        fCursorTool->calcScreenPositions();
    }
    FollowMouse(first);
}

// The cross line ends here. For a separator, the line pointer is cleared before anything else and
// is used only if a pane still owns it. The separator goes to the release row as a percentage of
// the chart height minus 20: with a height of 520 and a release at row 250, base is 500 and the
// percentage 50.0; a base of 0 or less moves nothing.
void TChartCursor::MouseUp(const kit::MouseEvent& e)
{
    if (fMode == cmCrossLine) {
        fMode = cmNormal;
        HideCrossHair();
    } else if (fMode == cmColorLine) {
        TColorLineToolEx* line = fColorLine;
        fColorLine = nullptr;
        // Only a line whose pane is still there.
        TChartGroup& group = fChart->ChartGroup();
        TChartItem* lower = nullptr;
        for (int i = 0; i < group.Count() && line && !lower; ++i)
            if (group.Items(i)->ColorLine() == line)
                lower = group.Items(i);
        if (lower) {
            line->AllowDrag = true;
            const int base = fChart->height() - 20;
            if (base > 0)
                group.MoveSeparator(lower, e.y / static_cast<double>(base) * 100.0);
        }
        // The drag's line goes; the mode the press found comes back, with
        // the cross-hair of its own (the data view's follows the mouse on).
        HideCrossHair();
        // Brings back the two-line style that BeginDragLine narrowed to a horizontal line.
        if (fCursorTool)
            fCursorTool->SetStyle(kit::CursorTool::Style::Both);
        SetMode(fOldMode);
    } else if (fMode == cmDragChart) {
        // The release that ends a drag ends what its press began: the
        // cross-hair goes and the mode the press found comes back; the
        // selection and the dragged box stay.
        HideCrossHair();
        SetMode(fOldMode);
    }
    // Every release ends with the default cursor and a full repaint.
    fChart->setChartCursor(kit::CursorId::Default);
    fChart->repaintChart();
}

// ---- separators, selection ------------------------------------------------------------

void TChartCursor::BeginDragLine(TColorLineToolEx* Line)
{
    // The cross-hair of a press is the press's, not a mode to return to.
    fOldMode = fMode == cmCrossLine ? FPressMode : fMode;
    // Until the release, MouseMove keeps the horizontal line on the mouse and MouseUp moves the
    // separator.
    fMode = cmColorLine;
    fColorLine = Line;
    // The line stays; the release decides where the panes meet.
    Line->AllowDrag = false;
    FLabels = false;
    // The axis labels are switched off and the cross-hair becomes a black two-pixel horizontal
    // line at the last mouse position.
    if (fCursorTool) {
        fCursorTool->SetStyle(kit::CursorTool::Style::Horizontal);
        fCursorTool->horizSize = 0;
        fCursorTool->pen = kit::Pen{0x000000, 2, kit::PenStyle::Solid};
        fCursorTool->calcValuePositions(FMouse.x(), FMouse.y());
        fCursorTool->calcScreenPositions();
        fCursorTool->setActive(true);
    }
}

// Only the cursor shape is reset; MouseUp moves the separator.
void TChartCursor::EndDragLine(TColorLineToolEx*)
{
    fChart->setChartCursor(kit::CursorId::Default);
}

// A selection made during a box drag first returns to the saved mode. When the selector reports
// Wall the selection is cleared; only a rectangle shape series starts a box drag.
void TChartCursor::Selected()
{
    if (!FSelectorTool)
        return;
    if (fMode == cmDragChart)
        fMode = fOldMode;
    if (FSelectorTool->Wall()) {
        FSelectorTool->ClearSelection();
    } else if (auto* shape = dynamic_cast<kit::ShapeSeries*>(FSelectorTool->Series());
               shape && shape->style == kit::ShapeSeries::Style::Rectangle) {
        // The box of a moving average: the dragger moves it.
        if (FDragTool)
            FDragTool->setSeries(shape);
        // The cross-hair of a press is the press's, not a mode to return to.
        fOldMode = fMode == cmCrossLine ? FPressMode : fMode;
        fMode = cmDragChart;
    }
}

// ---- legends and menus -----------------------------------------------------------------

void TChartCursor::LegendClick(TLegendTool* Sender, kit::MouseButton Button, const kit::ShiftState&, int, int)
{
    // Only a right click on a legend whose setup item belongs to an indicator with a menu opens
    // it.
    if (Sender == nullptr || Button != kit::MouseButton::Right)
        return;
    TSetupChartItem* entry = Sender->ownerAs<TSetupChartItem>();
    TSubChartItem* sub = fChart->ChartGroup().SubItemOf(entry);
    if (sub == nullptr || sub->Menu() == nullptr)
        return;
    const QRect bounds = Sender->Bounds();
    // The menu opens at the bottom centre of the legend: bounds at (10, 20) with size 100 by 16
    // give the point (60, 36); suppressPopupMenu keeps the chart's own menu from opening as well.
    FLastPopup = QPoint(bounds.left() + bounds.width() / 2, bounds.top() + bounds.height());
    fChart->suppressPopupMenu();
    sub->Menu()->popup(fChart->mapToGlobal(FLastPopup));
}

void TChartCursor::LegendDblClick(TLegendTool* Sender, kit::MouseButton, const kit::ShiftState&, int, int)
{
    if (Sender == nullptr)
        return;
    TSetupChartItem* entry = Sender->ownerAs<TSetupChartItem>();
    TSubChartItem* sub = fChart->ChartGroup().SubItemOf(entry);
    if (entry == nullptr || sub == nullptr)
        return;
    // Modes cycle and wrap: with ModeCount 3 the mode runs 0, 1, 2, 0. Without modes, the plot's
    // series is shown or hidden instead, and the pane's value range is recomputed from what stays.
    if (entry->ModeCount() > 0) {
        const int next = entry->Mode() + 1;
        entry->SetMode(next >= entry->ModeCount() ? 0 : next);
        sub->Reset();
        if (fChart->OnModeStrategy)
            fChart->OnModeStrategy(this, entry->ChartType, entry->Strategy, entry->Mode());
    } else if (Sender->PlotItem && Sender->PlotItem->Series()) {
        kit::Series* series = Sender->PlotItem->Series();
        series->setActive(!series->active());
        if (sub->ChartItem())
            sub->ChartItem()->FindYMinMax();
    }
}

// Posts Fn to the chart's event loop, so it runs after the current handling is done. It runs only
// if the shared flag still exists and is true, so it never runs after the destructor; as the chart
// is the context object, Qt drops it if the chart goes first.
void TChartCursor::Later(std::function<void()> Fn)
{
    std::weak_ptr<bool> alive = FAlive;
    QTimer::singleShot(0, fChart, [alive, Fn = std::move(Fn)] {
        if (auto a = alive.lock(); a && *a)
            Fn();
    });
}

// Only the setup and delete tags do anything; stillThere compares pointers with the chart's
// current indicators when the deferred call runs, since the menu's own handling may already have
// removed it.
void TChartCursor::MenuClick(TSubChartItem* Item, int Tag)
{
    if (Item == nullptr)
        return;
    // Run after the menu's own handling, on an indicator still on the chart.
    auto stillThere = [this](TSubChartItem* Sub) {
        for (TSubChartItem* s : fChart->ChartGroup().SubItems())
            if (s == Sub)
                return true;
        return false;
    };
    if (Tag == TSubChartItem::MenuSetup) {
        // A chart handler takes the place of the dialog and runs at once, not deferred.
        if (fChart->OnMenuSetup) {
            fChart->OnMenuSetup(fChart, Item);
            return;
        }
        Later([this, Item, stillThere] {
            if (!stillThere(Item) || !DialogFactory())
                return;
            std::unique_ptr<TSetupStrategyDialog> dialog = DialogFactory()(fChart);
            if (!dialog)
                return;
            dialog->SetSubItem(Item);
            dialog->SetChart(fChart);
            dialog->ShowModal();
        });
    } else if (Tag == TSubChartItem::MenuDelete) {
        Later([this, Item, stillThere] {
            if (!stillThere(Item))
                return;
            // The type and strategy name are copied before Delete, because Item is gone after it;
            // an indicator without a setup item is reported as ctChart.
            const TChartType type = Item->SetupItem() ? Item->SetupItem()->ChartType : ctChart;
            const std::string strategy = Item->Strategy;
            fChart->Delete(Item);
            if (fChart->OnDelStrategy)
                fChart->OnDelStrategy(this, type, strategy, 0);
        });
    }
}

// ---- texts ------------------------------------------------------------------------------

QString TChartCursor::CrossValueText(int Digits, double YValue, int BarsAfter)
{
    // Left-justified in ten columns with Digits decimals: Digits 2 and 1234.5 give "1234.50   ".
    // The newest bar adds nothing; three bars before it add a second line "(-3)".
    QString text = QString::asprintf("%-*.*f", 10, Digits, YValue);
    if (BarsAfter > 0)
        text += QStringLiteral("\r(-%1)").arg(BarsAfter);
    return text;
}

QString TChartCursor::DataTipName(const std::string& Name)
{
    const QString name = QString::fromStdString(Name);
    // Pads so names line up: width = max(15 - trimmed characters, converted bytes), and the
    // padding is width minus bytes. For a three-letter ASCII name, chars and bytes are both 3,
    // width is 12 and the padding 9 spaces; when the byte count reaches 15 minus the characters,
    // no padding is added.
    const int chars = static_cast<int>(name.trimmed().size());
    const int bytes = static_cast<int>(platform::text::utf8ToCp949(Name).size());
    const int width = std::max(15 - chars, bytes);
    return name + QString(std::max(0, width - bytes), QLatin1Char(' '));
}

QString TChartCursor::DataTipText() const
{
    QString text;
    // Empty without a pane or a bar, during a box drag, or when the bar lies beyond the quotes.
    if (FPos < 0 || FXValue < 0 || fMode == cmDragChart)
        return text;
    const TQuoteValuePtr& quote = fChart->QuoteValue();
    if (!quote || FXValue >= quote->Count())
        return text;
    try {
        const int period = fChart->Prop().Period;
        const int count = quote->Count();
        const std::size_t i = static_cast<std::size_t>(FXValue);
        const std::string date = i < quote->Date().size() ? quote->Date()[i] : std::string();
        const std::string time = i < quote->Time().size() ? quote->Time()[i] : std::string();
        std::string when = FormatDateText(date);
        // Periods 5 and 6 add the time to the date. The count after the date is the number of
        // newer bars: with 100 bars and FXValue 97 it shows "(-2)".
        if (period == 5 || period == 6)
            when.append(" ").append(FormatTimeText(time));
        text = QString::fromUtf8("일자          : ") + QString::fromStdString(when);
        if (const int k = count - FXValue - 1; k > 0)
            text += QStringLiteral("(-%1)").arg(k);
        text += QLatin1Char('\r');

        const TQuoteGroup* group = quote->Group();
        const int digits = group ? group->Float() : 0;
        const int base = group ? group->Base() : 0;
        const int baseLen = group ? group->BaseLen() : 0;
        auto price = [&](double v) {
            // Prices use PriceToText with the group's base where BaseLen is positive, otherwise
            // plain fixed decimals.
            return baseLen <= 0 ? QString::asprintf("%.*f", digits, v)
                                : QString::fromStdString(PriceToText(digits, base, baseLen, v));
        };
        TChartGroup& panes = fChart->ChartGroup();
        if (FPos >= panes.Count())
            return text;
        TChartItem* pane = panes.Items(FPos);
        // Each indicator of the pane gives one line for each of its function's legends, in the
        // chart's tool order.
        for (int s = 0; s < pane->SubChart().Count(); ++s) {
            TChartFunction* func = pane->SubChart().Items(s)->Func();
            if (func == nullptr)
                continue;
            // The plots of the function, in their order: their legends.
            for (int t = 0; t < fChart->toolCount(); ++t) {
                auto* legend = dynamic_cast<TLegendTool*>(fChart->tool(t));
                if (legend == nullptr || legend->Func != func || legend->PlotItem == nullptr)
                    continue;
                const TLegendSource* plot = legend->PlotItem;
                kit::Series* series = plot->Series();
                if (series == nullptr)
                    continue;
                QString line;
                if (auto* candle = dynamic_cast<kit::CandleSeries*>(series)) {
                    auto* ex = dynamic_cast<TCandleExSeries*>(candle);
                    const int b = FXValue;
                    // Candles give four rows, and only in mode 0 or as a plain candle series. Each
                    // row shows its change from the previous bar's close (bar 0 uses its own
                    // close): a previous close of 100 and a high of 105 give 5 and 5.00%. A
                    // reference of 0 gives zeros and avoids a division.
                    if ((ex == nullptr || ex->Mode() == 0) && b < candle->count()) {
                        const double r = b < 1 ? candle->close(b) : candle->close(b - 1);
                        const std::pair<const char*, double> rows[4] = {{"시가          : ", candle->open(b)},
                                                                       {"고가          : ", candle->high(b)},
                                                                       {"저가          : ", candle->low(b)},
                                                                       {"종가          : ", candle->close(b)}};
                        for (const auto& [label, v] : rows) {
                            const double diff = r == 0 ? 0 : v - r;
                            const double pct = r == 0 ? 0 : diff / r * 100;
                            line += QString::fromUtf8(label) + price(v) + QStringLiteral(" (") + price(diff) +
                                    QLatin1Char('/') + QString::asprintf("%.2f", pct) + QStringLiteral("%)\r");
                        }
                        if (line.endsWith(QLatin1Char('\r')))
                            line.chop(1);
                    }
                } else if (dynamic_cast<TSignalSeries*>(series) == nullptr) {
                    // Other series are aligned at their newest bar: with 100 bars, a series of 80
                    // and FXValue 97, j is 77; bars before the series starts give no line. Signal
                    // series are skipped.
                    const int j = FXValue + series->count() - count;
                    if (j >= 0 && j < series->count()) {
                        const double v = series->y(j);
                        const TSetupChartItem* entry = plot->SetupItem();
                        const bool candleBand = entry && entry->BandType == csCandle;
                        const QString value = candleBand && baseLen > 0
                                                  ? QString::fromStdString(PriceToText(digits, base, baseLen, v))
                                                  : QString::fromStdString(FormatNumberText(digits, v));
                        line = DataTipName(plot->ChartName()) + QStringLiteral(" : ") + value;
                    }
                }
                if (!line.isEmpty())
                    text += line + QLatin1Char('\r');
            }
        }
    } catch (...) {
        // The text built so far is shown.
    }
    // A thrown exception keeps the lines built so far; the last line break becomes a space, so the
    // tip has no trailing empty line.
    if (!text.isEmpty())
        text[text.size() - 1] = QLatin1Char(' ');
    return text;
}

// ---- cross labels ----------------------------------------------------------------------

void TChartCursor::DrawCrossLabels(kit::Canvas& c)
{
    // Only the cross line and the data view draw labels, and only after FollowMouse has set
    // FLabels; the value label adds the count of newer bars.
    if (!FLabels || (fMode != cmCrossLine && fMode != cmDataView))
        return;
    const TQuoteValuePtr& quote = fChart->QuoteValue();
    if (!quote)
        return;
    const TChartSetupProp& prop = fChart->Prop();
    const TQuoteGroup* group = quote->Group();
    const int bar = NearestBar(FLabelXValue);
    const QString value = CrossValueText(group ? group->Float() : 0, FLabelYValue, quote->Count() - bar - 1);
    fCrossLabel.brush.color = static_cast<kit::Color>(prop.CrossLabelColor);
    fCrossLabel.font.color = static_cast<kit::Color>(prop.CrossLabelFontColor);
    fCrossLabel.width = 10;
    // Each label lies wholly on the chart: one that would run past an edge
    // is moved in, along its axis or off it.
    const int width = fChart->width(), height = fChart->height();
    // Measures a copy with autoSize on, so fCrossLabel itself stays as set.
    auto extent = [this](const QString& Text) {
        kit::TextShape shape = fCrossLabel;
        shape.text = Text;
        shape.autoSize = true;
        return shape.extent(kit::TextMetrics(shape.font));
    };
    const QSize size = extent(value);
    // Keeps the value label inside the chart: with a height of 300 and a label 16 high, FLabelY 5
    // gives y 8 and FLabelY 299 gives 292. The max keeps the bounds in order on a chart too short
    // for the label.
    const int y = std::clamp(FLabelY, size.height() / 2, std::max(size.height() / 2, height - (size.height() + 1) / 2));
    // The left label's x is at least 51 or the label width; the right label's x is at most width
    // minus 50 or width minus the label width, and never below 0.
    if (prop.LeftLable)
        FOldLeft = fChart->leftAxis().drawAxisLabel(c, std::max(51, size.width()), y, value, fCrossLabel);
    if (prop.RightLable)
        FOldRight = fChart->rightAxis().drawAxisLabel(c, std::max(0, std::min(width - 50, width - size.width())), y,
                                                      value, fCrossLabel);
    // The bottom label appears only for a bar within the dates: it shows the time for periods 5
    // and 6, otherwise the date. Its x is clamped like the value label's y, and its top is no
    // lower than the value axis' end or than the label height above the bottom edge.
    if (bar >= 0 && static_cast<std::size_t>(bar) < quote->Date().size()) {
        const std::size_t b = static_cast<std::size_t>(bar);
        const QString text = QString::fromStdString(
            prop.Period == 5 || prop.Period == 6
                ? FormatTimeText(b < quote->Time().size() ? quote->Time()[b] : std::string())
                : FormatDateText(quote->Date()[b]));
        const QSize date = extent(text);
        const int x = std::clamp(FLabelX, date.width() / 2, std::max(date.width() / 2, width - (date.width() + 1) / 2));
        const int top = std::min(fChart->rightAxis().iEndPos(), std::max(0, height - date.height()));
        FOldBottom = fChart->bottomAxis().drawAxisLabel(c, x, top, text, fCrossLabel);
    }
}
