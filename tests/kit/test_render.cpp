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

namespace {

// Texts are measured once per font and kept: what comes back must be what
// the font measures, for every font the same text is asked in.
TEST(TextMeasure, KeptWidthsAreThoseOfTheAskedFont)
{
    const kit::Font fonts[] = {{}, {{}, 9, true}, {{}, 14, false}, {QStringLiteral("Noto Sans CJK KR"), 9, false}};
    const QString texts[] = {QStringLiteral("MA5(12,345) "), QStringLiteral("MA5(9,995) "),
                             QStringLiteral("이동평균 ▲"), QStringLiteral("1")};
    for (int round = 0; round < 2; ++round)
        for (const kit::Font& f : fonts)
            for (const QString& s : texts) {
                SCOPED_TRACE(s.toStdString() + " in " + std::to_string(f.sizePt) + (f.bold ? " bold" : ""));
                const QFontMetrics fresh(kit::qFont(f));
                EXPECT_EQ(kit::TextMetrics(f).width(s), fresh.horizontalAdvance(s));
            }
    // The same text in a larger font is wider: the font is part of the key.
    EXPECT_GT(kit::TextMetrics(fonts[2]).width(texts[0]), kit::TextMetrics(fonts[0]).width(texts[0]));
}

} // namespace
