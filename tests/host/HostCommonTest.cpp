// The host's boundary rules: the series key, the 100-byte notice buffer cut
// on a whole CP949 character, the data folder, and the shared widgets.
#include <gtest/gtest.h>

#include <QToolButton>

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
