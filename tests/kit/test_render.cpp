// When the frame is rendered: dirty marking, coalescing and re-entrancy.
#include "kit_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Shown : kittest::Panes {
    Shown() : Panes(10000)
    {
        chart->setAttribute(Qt::WA_DontShowOnScreen, false);
        chart->show();
        kittest::processEvents();
        chart->snapshot();
        base = chart->frameRenders();
    }
    quint64 rendersSince() const { return chart->frameRenders() - base; }
    quint64 base = 0;
};

// A series whose draw hook changes point data or asks for a repaint.
class WritingSeries : public kit::LineSeries {
public:
    using LineSeries::LineSeries;
    std::function<void()> duringDraw;

protected:
    void drawAllPoints(kit::Canvas& c, int first, int last) override
    {
        if (duringDraw)
            duringDraw();
        LineSeries::drawAllPoints(c, first, last);
    }
};

TEST(FrameRendering, ManyChangesInOneTurnGiveOneRender)
{
    struct Case {
        const char* name;
        std::function<void(Shown&, WritingSeries&)> act;
        quint64 renders;
    };
    const Case cases[] = {
        {"10,000 adds and a range change",
         [](Shown& s, WritingSeries& l) {
             for (int i = 0; i < 10000; ++i)
                 l.addXY(i, i);
             s.price->setMinMax(0, 10000);
         },
         1},
        {"a hook writing a point colour during the render",
         [](Shown&, WritingSeries& l) {
             l.addXY(0, 1);
             l.duringDraw = [&l] { l.setPointColor(0, 0x00FF00); };
         },
         1},
        {"a hook asking for a repaint during the render",
         [](Shown& s, WritingSeries& l) {
             l.addXY(0, 1);
             l.duringDraw = [&s] { s.chart->repaintChart(); };
         },
         1},
        {"look fields only", [](Shown&, WritingSeries& l) { l.color = 0x123456; }, 0},
        {"overlay updates only", [](Shown& s, WritingSeries&) { s.chart->updateOverlay(QRect(10, 10, 5, 5)); }, 0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        Shown s;
        WritingSeries l;
        l.setChart(s.chart.get());
        l.setVertAxis(s.price);
        kittest::processEvents();
        s.base = s.chart->frameRenders();
        tc.act(s, l);
        kittest::processEvents();
        kittest::processEvents();
        EXPECT_EQ(s.rendersSince(), tc.renders);
        EXPECT_FALSE(s.chart->frameDirty());
    }
}

TEST(FrameRendering, OverlayIsDrawnOverTheFrameButNotIntoIt)
{
    kittest::Panes p;
    p.chart->onDrawOverlay = [](kit::Canvas& c) { c.fillRect(QRect(100, 100, 10, 10), 0x0000FF); };
    int afterDraw = 0;
    p.chart->onAfterDraw = [&](kit::Canvas& c) {
        ++afterDraw;
        c.fillRect(QRect(200, 100, 10, 10), 0x00FF00);
    };
    const QImage shot = p.chart->snapshot();
    EXPECT_EQ(kittest::pixel(shot, 105, 105), 0x0000FFu);
    EXPECT_EQ(kittest::pixel(p.chart->frame(), 105, 105), kit::clWhite);
    EXPECT_EQ(kittest::pixel(p.chart->frame(), 205, 105), 0x00FF00u);
    p.chart->snapshot();
    EXPECT_EQ(afterDraw, 1); // a clean frame is not rendered again
    EXPECT_EQ(p.chart->frame().format(), QImage::Format_RGB32);
    EXPECT_EQ(p.chart->frame().size(), QSize(1000, 600));
}

} // namespace
