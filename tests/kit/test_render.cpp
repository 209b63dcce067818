// When the frame is rendered: dirty marking, coalescing and re-entrancy.
#include "kit_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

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

namespace {

// One text drawn by a canvas on a plain image: with a cache that has not
// seen it (drawn glyph by glyph) or one that drew it before (copied from
// its stamp where the background is plain).
struct TextScene {
    TextScene(QString t, kit::Font f, QRgb bg = qRgb(255, 255, 255), int line = -1, QRect c = QRect())
        : text(std::move(t)), font(std::move(f)), background(bg), lineAt(line), clip(c)
    {
    }
    QString text;
    kit::Font font;
    QRgb background;
    int lineAt; // the row of a grey line across the image (none: -1)
    QRect clip; // none when null
    int x = 20, y = 10;
};

QImage drawScene(const TextScene& s, kit::CanvasCache& cache)
{
    QImage img(160, 40, QImage::Format_RGB32);
    img.fill(s.background);
    QPainter p(&img);
    kit::Canvas c(p, &cache);
    c.reset(s.font);
    if (s.lineAt >= 0) {
        c.setPen(kit::Pen{0x808080, 1, kit::PenStyle::Solid});
        c.line(0, s.lineAt, 159, s.lineAt);
    }
    if (!s.clip.isNull())
        c.setClipRect(s.clip);
    c.textOut(s.x, s.y, s.text);
    return img;
}

} // namespace

// A text drawn again is copied from what it drew before where it can be:
// the pixels must be those of the text drawn afresh, whatever text, font,
// weight, colour, background, clip or place came before in the same cache.
TEST(TextStamp, SamePixelsAsTheTextDrawnAfresh)
{
    const QString texts[] = {QStringLiteral("128400  "), QStringLiteral("128500  "), QStringLiteral("▲600  "),
                             QStringLiteral("(전일거래량대비) "), QStringLiteral(" 최고가 132,900 (2026/12/14) "),
                             QStringLiteral("gjpqy|"), QStringLiteral("   ")};
    const kit::Font fonts[] = {{}, {{}, 9, true}, {{}, 8, false, 0xFFFFFF}, {{}, 14, false, 0x0000FF}};
    const QRgb backgrounds[] = {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(0x20, 0x40, 0xF0)};
    kit::CanvasCache shared;
    int stamped = 0;
    for (const QString& text : texts)
        for (const kit::Font& font : fonts)
            for (const QRgb bg : backgrounds)
                for (int variant = 0; variant < 4; ++variant) {
                    TextScene s{text, font, bg};
                    if (variant == 1)
                        s.clip = QRect(s.x + 5, s.y + 3, 20, 6);
                    if (variant == 2)
                        s.lineAt = s.y + 6;
                    if (variant == 3)
                        s.x = 150; // runs off the image's right edge
                    SCOPED_TRACE(text.toStdString() + " size " + std::to_string(font.sizePt) +
                                 (font.bold ? " bold" : "") + " variant " + std::to_string(variant));
                    kit::CanvasCache fresh;
                    const QImage want = drawScene(s, fresh);
                    // Through the shared cache until it stamps where it can;
                    // each time the same pixels.
                    for (int k = 0; k < 4; ++k)
                        ASSERT_EQ(drawScene(s, shared), want) << "drawing " << k;
                    const QImage got = drawScene(s, shared);
                    ASSERT_EQ(got, want);
                    stamped += !shared.text(text, font).stamps.empty();
                }
    // Stamps were made (plain backgrounds) and used above.
    EXPECT_GT(stamped, 0);
}

// A text that runs off the image (a label at the frame's edge) is stamped
// with the part of it on the image, and that stamp serves only where the
// same part shows: the text moved along the edge, or off the other edge,
// gets its own pixels.
TEST(TextStamp, ATextRunningOffTheImageIsStampedByItsPartOnIt)
{
    kit::CanvasCache shared;
    const QString text = QStringLiteral("12,345  ");
    std::vector<TextScene> scenes;
    for (const int x : {-9, -5, -5, 140, 146, 146, 151}) {
        TextScene s{text, {}};
        s.x = x;
        scenes.push_back(s);
    }
    TextScene lower{text, {}};
    lower.x = -5;
    lower.y = 30; // its lower rows run off the bottom edge as well
    scenes.push_back(lower);
    for (int round = 0; round < 8; ++round)
        for (const TextScene& s : scenes) {
            SCOPED_TRACE("x " + std::to_string(s.x) + " y " + std::to_string(s.y) + " round " + std::to_string(round));
            kit::CanvasCache fresh;
            ASSERT_EQ(drawScene(s, shared), drawScene(s, fresh));
        }
    EXPECT_FALSE(shared.text(text, kit::Font{}).stamps.empty());
}

// A text box clips its text to the box on the painter: a text drawn again
// there from its stamp is cut at the box's edge as the text drawn afresh.
TEST(TextStamp, ATextBoxCutsItsStampedTextAtItsEdge)
{
    kit::TextShape box;
    box.text = QStringLiteral("128,400 wider than its box");
    box.autoSize = false;
    box.clipText = true;
    const QRect r(20, 10, 40, 18);
    const auto draw = [&](kit::CanvasCache& cache) {
        QImage img(160, 40, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        kit::Canvas c(p, &cache);
        c.reset(kit::Font{});
        box.draw(c, r);
        return img;
    };
    kit::CanvasCache shared;
    for (int k = 0; k < 8; ++k) {
        kit::CanvasCache fresh;
        ASSERT_EQ(draw(shared), draw(fresh)) << "drawing " << k;
    }
    EXPECT_FALSE(shared.text(box.text, box.font).stamps.empty());
}

// A stamp belongs to its text, font, colour and background: a text that
// changed in any of them at the same place, or lies over other pixels there,
// gets its own pixels.
TEST(TextStamp, ChangedTextFontOrColourIsNotTakenFromAnotherStamp)
{
    kit::CanvasCache shared;
    const TextScene scenes[] = {
        {QStringLiteral("128400  "), {}},
        {QStringLiteral("128400  "), {{}, 9, true}},
        {QStringLiteral("128400  "), {{}, 9, false, 0x0000FF}},
        {QStringLiteral("128400  "), {}, qRgb(0xF0, 0xF0, 0xF0)},
        {QStringLiteral("128500  "), {}},
        {QStringLiteral("128400  "), {{QStringLiteral("Noto Sans CJK KR")}, 9, false}},
        // the same text over other pixels at the same place
        {QStringLiteral("128400  "), {}, qRgb(255, 255, 255), 16},
        {QStringLiteral("128400  "), {}, qRgb(255, 255, 255), 18},
        {QStringLiteral("128400  "), {}, qRgb(255, 255, 255), 18, QRect(20, 10, 30, 8)},
    };
    for (int round = 0; round < 12; ++round)
        for (const TextScene& s : scenes) {
            SCOPED_TRACE(s.text.toStdString() + " round " + std::to_string(round));
            kit::CanvasCache fresh;
            ASSERT_EQ(drawScene(s, shared), drawScene(s, fresh));
        }
    EXPECT_FALSE(shared.text(QStringLiteral("128400  "), kit::Font{}).stamps.empty());
}
