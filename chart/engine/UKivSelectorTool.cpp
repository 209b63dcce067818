/*
 * The selector tool is a chart tool that, on a left click, takes the part of the chart under the
 * mouse as its selection, draws square handles on that selection's corners after the chart is
 * drawn, drags a clicked legend or title with the mouse, and resizes the chart from its
 * bottom-right corner. The selection lives in four fields (FPart, FAnnotation, FShape, FWall);
 * each selection setter first empties them with ClearFields and then reports through
 * SelectionChanged, which repaints and calls OnSelected. A series listener on the chart and the
 * kit's removal callbacks drop a selection whose object changes or goes away. A property dialog
 * edits the handles' pen, size and colour, the drag and resize flags and the hover cursor. A
 * static object registers both classes when the library starts.
 */
#include "UKivSelectorTool.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSpinBox>
#include <cstdlib>

#include "KitAnnotationTool.h"
#include "KitCanvas.h"
#include "KitSeries.h"
#include "KitToolClasses.h"

// No chart goes to the base; the chart is bound through setChart instead, so the series listener
// is installed together with the chart.
TKivSelectorTool::TKivSelectorTool(kit::Chart* Chart) : kit::Tool(nullptr)
{
    setChart(Chart);
}

TKivSelectorTool::~TKivSelectorTool()
{
    // Set first, so the listener callback and SelectionChanged do nothing while the tool is torn
    // down.
    FDestroying = true;
    ClearFields();
    // The listener captures this, so it must leave the chart before the tool is gone.
    if (chart() && FListener)
        chart()->removeSeriesListener(FListener);
}

void TKivSelectorTool::setChart(kit::Chart* Chart)
{
    // Rebinding the same chart would remove and reinstall the listener for nothing.
    if (Chart == chart())
        return;
    if (chart() && FListener)
        chart()->removeSeriesListener(FListener);
    // 0 marks that no listener is installed; the destructor and rebinding test it before removing
    // one.
    FListener = 0;
    // The legend and titles of the old chart are no selection here.
    if (FShape || FWall)
        ClearFields();
    kit::Tool::setChart(Chart);
    // Clears the selection when the selected series' active state changes; events for other series
    // and other event kinds are ignored.
    if (Chart)
        FListener = Chart->addSeriesListener([this](kit::SeriesEvent ev, kit::Series& s) {
            if (!FDestroying && ev == kit::SeriesEvent::ActiveChanged && Series() == &s)
                ClearSelection();
        });
}

QString TKivSelectorTool::editorClassName() const
{
    return QStringLiteral("TKivSelectorToolEditor");
}

QString TKivSelectorTool::description() const
{
    return QStringLiteral("Selector");
}

QString TKivSelectorTool::longDescription() const
{
    return QStringLiteral("Selects a part of the chart with the mouse, and drags its legend and titles.");
}

// Repaints so the handles are redrawn at the new size at once.
void TKivSelectorTool::SetHandleSize(int Value)
{
    if (FHandleSize == Value)
        return;
    FHandleSize = Value;
    if (chart())
        chart()->repaintChart();
}

// The chart itself, with part kind None and no other field set, counts as no selection, even
// though Selection() then answers the chart.
bool TKivSelectorTool::HasSelection() const
{
    return FPart.kind != kit::ClickedPartKind::None || FAnnotation != nullptr || FShape != nullptr || FWall;
}

// An annotation wins over any part. A legend or title part falls to the default case and answers
// FShape, which MouseDown set to that object; marks and axis titles answer nullptr when their
// series or axis is missing.
TKivSelectorTool::TSelection TKivSelectorTool::Selection() const
{
    if (FAnnotation)
        return FAnnotation;
    switch (FPart.kind) {
    case kit::ClickedPartKind::None: return chart();
    case kit::ClickedPartKind::Axis: return FPart.axis;
    case kit::ClickedPartKind::Series: return FPart.series;
    case kit::ClickedPartKind::ChartRect: return TWall{chart()};
    case kit::ClickedPartKind::SeriesMarks: return FPart.series ? &FPart.series->marks() : nullptr;
    case kit::ClickedPartKind::AxisTitle: return FPart.axis ? &FPart.axis->title() : nullptr;
    default: return FShape;
    }
}

// The dynamic_cast answers nullptr when FShape is not a title, even for a title kind.
kit::ChartTitle* TKivSelectorTool::SelectedTitle() const
{
    switch (FPart.kind) {
    case kit::ClickedPartKind::Title:
    case kit::ClickedPartKind::Foot:
    case kit::ClickedPartKind::SubTitle:
    case kit::ClickedPartKind::SubFoot: return dynamic_cast<kit::ChartTitle*>(FShape);
    default: return nullptr;
    }
}

// Resets without notifying; each caller calls SelectionChanged itself when the change should be
// reported.
void TKivSelectorTool::ClearFields()
{
    FPart = {};
    FAnnotation = nullptr;
    FShape = nullptr;
    FWall = false;
}

void TKivSelectorTool::SelectionChanged()
{
    if (FDestroying)
        return;
    if (chart())
        chart()->repaintChart();
    if (OnSelected)
        OnSelected(this);
}

// Selecting the same non-null series again does nothing, while nullptr always clears and reports.
// pointIndex -1 selects the whole series, and the tool moves to the series' chart.
void TKivSelectorTool::SetSeries(kit::Series* Value)
{
    if (Value != nullptr && Series() == Value)
        return;
    ClearFields();
    if (Value) {
        FPart.kind = kit::ClickedPartKind::Series;
        FPart.series = Value;
        FPart.pointIndex = -1;
        if (Value->chart())
            setChart(Value->chart());
    }
    SelectionChanged();
}

// With Value true the selection becomes the chart rectangle (kind ChartRect); with false every
// selection field is emptied. Either way the change is reported.
void TKivSelectorTool::SetWall(bool Value)
{
    if (Value == FWall && FPart.kind == kit::ClickedPartKind::None)
        return;
    ClearFields();
    FWall = Value;
    if (Value)
        FPart.kind = kit::ClickedPartKind::ChartRect;
    SelectionChanged();
}

// Selecting an annotation drops any part, shape or wall selection.
void TKivSelectorTool::SetAnnotation(kit::AnnotationTool* Value)
{
    if (Value == FAnnotation && FPart.kind == kit::ClickedPartKind::None)
        return;
    ClearFields();
    FAnnotation = Value;
    SelectionChanged();
}

// Reports only when something was selected, so repeated clears cause no repaint or OnSelected
// call.
void TKivSelectorTool::ClearSelection()
{
    if (!HasSelection())
        return;
    ClearFields();
    SelectionChanged();
}

void TKivSelectorTool::StopDragging()
{
    IDragging = IDragged = IResizingChart = IResized = false;
}

// True within 8 pixels of the chart's bottom-right corner: on a 600×400 chart a click at (595,
// 404) gives |−5| ≤ 8 and |4| ≤ 8, so it hits.
bool TKivSelectorTool::ClickedCorner(int X, int Y) const
{
    return chart() && std::abs(X - chart()->width()) <= 8 && std::abs(Y - chart()->height()) <= 8;
}

// Drops the whole part without reporting it, so no pointer to the removed series stays behind.
void TKivSelectorTool::seriesRemoved(kit::Series* s)
{
    if (FPart.series == s)
        FPart = {};
}

void TKivSelectorTool::axisRemoved(kit::Axis* a)
{
    if (FPart.axis == a)
        FPart = {};
}

void TKivSelectorTool::toolRemoved(kit::Tool* t)
{
    if (FAnnotation == t)
        FAnnotation = nullptr;
}

// The listener handle is only forgotten, because the chart that held it no longer exists.
void TKivSelectorTool::chartDestroyed()
{
    FListener = 0;
    ClearFields();
    StopDragging();
}

// Answers the rectangles whose four corners get handles. An annotation or shape gives its bounds,
// and a null rectangle gives none. With nothing selected it answers the chart rectangle inset by
// the handle size: a 300-wide chart with size 3 gives width 294, and no rectangle once the inset
// leaves no width.
std::vector<QRect> TKivSelectorTool::HandleRects() const
{
    kit::Chart* c = chart();
    if (c == nullptr)
        return {};
    auto one = [](const QRect& r) { return r.isNull() ? std::vector<QRect>{} : std::vector<QRect>{r}; };
    if (FAnnotation)
        return one(FAnnotation->bounds());
    if (FShape)
        return one(FShape->bounds());
    switch (FPart.kind) {
    case kit::ClickedPartKind::None: {
        const QRect r = c->rect().adjusted(FHandleSize, FHandleSize, -FHandleSize, -FHandleSize);
        return r.width() > 0 ? std::vector<QRect>{r} : std::vector<QRect>{};
    }
    case kit::ClickedPartKind::Legend: return one(c->legend().bounds());
    case kit::ClickedPartKind::Title: return one(c->title().bounds());
    case kit::ClickedPartKind::SubTitle: return one(c->subTitle().bounds());
    case kit::ClickedPartKind::Foot: return one(c->foot().bounds());
    case kit::ClickedPartKind::SubFoot: return one(c->subFoot().bounds());
    case kit::ClickedPartKind::ChartRect: return {c->chartRect()};
    case kit::ClickedPartKind::AxisTitle: return FPart.axis ? one(FPart.axis->title().bounds()) : std::vector<QRect>{};
    case kit::ClickedPartKind::SeriesMarks: {
        std::vector<QRect> marks;
        if (FPart.series == nullptr)
            return marks;
        // Every mark of up to 20 points in view; of more, one in every
        // count / 20.
        const auto [first, last] = FPart.series->visibleRange();
        const int count = last - first + 1;
        // With 45 points in view the step is 2, so marks at first, first+2, … give 23 rectangles;
        // with 20 points or fewer the step is 1.
        const int step = count > 20 ? count / 20 : 1;
        for (int i = first; i <= last; i += step) {
            const QRect r = FPart.series->markRect(i);
            if (!r.isNull())
                marks.push_back(r);
        }
        return marks;
    }
    default: return {};
    }
}

// Handles are drawn only after the chart has drawn and only while DrawHandles is set.
void TKivSelectorTool::chartEvent(kit::DrawPhase Phase, kit::Canvas& c)
{
    if (Phase != kit::DrawPhase::AfterDraw || !DrawHandles)
        return;
    const std::vector<QRect> rects = HandleRects();
    if (rects.empty())
        return;
    c.setPen(Pen);
    c.setBrush(Brush);
    const int h = FHandleSize;
    // Each handle is a square 2h wide centred on a corner: with h 3, corner (100, 50) gives the
    // square at (97, 47), 6 by 6.
    for (const QRect& r : rects)
        for (const QPoint p : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
            c.rectangle(QRect(p.x() - h, p.y() - h, 2 * h, 2 * h));
}

void TKivSelectorTool::MouseDown(kit::Chart* c, int X, int Y)
{
    // The resize corner takes precedence over any selection, so a corner click leaves the
    // selection as it was.
    if (AllowResizeChart && ClickedCorner(X, Y)) {
        IResizingChart = true;
        IResized = false;
        return;
    }
    IResizingChart = false;
    ClearFields();
    FPart = c->clickedPart(X, Y);
    switch (FPart.kind) {
    case kit::ClickedPartKind::Legend: FShape = &c->legend(); break;
    case kit::ClickedPartKind::Title: FShape = &c->title(); break;
    case kit::ClickedPartKind::Foot: FShape = &c->foot(); break;
    case kit::ClickedPartKind::SubTitle: FShape = &c->subTitle(); break;
    case kit::ClickedPartKind::SubFoot: FShape = &c->subFoot(); break;
    case kit::ClickedPartKind::ChartRect: FWall = true; break;
    default: break;
    }
    SelectionChanged();
    // The handler may have cleared the selection or taken the tool off the chart.
    if (AllowDrag && FShape && chart() == c) {
        const QRect b = FShape->bounds();
        IDragging = true;
        // IDif keeps the offset from the mouse to the shape's top-left, so the shape keeps its
        // place under the cursor while it is dragged.
        IDif = QPoint(b.left() - X, b.top() - Y);
        IDragged = false;
        c->setCancelMouse(true);
    }
}

// The threshold example: a shape at left 100 with IDif.x −10 does not move when the mouse is at
// 111 (new left 101, a move of only 1). At 113 it moves to 103 and IDragged is set, after which
// every pixel counts, on both axes.
void TKivSelectorTool::DragShape(kit::Chart* c, int X, int Y)
{
    c->setCancelMouse(true);
    const QRect b = FShape->bounds();
    if (!b.isNull()) {
        // The first move goes only once it is more than 2 pixels; after
        // that every pixel counts.
        int left = b.left(), top = b.top();
        const int newLeft = X + IDif.x();
        if (newLeft != left && (IDragged || std::abs(newLeft - left) > 2)) {
            left = newLeft;
            IDragged = true;
        }
        const int newTop = Y + IDif.y();
        if (newTop != top && (IDragged || std::abs(newTop - top) > 2)) {
            top = newTop;
            IDragged = true;
        }
        if (left != b.left() || top != b.top())
            FShape->moveTo(left, top);
    }
    if (OnDragging)
        OnDragging(this);
}

// The corner sits at (width, height) in chart coordinates, so the mouse position becomes the
// chart's new width and height directly.
void TKivSelectorTool::ResizeChart(kit::Chart* c, int X, int Y)
{
    // Out of its parent's layout, so that the size given here stays.
    if (QWidget* parent = c->parentWidget(); parent && parent->layout())
        parent->layout()->removeWidget(c);
    if (c->width() != X || c->height() != Y)
        c->resize(X, Y);
    IResized = true;
    if (OnResizing)
        OnResizing(this);
}

// Double clicks are ignored. A move drags a shape first, otherwise resizes the chart, otherwise
// sets the hover cursor when one is chosen.
void TKivSelectorTool::mouseEvent(const kit::MouseEvent& e)
{
    kit::Chart* c = chart();
    if (c == nullptr || e.shift.doubleClick)
        return;
    switch (e.action) {
    case kit::MouseAction::Down:
        if (e.button == kit::MouseButton::Left)
            MouseDown(c, e.x, e.y);
        break;
    case kit::MouseAction::Move:
        if (IDragging && FShape) {
            DragShape(c, e.x, e.y);
        } else if (IResizingChart) {
            ResizeChart(c, e.x, e.y);
        } else if (Cursor != kit::CursorId::Default) {
            bool over = false;
            for (int i = 0; i < c->toolCount() && !over; ++i)
                if (auto* a = dynamic_cast<kit::AnnotationTool*>(c->tool(i)); a && a->active())
                    over = a->clicked(e.x, e.y);
            if (!over) {
                const kit::ClickedPartKind kind = c->clickedPart(e.x, e.y).kind;
                // The empty chart area and the chart rectangle do not count as something under the
                // mouse, so the cursor stays unchanged there.
                over = kind != kit::ClickedPartKind::None && kind != kit::ClickedPartKind::ChartRect;
            }
            if (over) {
                c->setChartCursor(Cursor);
                c->setCancelMouse(true);
            }
        }
        break;
    case kit::MouseAction::Up:
        // OnDragged and OnResized fire only when a move actually changed the shape or the chart,
        // not for a plain click.
        if (IDragged && OnDragged)
            OnDragged(this);
        if (IResized && OnResized)
            OnResized(this);
        StopDragging();
        break;
    }
}

// ---- the property editor ----

namespace {

struct TCursorChoice {
    const char* Name;
    kit::CursorId Id;
};
// The combo box in the editor lists these in this order, so an item's index maps back to its Id
// through this table.
constexpr TCursorChoice CursorChoices[] = {
    {"Default", kit::CursorId::Default},
    {"HandPoint", kit::CursorId::HandPoint},
    {"SplitVertical", kit::CursorId::SplitVertical},
    {"SplitHorizontal", kit::CursorId::SplitHorizontal},
    {"SizeAll", kit::CursorId::SizeAll},
    {"SizeNESW", kit::CursorId::SizeNESW},
};

// The colour, width and style of a pen; Apply hands the edited pen back.
class TPenEditor : public QDialog {
public:
    // Edits a copy of the pen; Apply receives it only when the dialog is accepted, so Cancel
    // leaves the caller's pen untouched.
    TPenEditor(const kit::Pen& Pen, std::function<void(const kit::Pen&)> Apply, QWidget* Parent)
        : QDialog(Parent), FPen(Pen)
    {
        setObjectName("PenEditor");
        setWindowTitle(QStringLiteral("Pen"));
        auto* form = new QFormLayout(this);
        auto* color = new QPushButton(QStringLiteral("&Color..."), this);
        color->setObjectName("btn_PenColor");
        form->addRow(color);
        auto* width = new QSpinBox(this);
        width->setObjectName("ed_PenWidth");
        width->setRange(1, 20);
        width->setValue(FPen.width);
        form->addRow(QStringLiteral("&Width:"), width);
        auto* style = new QComboBox(this);
        style->setObjectName("cb_PenStyle");
        style->addItems({"Solid", "Dot", "Dash", "Dash Dot", "Dash Dot Dot", "Clear"});
        // The style index is cast straight to and from kit::PenStyle, so the listed names must
        // follow that enum's order.
        style->setCurrentIndex(static_cast<int>(FPen.style));
        form->addRow(QStringLiteral("&Style:"), style);
        auto* visible = new QCheckBox(QStringLiteral("&Visible"), this);
        visible->setObjectName("cb_PenVisible");
        visible->setChecked(FPen.visible);
        form->addRow(visible);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        form->addRow(buttons);
        connect(color, &QPushButton::clicked, this, [this] {
            // The colour chosen in this dialog writes into the copy only; it reaches the tool
            // through Apply on OK.
            auto* dialog = new QColorDialog(kit::toQColor(FPen.color), this);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            connect(dialog, &QColorDialog::colorSelected, this, [this](const QColor& c) { FPen.color = kit::fromQColor(c); });
            dialog->open();
        });
        connect(width, &QSpinBox::valueChanged, this, [this](int v) { FPen.width = v; });
        connect(style, &QComboBox::currentIndexChanged, this,
                [this](int i) { FPen.style = static_cast<kit::PenStyle>(i); });
        connect(visible, &QCheckBox::toggled, this, [this](bool v) { FPen.visible = v; });
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(this, &QDialog::accepted, this, [this, Apply = std::move(Apply)] { Apply(FPen); });
    }

private:
    kit::Pen FPen;
};

}  // namespace

// Each handler goes through Tool() and does nothing when it gives nullptr, so the dialog stays
// usable after its tool is gone.
TKivSelectorToolEditor::TKivSelectorToolEditor(TKivSelectorTool* Tool, QWidget* Parent)
    : QDialog(Parent), FTool(Tool), FAlive(Tool->aliveToken())
{
    setObjectName("TKivSelectorToolEditor");
    setWindowTitle(Tool->description());
    auto* grid = new QGridLayout(this);
    auto* btn_Pen = new QPushButton(QStringLiteral("&Handles..."), this);
    btn_Pen->setObjectName("btn_Pen");
    grid->addWidget(btn_Pen, 0, 0);
    auto* lb_Size = new QLabel(QStringLiteral("&Size:"), this);
    ed_Size = new QSpinBox(this);
    ed_Size->setObjectName("ed_Size");
    ed_Size->setRange(0, 100);
    ed_Size->setValue(3);
    lb_Size->setBuddy(ed_Size);
    grid->addWidget(lb_Size, 1, 0);
    grid->addWidget(ed_Size, 1, 1);
    auto* btn_Color = new QPushButton(QStringLiteral("&Color..."), this);
    btn_Color->setObjectName("btn_Color");
    grid->addWidget(btn_Color, 2, 0);
    cb_AllowDrag = new QCheckBox(QStringLiteral("&Allow Drag"), this);
    cb_AllowDrag->setObjectName("cb_AllowDrag");
    grid->addWidget(cb_AllowDrag, 3, 0, 1, 2);
    cb_AllowResize = new QCheckBox(QStringLiteral("Allow &Resize Chart"), this);
    cb_AllowResize->setObjectName("cb_AllowResize");
    grid->addWidget(cb_AllowResize, 4, 0, 1, 2);
    auto* lb_Cursor = new QLabel(QStringLiteral("C&ursor:"), this);
    cb_Cursor = new QComboBox(this);
    cb_Cursor->setObjectName("cb_Cursor");
    for (const TCursorChoice& choice : CursorChoices)
        cb_Cursor->addItem(QString::fromLatin1(choice.Name));
    lb_Cursor->setBuddy(cb_Cursor);
    grid->addWidget(lb_Cursor, 5, 0);
    grid->addWidget(cb_Cursor, 5, 1);

    // The controls show the tool as it is.
    ed_Size->setValue(Tool->HandleSize());
    cb_AllowDrag->setChecked(Tool->AllowDrag);
    cb_AllowResize->setChecked(Tool->AllowResizeChart);
    // A cursor that is not in the table leaves the combo box on its first item.
    for (int i = 0; i < int(std::size(CursorChoices)); ++i)
        if (CursorChoices[i].Id == Tool->Cursor)
            cb_Cursor->setCurrentIndex(i);

    // Connected only after the controls are filled, so setting their first values writes nothing
    // back to the tool.
    connect(btn_Pen, &QPushButton::clicked, this, [this] { EditPen(); });
    connect(btn_Color, &QPushButton::clicked, this, [this] { EditColor(); });
    connect(ed_Size, &QSpinBox::valueChanged, this, [this](int v) {
        if (TKivSelectorTool* t = this->Tool())
            t->SetHandleSize(v);
    });
    connect(cb_AllowDrag, &QCheckBox::toggled, this, [this](bool v) {
        if (TKivSelectorTool* t = this->Tool())
            t->AllowDrag = v;
    });
    connect(cb_AllowResize, &QCheckBox::toggled, this, [this](bool v) {
        if (TKivSelectorTool* t = this->Tool())
            t->AllowResizeChart = v;
    });
    connect(cb_Cursor, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (TKivSelectorTool* t = this->Tool(); t && i >= 0 && i < int(std::size(CursorChoices)))
            t->Cursor = CursorChoices[i].Id;
    });
}

// Pen and brush edits do not repaint by themselves, so the chart is repainted here.
void TKivSelectorToolEditor::Changed()
{
    if (TKivSelectorTool* t = Tool(); t && t->chart())
        t->chart()->repaintChart();
}

void TKivSelectorToolEditor::EditPen()
{
    TKivSelectorTool* t = Tool();
    if (t == nullptr)
        return;
    // The tool is looked up again when the pen is applied, since it may have gone while the dialog
    // was open.
    auto* dialog = new TPenEditor(t->Pen, [this](const kit::Pen& Pen) {
        if (TKivSelectorTool* tool = Tool()) {
            tool->Pen = Pen;
            Changed();
        }
    }, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void TKivSelectorToolEditor::EditColor()
{
    TKivSelectorTool* t = Tool();
    if (t == nullptr)
        return;
    auto* dialog = new QColorDialog(kit::toQColor(t->Brush.color), this);
    dialog->setObjectName("ColorEditor");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QColorDialog::colorSelected, this, [this](const QColor& c) {
        if (TKivSelectorTool* tool = Tool()) {
            tool->Brush.color = kit::fromQColor(c);
            // Clearing the flag makes the handles fill with the picked colour instead of staying
            // unfilled.
            tool->Brush.clear = false;
            Changed();
        }
    });
    dialog->open();
}

// ---- registration ----

namespace {

// At library start the tool class joins the kit's list of tool classes and
// its editor form the class registry; at the end the tool class leaves.
struct TSelectorRegistration {
    // Tools of this class are made without a chart and get one later through setChart; the editor
    // factory answers nullptr for a tool of another class.
    TSelectorRegistration()
    {
        kit::registerToolClass({QStringLiteral("TKivSelectorTool"), [] { return std::make_unique<TKivSelectorTool>(); }});
        kit::registerEditorClass(QStringLiteral("TKivSelectorToolEditor"), [](kit::Tool& Tool, QWidget* Parent) -> QDialog* {
            auto* selector = dynamic_cast<TKivSelectorTool*>(&Tool);
            return selector ? new TKivSelectorToolEditor(selector, Parent) : nullptr;
        });
    }
    ~TSelectorRegistration() { kit::unregisterToolClass(QStringLiteral("TKivSelectorTool")); }
    TSelectorRegistration(const TSelectorRegistration&) = delete;
    TSelectorRegistration& operator=(const TSelectorRegistration&) = delete;
};
// A namespace-scope object, so registration runs when the library loads and unregistration when it
// unloads.
const TSelectorRegistration SelectorRegistration;

}  // namespace
