// The selector on an offscreen chart that shows its legend, titles, foots
// and an axis title: selecting and dragging each box, resizing the chart by
// its corner, the handles of every kind of selection, a selection that goes
// with what it names, the hover cursor, and the registration that lets the
// kit's tool editor open the selector's property editor.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "KitAnnotationTool.h"
#include "KitSeriesKinds.h"
#include "KitToolClasses.h"
#include "UKivSelectorTool.h"
#include "test_env.h"

namespace {

// A move carries no button; a press or release carries the left one.
kit::MouseEvent Mouse(kit::MouseAction Action, int X, int Y)
{
    kit::MouseEvent e;
    e.action = Action;
    e.button = Action == kit::MouseAction::Move ? kit::MouseButton::None : kit::MouseButton::Left;
    e.x = X;
    e.y = Y;
    return e;
}

// A tool after the selector that counts the events it is given.
class Counter : public kit::Tool {
public:
    using Tool::Tool;
    int Events = 0;

protected:
    void mouseEvent(const kit::MouseEvent&) override { ++Events; }
};

class SelectorFixture : public ::testing::Test {
protected:
    // Offscreen 800 x 500 chart. The bottom axis runs from -0.5 to 49.5 so its 50 points fill the
    // width, and the line's values (30 + (i % 7) * 5, so 30 to 60) sit within the custom axis's 0
    // to 100. Every box in Boxes() is made visible, and each selector event bumps its own counter.
    SelectorFixture()
    {
        Chart->setAttribute(Qt::WA_DontShowOnScreen);
        Chart->resize(800, 500);
        Chart->setMargins(55, 40, 80, 40);
        Chart->bottomAxis().setMinMax(-0.5, 49.5);
        Chart->bottomAxis().gridVisible = false;
        Axis = Chart->addCustomAxis(kit::Axis::Orientation::Vertical);
        Axis->setMinMax(0, 100);
        Axis->labelsSize = 40;
        Axis->gridVisible = false;
        Line.setVertAxis(Axis);
        Line.title = QStringLiteral("종가");
        Line.color = 0x008000;
        for (int i = 0; i < 50; ++i)
            Line.addXY(i, 30 + (i % 7) * 5);
        Chart->title().shape.text = QStringLiteral("삼성전자 일봉");
        Chart->subTitle().shape.text = QStringLiteral("Sub-title");
        Chart->foot().shape.text = QStringLiteral("Foot");
        Chart->subFoot().shape.text = QStringLiteral("Sub-foot");
        Axis->title().shape.text = QStringLiteral("가격");
        for (kit::ChartShape* s : Boxes())
            s->setVisible(true);
        Selector.OnSelected = [this](TKivSelectorTool*) { ++Selected; };
        Selector.OnDragging = [this](TKivSelectorTool*) { ++Dragging; };
        Selector.OnDragged = [this](TKivSelectorTool*) { ++Dragged; };
        Selector.OnResizing = [this](TKivSelectorTool*) { ++Resizing; };
        Selector.OnResized = [this](TKivSelectorTool*) { ++Resized; };
    }
    std::vector<kit::ChartShape*> Boxes()
    {
        return {&Chart->title(), &Chart->subTitle(), &Chart->foot(), &Chart->subFoot(), &Chart->legend(),
                &Axis->title()};
    }
    void Send(kit::MouseAction Action, int X, int Y) { Chart->dispatch(Mouse(Action, X, Y)); }

    // Declared first, so the chart is built before the series and tools that take Chart.get(), and
    // destroyed after them.
    std::unique_ptr<kit::Chart> Chart = std::make_unique<kit::Chart>();
    kit::Axis* Axis = nullptr;
    kit::LineSeries Line{Chart.get()};
    TKivSelectorTool Selector{Chart.get()};
    Counter After{Chart.get()};
    int Selected = 0, Dragging = 0, Dragged = 0, Resizing = 0, Resized = 0;
};

// Each box is pressed at its centre. The press selects the box and is kept from After, and
// SelectedTitle returns the box only for the title kinds, so the legend gives nullptr.
TEST_F(SelectorFixture, SelectsAndDragsEachBoxOnceItMovesMoreThanTwoPixels)
{
    struct Case {
        const char* Name;
        kit::ChartShape* Box;
        kit::ClickedPartKind Kind;
        bool Title;
    };
    const Case cases[] = {
        {"title", &Chart->title(), kit::ClickedPartKind::Title, true},
        {"sub-title", &Chart->subTitle(), kit::ClickedPartKind::SubTitle, true},
        {"foot", &Chart->foot(), kit::ClickedPartKind::Foot, true},
        {"sub-foot", &Chart->subFoot(), kit::ClickedPartKind::SubFoot, true},
        {"legend", &Chart->legend(), kit::ClickedPartKind::Legend, false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.Name);
        const QRect before = tc.Box->bounds();
        ASSERT_FALSE(before.isNull());
        const QPoint press = before.center();
        const int selected = Selected, events = After.Events;
        Send(kit::MouseAction::Down, press.x(), press.y());
        EXPECT_EQ(Selected, selected + 1);
        EXPECT_EQ(Selector.Part().kind, tc.Kind);
        EXPECT_EQ(Selector.DraggingShape(), tc.Box);
        EXPECT_EQ(std::get<kit::ChartShape*>(Selector.Selection()), tc.Box);
        EXPECT_EQ(Selector.SelectedTitle(), tc.Title ? tc.Box : nullptr);
        EXPECT_EQ(After.Events, events); // the press is the selector's

        // 2 pixels leave it where it is; 3 move it, and from then on every pixel.
        Send(kit::MouseAction::Move, press.x() + 2, press.y() - 2);
        EXPECT_EQ(tc.Box->bounds(), before);
        Send(kit::MouseAction::Move, press.x() + 3, press.y() - 1);
        EXPECT_EQ(tc.Box->bounds(), before.translated(3, -1));
        Send(kit::MouseAction::Move, press.x() - 40, press.y() + 25);
        EXPECT_EQ(tc.Box->bounds(), before.translated(-40, 25));
        EXPECT_EQ(After.Events, events);
        const int dragged = Dragged;
        Send(kit::MouseAction::Up, press.x() - 40, press.y() + 25);
        EXPECT_EQ(Dragged, dragged + 1);
        EXPECT_TRUE(tc.Box->customPosition());

        // A press and 2 pixels more is no drag.
        const QRect moved = tc.Box->bounds();
        Send(kit::MouseAction::Down, moved.center().x(), moved.center().y());
        Send(kit::MouseAction::Move, moved.center().x() + 2, moved.center().y() + 2);
        Send(kit::MouseAction::Up, moved.center().x() + 2, moved.center().y() + 2);
        EXPECT_EQ(tc.Box->bounds(), moved);
        EXPECT_EQ(Dragged, dragged + 1);
        // Puts the box back in its laid-out place, so the later cases and the AllowDrag check
        // start from the default layout.
        tc.Box->setCustomPosition(false);
    }
    EXPECT_GT(Dragging, 0);

    // Without dragging allowed a press selects the box and moves nothing.
    Selector.AllowDrag = false;
    const QRect title = Chart->title().bounds();
    Send(kit::MouseAction::Down, title.center().x(), title.center().y());
    Send(kit::MouseAction::Move, title.center().x() + 30, title.center().y() + 30);
    Send(kit::MouseAction::Up, title.center().x() + 30, title.center().y() + 30);
    EXPECT_EQ(Selector.Part().kind, kit::ClickedPartKind::Title);
    EXPECT_EQ(Chart->title().bounds(), title);
}

// The chart sits in a form's layout. While resizing is off, a press at the corner only selects;
// once it is on, a press at (792, 507) starts a resize, and the chart's size then follows the
// pointer, so a move to (640, 420) gives 640 x 420. Each move counts one Resizing, and the release
// counts one Resized.
TEST_F(SelectorFixture, ResizesTheChartByItsBottomRightCornerWhenAllowed)
{
    QWidget form;
    form.setAttribute(Qt::WA_DontShowOnScreen);
    auto* layout = new QVBoxLayout(&form);
    Chart->setParent(&form);
    layout->addWidget(Chart.get());
    form.resize(800, 500);
    Chart->resize(800, 500);

    // Not allowed: the corner press is a selection like any other.
    Send(kit::MouseAction::Down, 797, 498);
    Send(kit::MouseAction::Move, 600, 400);
    Send(kit::MouseAction::Up, 600, 400);
    EXPECT_EQ(Chart->size(), QSize(800, 500));
    EXPECT_EQ(Selected, 1);

    Selector.AllowResizeChart = true;
    Send(kit::MouseAction::Down, 792, 507);
    EXPECT_EQ(Selected, 1); // a resize is no selection
    Send(kit::MouseAction::Move, 640, 420);
    EXPECT_EQ(Chart->size(), QSize(640, 420));
    Send(kit::MouseAction::Move, 700, 450);
    EXPECT_EQ(Chart->size(), QSize(700, 450));
    EXPECT_EQ(Resizing, 2);
    EXPECT_EQ(Resized, 0);
    Send(kit::MouseAction::Up, 700, 450);
    EXPECT_EQ(Resized, 1);
    // The chart left its form's layout, so the form keeps the size given.
    EXPECT_EQ(layout->indexOf(Chart.get()), -1);
    form.resize(900, 600);
    // Lets any queued layout events run, so the check below sees the size after the form's resize
    // has been handled.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Chart->size(), QSize(700, 450));
    // A press away from the corner selects and resizes nothing.
    Send(kit::MouseAction::Down, 300, 200);
    Send(kit::MouseAction::Move, 310, 210);
    Send(kit::MouseAction::Up, 310, 210);
    EXPECT_EQ(Chart->size(), QSize(700, 450));
    EXPECT_EQ(Resized, 1);
    EXPECT_EQ(Selected, 2);
    // The form is a local that would delete its child chart when it goes, yet the fixture's
    // unique_ptr also owns the chart, so the parent is cleared first.
    Chart->setParent(nullptr);
}

TEST_F(SelectorFixture, DrawsHandlesAtTheCornersOfEachKindOfSelection)
{
    // Handle corners are checked for the brush colour, and the pixel 3 up and 3 left of each
    // corner for the pen colour, wherever that pixel lies inside the image.
    Selector.Pen = kit::Pen{0x0000FF, 1, kit::PenStyle::Solid};
    Selector.Brush = kit::Brush{0x00FF00, false};
    Line.marks().visible = true;
    kit::AnnotationTool note(Chart.get());
    note.shape().text = QStringLiteral("메모");
    note.shape().left = 300;
    note.shape().top = 200;
    // Tools draw in list order: the selector goes last, so its handles lie over the note.
    Selector.setChart(nullptr);
    Selector.setChart(Chart.get());
    const QPoint onLine(Line.calcXPos(10), Line.calcYPos(10));
    const QPoint onAxis(Axis->labelArea().center());

    struct Case {
        const char* Name;
        std::function<void()> Select;
        std::vector<QRect> Handles;
    };
    auto click = [this](QPoint At) {
        return [this, At] {
            Send(kit::MouseAction::Down, At.x(), At.y());
            Send(kit::MouseAction::Up, At.x(), At.y());
        };
    };
    // Marks selected as a whole get handles on every second point's mark rectangle, not on all 50.
    std::vector<QRect> marks;
    for (int i = 0; i < 50; i += 2)
        marks.push_back(Line.markRect(i));
    // With nothing selected, the handles frame the whole chart inset by 3 pixels. A series or an
    // axis gets no handles, and for those cases turning DrawHandles off must leave the frame
    // identical.
    const Case cases[] = {
        {"nothing", [this] { Selector.ClearSelection(); }, {Chart->rect().adjusted(3, 3, -3, -3)}},
        {"legend", click(Chart->legend().bounds().center()), {Chart->legend().bounds()}},
        {"title", click(Chart->title().bounds().center()), {Chart->title().bounds()}},
        {"sub-title", click(Chart->subTitle().bounds().center()), {Chart->subTitle().bounds()}},
        {"foot", click(Chart->foot().bounds().center()), {Chart->foot().bounds()}},
        {"sub-foot", click(Chart->subFoot().bounds().center()), {Chart->subFoot().bounds()}},
        {"wall", click(QPoint(100, 430)), {Chart->chartRect()}},
        {"marks", click(Line.markRect(10).center()), marks},
        {"axis title", click(Axis->title().bounds().center()), {Axis->title().bounds()}},
        {"annotation", [&] { Selector.SetAnnotation(&note); }, {note.bounds()}},
        {"series", click(onLine), {}},
        {"axis", click(onAxis), {}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.Name);
        tc.Select();
        EXPECT_EQ(Selector.HandleRects(), tc.Handles);
        const QImage img = Chart->snapshot();
        // Each case's frame is written to the test output folder under the case name, so it can be
        // looked at.
        img.save(QString::fromStdString((kivtest::outputDir() / (std::string("selector_handles_") + tc.Name + ".png")).string()));
        for (const QRect& r : tc.Handles)
            for (const QPoint p : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
                SCOPED_TRACE(testing::Message() << "corner " << p.x() << "," << p.y());
                EXPECT_EQ(kit::fromQColor(img.pixelColor(p)), Selector.Brush.color);
                if (img.rect().contains(p + QPoint(-3, -3))) {
                    EXPECT_EQ(kit::fromQColor(img.pixelColor(p + QPoint(-3, -3))), Selector.Pen.color);
                }
            }
        if (tc.Handles.empty()) {
            Selector.DrawHandles = false;
            Chart->repaintChart();
            EXPECT_EQ(Chart->snapshot(), img); // nothing of the selector's shows
            Selector.DrawHandles = true;
        }
    }
    // The last case clicked the axis, so the selection still holds that axis.
    EXPECT_EQ(Selector.Part().kind, kit::ClickedPartKind::Axis);
    EXPECT_EQ(std::get<kit::Axis*>(Selector.Selection()), Axis);
}

// Deleting whatever is selected clears the selection: the part goes back to None or null, and the
// handles frame the whole chart again. After each deletion a frame is rendered with the object
// gone.
TEST_F(SelectorFixture, ASelectionGoesWithWhatItNames)
{
    // Marks of a series that leaves the chart.
    auto other = std::make_unique<kit::LineSeries>(Chart.get());
    other->setVertAxis(Axis);
    other->addXY(5, 90);
    other->marks().visible = true;
    const QPoint mark = other->markRect(0).center();
    Send(kit::MouseAction::Down, mark.x(), mark.y());
    EXPECT_EQ(Selector.Part().kind, kit::ClickedPartKind::SeriesMarks);
    EXPECT_EQ(std::get<kit::SeriesMarks*>(Selector.Selection()), &other->marks());
    other.reset();
    EXPECT_EQ(Selector.Part().kind, kit::ClickedPartKind::None);
    EXPECT_TRUE(Selector.HandleRects().size() == 1); // the whole chart's again
    Chart->snapshot();

    // The title of an axis that is deleted.
    kit::Axis* lower = Chart->addCustomAxis(kit::Axis::Orientation::Vertical);
    // The two axes split the vertical space at position 60, so the lower one's title has its own
    // place to be clicked.
    lower->setStartPosition(60);
    Axis->setEndPosition(60);
    lower->labelsSize = 40;
    lower->title().shape.text = QStringLiteral("거래량");
    lower->title().setVisible(true);
    const QPoint title = lower->title().bounds().center();
    Send(kit::MouseAction::Down, title.x(), title.y());
    EXPECT_EQ(std::get<kit::AxisTitle*>(Selector.Selection()), &lower->title());
    Chart->deleteCustomAxis(lower);
    EXPECT_EQ(Selector.Part().axis, nullptr);
    Chart->snapshot();

    // An annotation that is destroyed.
    auto note = std::make_unique<kit::AnnotationTool>(Chart.get());
    Selector.SetAnnotation(note.get());
    EXPECT_EQ(std::get<kit::AnnotationTool*>(Selector.Selection()), note.get());
    note.reset();
    EXPECT_EQ(Selector.Annotation(), nullptr);
    Chart->snapshot();

    // A series of another chart takes the selector there.
    kit::Chart second;
    kit::LineSeries elsewhere(&second);
    // Selecting a series of another chart moves the selector to that chart. Deactivating the
    // series then drops it, and the selection falls back to that chart.
    Selector.SetSeries(&elsewhere);
    EXPECT_EQ(Selector.chart(), &second);
    EXPECT_EQ(std::get<kit::Series*>(Selector.Selection()), &elsewhere);
    elsewhere.setActive(false);
    EXPECT_EQ(Selector.Series(), nullptr);
    EXPECT_EQ(std::get<kit::Chart*>(Selector.Selection()), &second);
}

// Over a selectable part the hand cursor shows and the move is kept from After; over the wall or
// outside the plot the cursor stays default and After gets the move.
TEST_F(SelectorFixture, HoverCursorOverSelectablePartsOnlyWhenNotTheDefault)
{
    kit::AnnotationTool note(Chart.get());
    note.shape().text = QStringLiteral("메모");
    note.shape().left = 300;
    note.shape().top = 300;
    const QPoint onLine(Line.calcXPos(20), Line.calcYPos(20));
    struct Case {
        const char* Name;
        QPoint At;
        bool Hand;
    };
    const Case cases[] = {
        {"line", onLine, true},
        {"title", Chart->title().bounds().center(), true},
        {"annotation", note.bounds().center(), true},
        {"wall", QPoint(100, 430), false},
        {"outside the plot", QPoint(10, 250), false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.Name);
        Chart->setChartCursor(kit::CursorId::Default);
        const int events = After.Events;
        Send(kit::MouseAction::Move, tc.At.x(), tc.At.y());
        EXPECT_EQ(Chart->chartCursor(), tc.Hand ? kit::CursorId::HandPoint : kit::CursorId::Default);
        EXPECT_EQ(After.Events, events + (tc.Hand ? 0 : 1));
    }
    // The chart's controller sets the default cursor: no hover at all.
    Selector.Cursor = kit::CursorId::Default;
    const int events = After.Events;
    Send(kit::MouseAction::Move, onLine.x(), onLine.y());
    EXPECT_EQ(Chart->chartCursor(), kit::CursorId::Default);
    EXPECT_EQ(After.Events, events + 1);
}

// The selector can be found by its class name and created through the tool registry. The kit's
// editTool then opens the dialog registered as TKivSelectorToolEditor, whose controls, found by
// object name, show and change the tool's properties.
TEST(SelectorToolClass, RegisteredAtStartAndEditedThroughTheKitsToolEditor)
{
    const kit::ToolClass* listed = kit::findToolClass(QStringLiteral("TKivSelectorTool"));
    ASSERT_NE(listed, nullptr);
    std::unique_ptr<kit::Tool> made = listed->create();
    auto* selector = dynamic_cast<TKivSelectorTool*>(made.get());
    ASSERT_NE(selector, nullptr);
    EXPECT_FALSE(selector->description().isEmpty());
    EXPECT_TRUE(kit::editorClassRegistered(QStringLiteral("TKivSelectorToolEditor")));

    kit::Chart chart;
    chart.setAttribute(Qt::WA_DontShowOnScreen);
    selector->setChart(&chart);
    selector->Cursor = kit::CursorId::SizeAll;
    QDialog* editor = kit::editTool(*selector);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->objectName(), QStringLiteral("TKivSelectorToolEditor"));
    auto* size = editor->findChild<QSpinBox*>("ed_Size");
    auto* drag = editor->findChild<QCheckBox*>("cb_AllowDrag");
    auto* resize = editor->findChild<QCheckBox*>("cb_AllowResize");
    auto* cursor = editor->findChild<QComboBox*>("cb_Cursor");
    ASSERT_TRUE(size && drag && resize && cursor);
    // The controls show the tool as it is, and edit it.
    EXPECT_EQ(size->value(), 3);
    EXPECT_TRUE(drag->isChecked());
    EXPECT_FALSE(resize->isChecked());
    EXPECT_EQ(cursor->currentText(), QStringLiteral("SizeAll"));
    // The snapshot clears the dirty frame, so the check after setting the size sees that the size
    // change alone marked the frame dirty again.
    chart.snapshot();
    size->setValue(5);
    EXPECT_EQ(selector->HandleSize(), 5);
    EXPECT_TRUE(chart.frameDirty());
    drag->setChecked(false);
    resize->setChecked(true);
    cursor->setCurrentIndex(cursor->findText(QStringLiteral("HandPoint")));
    EXPECT_FALSE(selector->AllowDrag);
    EXPECT_TRUE(selector->AllowResizeChart);
    EXPECT_EQ(selector->Cursor, kit::CursorId::HandPoint);

    // The handles' pen and colour, through their own dialogs.
    editor->findChild<QPushButton*>("btn_Pen")->click();
    auto* pen = editor->findChild<QDialog*>("PenEditor");
    ASSERT_NE(pen, nullptr);
    pen->findChild<QSpinBox*>("ed_PenWidth")->setValue(2);
    // Index 2 in the pen style list gives kit::PenStyle::Dash, as checked below.
    pen->findChild<QComboBox*>("cb_PenStyle")->setCurrentIndex(2);
    pen->accept();
    EXPECT_EQ(selector->Pen.width, 2);
    EXPECT_EQ(selector->Pen.style, kit::PenStyle::Dash);
    editor->findChild<QPushButton*>("btn_Color")->click();
    auto* color = editor->findChild<QColorDialog*>("ColorEditor");
    ASSERT_NE(color, nullptr);
    // QColor(255, 0, 0) is stored in the brush as 0x0000FF, the layout the kit's colour type uses.
    color->setCurrentColor(QColor(255, 0, 0));
    color->accept();
    EXPECT_EQ(selector->Brush.color, 0x0000FFu);
    EXPECT_FALSE(selector->Brush.clear);

    // With the tool gone the editor edits nothing.
    made.reset();
    size->setValue(7);
    drag->setChecked(true);
    editor->close();
}

}  // namespace
