// The host's boundary rules: the series key, the 100-byte notice buffer cut
// on a whole CP949 character, the data folder, and the shared widgets.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <string_view>

#include "DMain.h"
#include "HostCommon.h"
#include "HostWidgets.h"
#include "platform/text.h"

using namespace zelhost;

TEST(HostCommon, SeriesKeyWritesStepOnlyForMinutesAndTicks)
{
    struct Case {
        const char* market;
        const char* code;
        int period, step;
        const char* key;
    } cases[] = {
        {"1", "005930", 1, 30, "1.005930.1.0"}, {"1", "005930", 5, 3, "1.005930.5.3"},
        {"4", "10100000", 3, 7, "4.10100000.3.0"}, {"4", "10100000", 6, 7, "4.10100000.6.7"},
        {"1", "005930", 7, 2, "1.005930.7.0"}, {"", "", 0, 9, "..0.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeQuoteKey(c.market, c.code, c.period, c.step), c.key);
}

TEST(HostCommon, NoticeBufferIsZeroFilledAndCutOnAWholeCharacter)
{
    const NoticeBuffer plain = MakeNoticeBuffer("관심그룹.2. ");
    const std::string cp = platform::text::utf8ToCp949("관심그룹.2. ");
    EXPECT_EQ(std::string(plain.data()), cp);
    for (std::size_t i = cp.size(); i < plain.size(); ++i)
        ASSERT_EQ(plain[i], 0) << i;

    // A 150-byte group name: 75 Hangul characters. Odd prefixes put the
    // 99-byte limit inside a character; the cut falls before it.
    std::string name;
    for (int i = 0; i < 75; ++i)
        name += "가";
    for (const std::string& prefix : {std::string(), std::string("A")}) {
        const NoticeBuffer b = MakeNoticeBuffer(prefix + name);
        const std::size_t len = std::string(b.data()).size();
        EXPECT_EQ(len, prefix.empty() ? 98u : 99u);
        EXPECT_EQ(platform::text::cp949Boundary(std::string_view(b.data(), len), len), len);
        EXPECT_EQ(b[99], 0);
    }
}

TEST(HostCommon, DataFolderAlwaysEndsWithASeparator)
{
    EXPECT_EQ(TdmMain::DataFolder("/opt/kiv", ""), "/opt/kiv/");
    EXPECT_EQ(TdmMain::DataFolder("/opt/kiv", "INF"), "/opt/kiv/INF/");
    EXPECT_EQ(TdmMain::DataFolder("/opt/kiv/", "INF\\"), "/opt/kiv/INF/");
    EXPECT_EQ(TimeText(93000), "00093000");
    EXPECT_EQ(TimeText(15300000), "15300000");
    EXPECT_EQ(FromHostTrimmed(" 001 "), "001");
    EXPECT_EQ(FromHost(nullptr), "");
}

TEST(HostWidgets, StickyGroupMayHaveAllButtonsUp)
{
    QToolButton a, b;
    TStickyButtonGroup group;
    group.Add(&a);
    group.Add(&b);
    a.click();
    EXPECT_EQ(group.Down(), &a);
    b.click();
    EXPECT_EQ(group.Down(), &b);
    EXPECT_FALSE(a.isChecked());
    b.click();
    EXPECT_EQ(group.Down(), nullptr) << "a click on the down button releases it";

    TLineStyleCombo styles;
    EXPECT_EQ(styles.count(), 6);
    styles.SetStyle(4);
    EXPECT_EQ(styles.Style(), 4);
    styles.SetStyle(9);
    EXPECT_EQ(styles.Style(), -1);
    TColorCombo colors;
    colors.SetColor(0x800080);
    EXPECT_EQ(colors.Color(), 0x800080);
    const int before = colors.count();
    colors.SetColor(0x123456);
    colors.SetColor(0x123456);
    EXPECT_EQ(colors.count(), before + 1);
    EXPECT_EQ(colors.Color(), 0x123456);
}

// A figure is drawn from glyphs placed by their advances; every text, fitting
// or not, must come out pixel for pixel as drawText draws it, at both
// weights, in any colour and under a moved painter.
TEST(HostWidgets, CellTextDrawsWhatDrawTextDraws)
{
    struct Case {
        const char* text;
        int width, height;
        bool quick;
    } cases[] = {
        {"88,000", 80, 18, true},       {"*90,300", 80, 18, true},   {"+1,500", 61, 18, true},
        {"-2.16%", 50, 18, true},       {"[10:30:55]", 80, 18, true}, {"120.00%", 51, 17, true},
        {"0", 60, 16, true},            {"1,234,567,890", 90, 18, true},
        {"35,163백만", 80, 18, true},   // a figure and a word
        {"6,250백만", 50, 18, true},    {"장마감", 57, 18, true},   {"기관(당일)", 80, 18, true},
        {"대비%", 57, 18, false},       // a figure's character inside the word
        {"1 234", 60, 18, false},       {"", 60, 18, false},
        {"123,456,789,012", 50, 18, true},   // wider than its cell: cut at its edges
        {"[10:30:55]", 57, 18, true},        {"1,234", 60, 9, false},   // taller than its cell
    };
    const QColor ground(240, 240, 240);
    const QColor pens[] = {QColor(0, 0, 0), QColor(255, 0, 0), QColor(255, 255, 255)};
    const QPointF moves[] = {{0, 0}, {7, 3}, {0.5, 0.25}, {-20, 0}};
    for (const bool bold : {false, true}) {
        QFont font(QStringLiteral("굴림체"));
        font.setPixelSize(12);
        font.setBold(bold);
        TCellText text(font);
        for (const Case& c : cases) {
            const QRect rect(3, 5, c.width, c.height);
            // A bold Korean word may be made up from the regular face, which
            // only drawText draws: whether it is quick depends on the fonts.
            const std::string_view s = c.text;
            if (!bold || std::all_of(s.begin(), s.end(), [](char ch) { return (ch & 0x80) == 0; })) {
                EXPECT_EQ(text.Quick(rect, QString::fromUtf8(c.text)), c.quick) << c.text;
            }
            for (const QColor& pen : pens)
                for (const QPointF& move : moves) {
                    QImage plain(120, 32, QImage::Format_ARGB32_Premultiplied);
                    QImage quick(plain.size(), plain.format());
                    plain.fill(ground);
                    quick.fill(ground);
                    {
                        QPainter p(&plain);
                        p.translate(move);
                        p.setFont(font);
                        p.setPen(pen);
                        p.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, QString::fromUtf8(c.text));
                    }
                    {
                        QPainter p(&quick);
                        p.translate(move);
                        p.setPen(pen);
                        text.Draw(p, rect, QString::fromUtf8(c.text));
                    }
                    EXPECT_TRUE(plain == quick) << c.text << (bold ? " bold" : "") << " pen " << pen.name().toStdString()
                                                << " moved " << move.x() << "," << move.y();
                }
        }
    }
}
