// The cursor, annotation, data-tip and magnifier tools, the tool drawing
// phases, a timer-driven blink, and the resource helpers.
#include "kit_fixture.h"

#include "KitAnnotationTool.h"
#include "KitCursorTool.h"
#include "KitMagnifyTool.h"
#include "KitMarksTipTool.h"
#include "KitResources.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <vector>

namespace {

using kit::MouseAction;
using kit::MouseEvent;

MouseEvent at(MouseAction a, int x, int y, kit::MouseButton b = kit::MouseButton::Left)
{
    return kittest::mouse(a, x, y, b);
}

TEST(CursorTool, ValuesThenScreenPositionsLandOnThePixel)
{
    kittest::Panes p;
    kit::CursorTool t(p.chart.get());
    t.calcScreenPositions();
    EXPECT_EQ(t.screenPoint(), QPoint(-1, -1)); // no values yet: nothing to convert
    kit::CursorTool fresh;
    fresh.calcScreenPositions();
    EXPECT_EQ(fresh.screenPoint(), QPoint(-1, -1));
    for (QPoint px : {QPoint(123, 45), QPoint(800, 570), QPoint(55, 0)}) {
        t.calcValuePositions(px.x(), px.y());
        t.calcScreenPositions();
        EXPECT_EQ(t.screenPoint(), px);
    }
    std::vector<int> indexes;
    t.onChange = [&](kit::CursorTool&, int, int, double, double, kit::Series*, int index) { indexes.push_back(index); };
    t.setXValue(t.xValue()); // unchanged: no event
    t.setXValue(3);
    EXPECT_EQ(indexes, std::vector<int>{-1});
    EXPECT_EQ(t.screenPoint().x(), p.chart->bottomAxis().calcPosValue(3));
}

TEST(CursorTool, FollowingTheMouseRendersNoFrameAndDrawsOnlyInTheOverlay)
{
    kittest::Panes p;
    p.chart->setAttribute(Qt::WA_DontShowOnScreen, false);
    p.chart->show();
    kittest::processEvents();
    kit::CursorTool t(p.chart.get());
    t.setActive(false);
    t.followMouse = true;
    t.useChartRect = true;
    t.pen = kit::Pen{0x0000FF};
    kittest::processEvents();
    const quint64 before = p.chart->frameRenders();
    t.setActive(true);
    for (int k = 0; k < 50; ++k)
        p.chart->dispatch(at(MouseAction::Move, 100 + k, 100 + k));
    kittest::processEvents();
    EXPECT_EQ(p.chart->frameRenders(), before);
    EXPECT_GT(p.chart->overlayPaints(), 0u);
    EXPECT_EQ(t.screenPoint(), QPoint(149, 149));
    const QImage shot = p.chart->snapshot();
    EXPECT_EQ(kittest::pixel(shot, 300, 149), 0x0000FFu);
    EXPECT_EQ(kittest::pixel(shot, 149, 300), 0x0000FFu);
    EXPECT_EQ(kittest::pixel(p.chart->frame(), 300, 149), kit::clWhite);
    // a move outside the area leaves the lines where they were
    p.chart->dispatch(at(MouseAction::Move, 10, 10));
    EXPECT_EQ(t.screenPoint(), QPoint(149, 149));
}

TEST(CursorTool, LinesUnderTheMouseSetTheCursorCancelAndCanBeDragged)
{
    kittest::Panes p;
    kit::CursorTool t(p.chart.get());
    t.useChartRect = true;
    t.calcValuePositions(300, 200);
    t.calcScreenPositions();
    struct Case {
        QPoint at;
        kit::CursorTool::Line line;
        kit::CursorId cursor;
    };
    for (const Case& c : {Case{{500, 202}, kit::CursorTool::Line::Horizontal, kit::CursorId::SplitVertical},
                          Case{{303, 400}, kit::CursorTool::Line::Vertical, kit::CursorId::SplitHorizontal},
                          Case{{301, 199}, kit::CursorTool::Line::Both, kit::CursorId::SizeAll}}) {
        EXPECT_EQ(t.clicked(c.at.x(), c.at.y()), c.line);
        p.chart->dispatch(at(MouseAction::Move, c.at.x(), c.at.y()));
        EXPECT_TRUE(p.chart->cancelMouse());
        EXPECT_EQ(p.chart->chartCursor(), c.cursor);
    }
    p.chart->dispatch(at(MouseAction::Move, 500, 204));
    EXPECT_FALSE(p.chart->cancelMouse());
    // dragging the horizontal line changes only the y value
    const double x0 = t.xValue();
    p.chart->dispatch(at(MouseAction::Down, 500, 201));
    EXPECT_EQ(t.dragging(), kit::CursorTool::Line::Horizontal);
    p.chart->dispatch(at(MouseAction::Move, 700, 250));
    EXPECT_EQ(t.xValue(), x0);
    EXPECT_EQ(t.screenPoint(), QPoint(300, 250));
    p.chart->dispatch(at(MouseAction::Up, 700, 250));
    EXPECT_EQ(t.dragging(), kit::CursorTool::Line::None);
}

TEST(AnnotationTool, AutoSizedBoxClicksAndHover)
{
    kittest::Panes p;
    kit::AnnotationTool a(p.chart.get());
    a.shape().text = QStringLiteral("MA 5\r\n이동평균 20");
    a.shape().left = 70;
    a.shape().top = 30;
    a.shape().margins = QMargins(4, 3, 5, 6);
    a.shape().framePen.visible = false;
    const kit::TextMetrics m = p.chart->metrics(a.shape().font);
    const QRect b = a.bounds(); // no paint needed
    EXPECT_EQ(b.topLeft(), QPoint(70, 30));
    EXPECT_EQ(b.width(), std::max(m.width(QStringLiteral("MA 5")), m.width(QStringLiteral("이동평균 20"))) + 9);
    EXPECT_EQ(b.height(), 2 * m.height(QString()) + 9);
    a.shape().autoSize = false;
    a.shape().width = 40;
    a.shape().height = 12;
    EXPECT_EQ(a.bounds(), QRect(70, 30, 40, 12));
    a.shape().autoSize = true;

    int clicks = 0;
    a.onClick = [&](kit::AnnotationTool&, const MouseEvent&) { ++clicks; };
    p.chart->dispatch(at(MouseAction::Down, b.left(), b.top(), kit::MouseButton::Right));
    p.chart->dispatch(at(MouseAction::Down, b.right() + 1, b.top()));
    EXPECT_EQ(clicks, 1);
    // hover with the default cursor changes nothing
    p.chart->dispatch(at(MouseAction::Move, b.center().x(), b.center().y()));
    EXPECT_FALSE(p.chart->cancelMouse());
    a.shape().cursor = kit::CursorId::HandPoint;
    p.chart->dispatch(at(MouseAction::Move, b.center().x(), b.center().y()));
    EXPECT_TRUE(p.chart->cancelMouse());
    EXPECT_EQ(p.chart->chartCursor(), kit::CursorId::HandPoint);

    // drawn after the series, in the frame
    a.shape().brush = kit::Brush{0x00FFFF};
    kit::VolumeSeries under(p.chart.get());
    under.setVertAxis(p.price);
    under.pen.width = 50;
    under.addXY(0, 100);
    const QImage img = p.chart->snapshot();
    EXPECT_EQ(kittest::pixel(img, b.right() - 1, b.bottom() - 1), 0x00FFFFu);
    // the callout is state only; its nearest point of a box
    EXPECT_FALSE(a.callout().visible);
    EXPECT_EQ(kit::Callout::closerPoint(QRect(10, 10, 20, 10), QPoint(0, 50)), QPoint(10, 19));
    EXPECT_EQ(kit::Callout::closerPoint(QRect(10, 10, 20, 10), QPoint(15, 12)), QPoint(15, 12));
}

TEST(MarksTipTool, ShowsTheOwnersTextOverAPointAfterTheDelay)
{
    kittest::Panes p;
    p.price->setMinMax(0, 100);
    kit::LineSeries under(p.chart.get()), top(p.chart.get());
    for (auto* s : {&under, &top}) {
        s->setVertAxis(p.price);
        s->addXY(2, 50);
        s->addXY(8, 50);
    }
    kit::MarksTipTool tip(p.chart.get());
    std::vector<kit::Series*> asked;
    tip.onGetText = [&](kit::MarksTipTool&, kit::Series* s, int i) {
        asked.push_back(s);
        return i == 0 ? QStringLiteral("일자\r종가") : QString();
    };
    const int y = top.calcYPos(0);
    const int x = top.calcXPos(0) + 10;
    p.chart->dispatch(at(MouseAction::Move, x, y));
    EXPECT_TRUE(tip.delayTimer().isActive());
    EXPECT_EQ(tip.delayTimer().interval(), 300);
    EXPECT_FALSE(tip.tipVisible());
    tip.delayElapsed();
    ASSERT_TRUE(tip.tipVisible());
    EXPECT_EQ(asked, std::vector<kit::Series*>{&top});
    EXPECT_EQ(tip.tipText(), QStringLiteral("일자\r종가"));
    const QRect r = tip.tipRect();
    EXPECT_GT(r.height(), 2 * p.chart->metrics(kit::Font{}).height(QString()) - 1);
    const QImage shot = p.chart->snapshot();
    EXPECT_EQ(kittest::pixel(shot, r.right() - 2, r.bottom() - 2), 0xE1FFFFu);
    EXPECT_EQ(kittest::pixel(p.chart->frame(), r.right() - 2, r.bottom() - 2), kit::clWhite);
    // off the point: hidden; over a point with an empty text: nothing
    p.chart->dispatch(at(MouseAction::Move, x, y + 40));
    EXPECT_FALSE(tip.tipVisible());
    p.chart->dispatch(at(MouseAction::Move, top.calcXPos(1) - 2, y));
    tip.delayElapsed();
    EXPECT_FALSE(tip.tipVisible());
    // leaving the widget hides it
    p.chart->dispatch(at(MouseAction::Move, x, y));
    tip.delayElapsed();
    ASSERT_TRUE(tip.tipVisible());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(p.chart.get(), &leave);
    EXPECT_FALSE(tip.tipVisible());
}

TEST(MarksTipTool, TipBoxIsClampedToTheWidget)
{
    kittest::Panes p;
    p.lower->setMinMax(0, 100);
    kit::PointSeries s(p.chart.get());
    s.setVertAxis(p.lower);
    s.addXY(10, 0); // bottom right corner of the plot
    kit::MarksTipTool tip(p.chart.get());
    tip.onGetText = [](kit::MarksTipTool&, kit::Series*, int) { return QStringLiteral("a long line of tip text"); };
    p.chart->dispatch(at(MouseAction::Move, s.calcXPos(0), s.calcYPos(0)));
    tip.delayElapsed();
    ASSERT_TRUE(tip.tipVisible());
    const QRect r = tip.tipRect();
    EXPECT_LE(r.right(), 999);
    EXPECT_LE(r.bottom(), 599);
}

// Every pixel of the lens inside the widget, but its frame, shows the frame
// pixel under it at the tool's scale: the lens' pixel (i, j) is the source's
// pixel (i / scale, j / scale), or the chart's colour beyond the chart.
void expectLensShowsFrame(kit::Chart& chart, const kit::MagnifyTool& m)
{
    const QImage img = chart.snapshot();
    const QImage& frame = chart.frame();
    const QRect lens = m.lensRect(), source = m.sourceRect();
    int compared = 0, wrong = 0;
    for (int j = 1; j < lens.height() - 1; ++j) {
        for (int i = 1; i < lens.width() - 1; ++i) {
            const QPoint at(lens.left() + i, lens.top() + j);
            if (!chart.rect().contains(at))
                continue;
            const QPoint from(source.left() + i / m.scale, source.top() + j / m.scale);
            const kit::Color want = chart.rect().contains(from) ? kittest::pixel(frame, from.x(), from.y()) : chart.color();
            ++compared;
            if (kittest::pixel(img, at.x(), at.y()) != want)
                ++wrong;
        }
    }
    EXPECT_GT(compared, 0);
    EXPECT_EQ(wrong, 0);
    if (lens.left() >= 0 && lens.top() >= 0) {
        EXPECT_EQ(kittest::pixel(img, lens.left(), lens.top() + 5), 0x000000u); // the lens' frame
    }
}

TEST(MagnifyTool, LensFollowsTheMouseAndShowsTheFrameUnderItScaled)
{
    kittest::Panes p;
    p.price->setMinMax(0, 100);
    kit::CandleSeries candles(p.chart.get());
    candles.setVertAxis(p.price);
    for (int i = 0; i < 10; ++i)
        candles.addOHLC(i, 40 + i, 60 + i, 30 + i, i % 2 ? 55 : 35);
    kit::MagnifyTool m(p.chart.get());
    m.setActive(false);
    const QImage plain = p.chart->snapshot();
    const quint64 renders = p.chart->frameRenders();

    // Inactive it neither moves nor draws.
    p.chart->dispatch(at(MouseAction::Move, 400, 300));
    EXPECT_EQ(m.left, -150);
    EXPECT_EQ(p.chart->snapshot(), plain);

    // Active it follows the mouse, 150 x 150 centred on it, in the overlay only.
    m.setActive(true);
    EXPECT_FALSE(p.chart->frameDirty());
    const int x = candles.calcXPos(4), y = candles.calcYPos(4);
    p.chart->dispatch(at(MouseAction::Move, x, y));
    EXPECT_EQ(m.lensRect(), QRect(x - 75, y - 75, 150, 150));
    EXPECT_EQ(m.sourceRect().size(), QSize(75, 75));
    EXPECT_EQ(m.sourceRect().center(), m.lensRect().center());
    expectLensShowsFrame(*p.chart, m);
    kittest::save(p.chart->snapshot(), "kit_magnifier");
    EXPECT_EQ(p.chart->frameRenders(), renders);
    EXPECT_EQ(p.chart->frame(), plain);

    // At the chart's corners the lens shows what lies inside it.
    for (const QPoint corner : {QPoint(2, 2), QPoint(997, 597)}) {
        p.chart->dispatch(at(MouseAction::Move, corner.x(), corner.y()));
        expectLensShowsFrame(*p.chart, m);
    }
    // A frame rendered under the lens shows in it.
    candles.setHigh(4, 90);
    candles.setClose(4, 85);
    p.chart->dispatch(at(MouseAction::Move, x, y));
    expectLensShowsFrame(*p.chart, m);

    // It leaves with the mouse and goes when switched off.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(p.chart.get(), &leave);
    EXPECT_EQ(m.left, -150);
    p.chart->dispatch(at(MouseAction::Move, x, y));
    m.setActive(false);
    EXPECT_EQ(p.chart->snapshot(), p.chart->frame());
}

// A tool drawing in both frame phases: the first beneath the series, the
// second above them.
class PhaseTool : public kit::Tool {
public:
    using Tool::Tool;

protected:
    void chartEvent(kit::DrawPhase phase, kit::Canvas& c) override
    {
        c.fillRect(QRect(100, 100, 20, 20), phase == kit::DrawPhase::BeforeSeries ? 0x00FF00 : 0xFF0000);
        if (phase == kit::DrawPhase::BeforeSeries)
            c.fillRect(QRect(200, 100, 20, 20), 0x00FF00);
    }
};

TEST(ToolPhases, BeforeSeriesIsBeneathAndAfterDrawAbove)
{
    kittest::Panes p;
    p.price->setMinMax(0, 100);
    kit::VolumeSeries v(p.chart.get());
    v.setVertAxis(p.price);
    v.pen.width = 400;
    v.color = 0x0000FF;
    v.addXY(2, 100);
    PhaseTool t(p.chart.get());
    const QImage img = p.chart->snapshot();
    EXPECT_EQ(kittest::pixel(img, 110, 110), 0xFF0000u); // after the series
    EXPECT_EQ(kittest::pixel(img, 210, 110), 0x0000FFu); // covered by the series
}

// A tool may set a mode on the painter itself and leave it there: the lines
// and fills that the canvas writes into the frame directly must then go
// through the painter, for the tools after it too, as they would have from
// the start.
class ModeTool : public kit::Tool {
public:
    ModeTool(kit::Chart* chart, int row, bool setsMode) : Tool(chart), row_(row), setsMode_(setsMode) {}

protected:
    void chartEvent(kit::DrawPhase phase, kit::Canvas& c) override
    {
        if (phase != kit::DrawPhase::AfterDraw)
            return;
        c.setPen(kit::Pen{0x0000FF});
        c.line(100, row_, 300, row_);
        if (setsMode_)
            c.painter().setCompositionMode(QPainter::CompositionMode_Destination);
    }

private:
    int row_;
    bool setsMode_;
};

TEST(ToolPhases, APainterModeLeftByAToolHoldsForTheToolsAfterIt)
{
    kittest::Panes p;
    ModeTool first(p.chart.get(), 100, true), second(p.chart.get(), 120, false);
    const QImage img = p.chart->snapshot();
    EXPECT_EQ(kittest::pixel(img, 200, 100), 0x0000FFu) << "drawn before the mode was set";
    EXPECT_EQ(kittest::pixel(img, 200, 120), kit::clWhite) << "the painter keeps what lies there";
}

// An owner that blinks a line with a plain QTimer: 3000 ms in the normal
// colour, then 1000 ms in the blink colour. The timer calls tick(); the test
// calls it in place of waiting.
struct Blinker {
    explicit Blinker(kit::LineSeries& s) : series(s)
    {
        timer.setInterval(3000);
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] { tick(); });
        timer.start();
    }
    void tick()
    {
        blinking = !blinking;
        series.color = blinking ? 0x00FF00 : 0x0000FF;
        timer.setInterval(blinking ? 1000 : 3000);
        if (series.chart())
            series.chart()->repaintChart();
    }
    kit::LineSeries& series;
    QTimer timer;
    bool blinking = false;
};

TEST(Timers, ABlinkTickTogglesTheDrawnColour)
{
    kittest::Panes p;
    p.price->setMinMax(0, 100);
    kit::LineSeries l(p.chart.get());
    l.setVertAxis(p.price);
    l.color = 0x0000FF;
    l.addXY(1, 50);
    l.addXY(9, 50);
    Blinker b(l);
    const int x = p.chart->bottomAxis().calcPosValue(5), y = l.calcYPos(0);
    std::vector<int> intervals{b.timer.interval()};
    std::vector<kit::Color> drawn{kittest::pixel(p.chart->snapshot(), x, y)};
    for (int k = 0; k < 3; ++k) {
        const quint64 before = p.chart->frameRenders();
        b.tick();
        EXPECT_TRUE(p.chart->frameDirty());
        drawn.push_back(kittest::pixel(p.chart->snapshot(), x, y));
        EXPECT_EQ(p.chart->frameRenders(), before + 1);
        intervals.push_back(b.timer.interval());
    }
    EXPECT_EQ(intervals, (std::vector<int>{3000, 1000, 3000, 1000}));
    EXPECT_EQ(drawn, (std::vector<kit::Color>{0x0000FF, 0x00FF00, 0x0000FF, 0x00FF00}));
}

TEST(Resources, CursorsPicturesAndColourHelpers)
{
    for (const char* name : {"CUR_PEN0", "CUR_PEN1", "CUR_UP", "CUR_DOWN", "CUR_LEFT", "CUR_RIGHT"}) {
        SCOPED_TRACE(name);
        const QImage img = kit::cursorImage(QString::fromLatin1(name));
        ASSERT_EQ(img.size(), QSize(32, 32));
        const QCursor c = kit::loadCursor(QString::fromLatin1(name));
        EXPECT_EQ(c.shape(), Qt::BitmapCursor);
        // the hot spot is on the drawn picture
        EXPECT_GT(qAlpha(img.pixel(c.hotSpot())), 0);
    }
    EXPECT_EQ(kit::loadCursor(u"NO_SUCH").shape(), Qt::ArrowCursor);
    EXPECT_TRUE(kit::loadBitmap(u"NO_SUCH_PICTURE").isNull());

    QImage img(2, 2, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgb(255, 255, 255));
    img.setPixel(1, 0, qRgb(254, 255, 255));
    img.setPixel(0, 1, qRgb(255, 0, 0));
    img.setPixel(1, 1, qRgb(0, 0, 255));
    const QImage keyed = kit::applyColorKey(img, kit::clWhite);
    EXPECT_EQ(qAlpha(keyed.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(keyed.pixel(1, 0)), 255); // exact matches only
    kit::replaceColor(img, 0x0000FF, 0x00FF00); // red -> green, exact
    EXPECT_EQ(img.pixel(0, 1) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(img.pixel(1, 1) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(kit::fromQColor(kit::toQColor(0x123456)), 0x123456u);
    EXPECT_EQ(kit::toQColor(kit::clNone).alpha(), 0);
}

} // namespace
