// The chart's own boxes (titles, foots, the legend and axis titles): hidden
// until shown, where the chart places them, how they draw, the clicked-part
// test over them and moving them; and the kit's list of tool classes with
// the editor forms it opens.
#include "kit_fixture.h"

#include "KitToolClasses.h"
#include "KitTool.h"

#include <gtest/gtest.h>

#include <QDialog>

namespace {

struct Boxes : kittest::Panes {
    Boxes() : line(chart.get()), volume(chart.get())
    {
        chart->setMargins(55, 0, 80, 0); // room for the price axis' title
        price->setMinMax(0, 100);
        lower->setMinMax(0, 100);
        line.setVertAxis(price);
        line.color = 0x0000FF;
        line.title = QStringLiteral("종가");
        for (int i = 0; i < 10; ++i)
            line.addXY(i, 20 + 5 * i);
        volume.setVertAxis(lower);
        volume.color = 0xFF0000;
        volume.title = QStringLiteral("거래량");
        for (int i = 0; i < 10; ++i)
            volume.addXY(i, 50);
        chart->title().shape.text = QStringLiteral("Title");
        chart->subTitle().shape.text = QStringLiteral("Sub-title");
        chart->foot().shape.text = QStringLiteral("Foot");
        chart->subFoot().shape.text = QStringLiteral("Sub-foot");
        price->title().shape.text = QStringLiteral("Price");
        chart->bottomAxis().title().shape.text = QStringLiteral("Bars");
    }
    std::vector<kit::ChartShape*> all()
    {
        return {&chart->title(), &chart->subTitle(), &chart->foot(), &chart->subFoot(), &chart->legend(),
                &price->title()};
    }
    kit::LineSeries line;
    kit::VolumeSeries volume;
};

TEST(ChartShapes, HiddenUntilShownThenPlacedAroundThePlot)
{
    Boxes b;
    for (kit::ChartShape* s : b.all())
        EXPECT_TRUE(s->bounds().isNull());
    const QImage plain = b.chart->snapshot();
    for (kit::ChartShape* s : b.all())
        s->setVisible(true);
    EXPECT_TRUE(b.chart->frameDirty());
    const QRect plot = b.chart->chartRect();
    const QRect title = b.chart->title().bounds(), sub = b.chart->subTitle().bounds();
    const QRect foot = b.chart->foot().bounds(), subFoot = b.chart->subFoot().bounds();
    const QRect legend = b.chart->legend().bounds(), axisTitle = b.price->title().bounds();
    // Titles centred on the plot: the title at the top, the sub-title below
    // it; the sub-foot at the bottom, the foot above it.
    for (const QRect& r : {title, sub, foot, subFoot})
        EXPECT_LE(std::abs((r.left() + r.right()) - (plot.left() + plot.right())), 1);
    EXPECT_EQ(title.top(), 2);
    EXPECT_EQ(sub.top(), title.bottom() + 3);
    EXPECT_EQ(subFoot.bottom(), 600 - 3);
    EXPECT_EQ(foot.bottom(), subFoot.top() - 3);
    // The legend at the plot's top right, a row per titled series.
    EXPECT_EQ(legend.right(), plot.right() - 4);
    EXPECT_EQ(legend.top(), plot.top() + 4);
    const int row = b.chart->metrics(b.chart->legend().shape.font).height(QString());
    EXPECT_GE(legend.height(), 2 * row);
    EXPECT_LT(legend.height(), 3 * row);
    // The price axis' title right of its labels, turned upright.
    EXPECT_EQ(axisTitle.left(), b.price->labelArea().right() + 3);
    EXPECT_GT(axisTitle.height(), axisTitle.width());
    EXPECT_LE(std::abs((axisTitle.top() + axisTitle.bottom()) - (b.price->iStartPos() + b.price->iEndPos())), 1);

    const QImage img = b.chart->snapshot();
    kittest::save(img, "kit_chart_shapes");
    for (const QRect& r : {title, sub, foot, subFoot, legend, axisTitle}) {
        EXPECT_EQ(kittest::pixel(img, r.left(), r.center().y()), 0x000000u); // the frame
        EXPECT_NE(img.copy(r), plain.copy(r));
    }
    // The legend's first square has the first series' colour.
    const int x = legend.left() + 1 + b.chart->legend().shape.margins.left();
    const int y = legend.top() + 1 + b.chart->legend().shape.margins.top();
    EXPECT_EQ(kittest::pixel(img, x + row / 2 - 2, y + row / 2), b.line.color);

    // A title without text and a legend without titled series show nothing.
    b.chart->title().shape.text.clear();
    EXPECT_TRUE(b.chart->title().bounds().isNull());
    b.line.title.clear();
    b.volume.setActive(false);
    EXPECT_TRUE(b.chart->legend().bounds().isNull());
}

TEST(ChartShapes, AMovedBoxKeepsItsSizeAndItsOwnPlace)
{
    Boxes b;
    b.chart->title().setVisible(true);
    b.chart->subTitle().setVisible(true);
    const QRect title = b.chart->title().bounds();
    b.chart->snapshot();
    b.chart->title().moveTo(100, 300);
    EXPECT_TRUE(b.chart->frameDirty());
    EXPECT_TRUE(b.chart->title().customPosition());
    EXPECT_EQ(b.chart->title().bounds(), QRect(QPoint(100, 300), title.size()));
    // The sub-title no longer sits below a title that was moved away.
    EXPECT_EQ(b.chart->subTitle().bounds().top(), 2);
    b.chart->title().setCustomPosition(false);
    EXPECT_EQ(b.chart->title().bounds(), title);
}

TEST(ClickedPart, BoxesComeBeforeSeriesAxesAndTheWall)
{
    Boxes b;
    for (kit::ChartShape* s : b.all())
        s->setVisible(true);
    b.chart->legend().moveTo(b.line.calcXPos(5) - 10, b.line.calcYPos(5) - 5); // over the line
    struct Case {
        const char* name;
        QRect bounds;
        kit::ClickedPartKind kind;
        kit::Axis* axis;
    };
    const Case cases[] = {
        {"legend", b.chart->legend().bounds(), kit::ClickedPartKind::Legend, nullptr},
        {"title", b.chart->title().bounds(), kit::ClickedPartKind::Title, nullptr},
        {"sub-title", b.chart->subTitle().bounds(), kit::ClickedPartKind::SubTitle, nullptr},
        {"foot", b.chart->foot().bounds(), kit::ClickedPartKind::Foot, nullptr},
        {"sub-foot", b.chart->subFoot().bounds(), kit::ClickedPartKind::SubFoot, nullptr},
        {"price title", b.price->title().bounds(), kit::ClickedPartKind::AxisTitle, b.price},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        ASSERT_FALSE(tc.bounds.isNull());
        for (const QPoint at : {tc.bounds.topLeft(), tc.bounds.center(), tc.bounds.bottomRight()}) {
            const kit::ClickedPart part = b.chart->clickedPart(at.x(), at.y());
            EXPECT_EQ(part.kind, tc.kind);
            EXPECT_EQ(part.axis, tc.axis);
        }
    }
    // The bottom axis' title below its labels, where the foots were.
    b.chart->foot().setVisible(false);
    b.chart->subFoot().setVisible(false);
    b.chart->setMargins(55, 0, 80, 30);
    b.chart->bottomAxis().title().setVisible(true);
    const QRect bottom = b.chart->bottomAxis().title().bounds();
    EXPECT_EQ(bottom.top(), b.chart->bottomAxis().labelArea().bottom() + 3);
    const kit::ClickedPart part = b.chart->clickedPart(bottom.center().x(), bottom.center().y());
    EXPECT_EQ(part.kind, kit::ClickedPartKind::AxisTitle);
    EXPECT_EQ(part.axis, &b.chart->bottomAxis());
    // Hidden, the legend leaves the line beneath it to the click.
    const QPoint onLine(b.line.calcXPos(5), b.line.calcYPos(5));
    b.chart->legend().setVisible(false);
    EXPECT_EQ(b.chart->clickedPart(onLine.x(), onLine.y()).kind, kit::ClickedPartKind::Series);
}

class EditedTool : public kit::Tool {
public:
    using Tool::Tool;
    QString editor = QStringLiteral("TEditedToolEditor");
    QString editorClassName() const override { return editor; }
    QString description() const override { return QStringLiteral("Edited"); }
};

TEST(ToolClasses, ListedClassesMakeToolsAndTheToolEditorOpensTheirForms)
{
    kit::registerToolClass({QStringLiteral("TEditedTool"), [] { return std::make_unique<EditedTool>(); }});
    const kit::ToolClass* listed = kit::findToolClass(QStringLiteral("TEditedTool"));
    ASSERT_NE(listed, nullptr);
    const std::unique_ptr<kit::Tool> made = listed->create();
    EXPECT_EQ(made->description(), QStringLiteral("Edited"));

    // No form is registered under the name the tool gives yet.
    EXPECT_EQ(kit::editTool(*made), nullptr);
    kit::Tool* edited = nullptr;
    kit::registerEditorClass(QStringLiteral("TEditedToolEditor"), [&edited](kit::Tool& t, QWidget* parent) {
        edited = &t;
        return new QDialog(parent);
    });
    QDialog* form = kit::editTool(*made);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(edited, made.get());
    EXPECT_TRUE(form->isVisible());
    form->close(); // deletes itself
    static_cast<EditedTool*>(made.get())->editor.clear();
    EXPECT_EQ(kit::editTool(*made), nullptr);

    kit::unregisterEditorClass(QStringLiteral("TEditedToolEditor"));
    kit::unregisterToolClass(QStringLiteral("TEditedTool"));
    EXPECT_EQ(kit::findToolClass(QStringLiteral("TEditedTool")), nullptr);
    EXPECT_FALSE(kit::editorClassRegistered(QStringLiteral("TEditedToolEditor")));
}

} // namespace
