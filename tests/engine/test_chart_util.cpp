// Common routines of the chart library: texts, keys, dates and times, price
// texts, the fixed field, the file search and the trace hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "UKivChartPen.h"
#include "UKivChartUtil.h"
#include "test_env.h"

namespace {

// Records trace lines instead of sending them.
class RecordingSender : public ILogViewerSender {
public:
    // Copies each line, so the view passed in need not outlive the call.
    void Send(std::string_view Cp949Text) override { lines.emplace_back(Cp949Text); }
    std::vector<std::string> lines;
};

// Installs the recorder for its own lifetime and restores whatever sender was installed before, so
// no test leaves its recorder behind.
class InstalledSender {
public:
    InstalledSender() { previous_ = SetLogViewerSender(&sender); }
    ~InstalledSender() { SetLogViewerSender(previous_); }
    RecordingSender sender;

private:
    ILogViewerSender* previous_;
};

// A fixed "now" for the readers' fallbacks.
class FixedClock {
public:
    // The destructor installs nullptr, not the clock that was in place before, so these clocks do
    // not nest.
    FixedClock()
    {
        clock_.setLocal(now);
        platform::setClock(&clock_);
    }
    ~FixedClock() { platform::setClock(nullptr); }
    const platform::DateTime now{2026, 3, 14, 15, 9, 26, 535};

private:
    platform::FakeClock clock_;
};

// Type 7 is not a known type and still reads as "CHART". In the period table the step shows only
// for periods 5 and 6; period 0 with step 9 still gives the one-tick text, and periods 8 and -1
// give empty text.
TEST(ChartUtil, TypePeriodAndStyleTexts)
{
    EXPECT_EQ(ChartTypeToStr(ctSignal), "SIGNAL");
    EXPECT_EQ(ChartTypeToStr(ctChart), "CHART");
    EXPECT_EQ(ChartTypeToStr(static_cast<TChartType>(7)), "CHART");

    const struct {
        int period, step;
        const char* text;
    } periods[] = {{0, 9, "1틱"}, {1, 30, "일"}, {2, 0, "주"},   {3, 0, "월"},  {4, 0, "년"},
                   {5, 30, "30분"}, {5, 1, "1분"}, {6, 120, "120틱"}, {7, 0, "분기"}, {8, 0, ""}, {-1, 0, ""}};
    for (const auto& c : periods)
        EXPECT_EQ(PeriodToStr(c.period, c.step), c.text) << c.period << "," << c.step;

    // Style names match regardless of case, as "volume", "Candle" and "udarea" show. Unknown and
    // empty names give 0, the code of LINE.
    const struct {
        const char* name;
        int code;
    } styles[] = {{"LINE", 0}, {"volume", 1}, {"Candle", 2}, {"AREA", 3}, {"UPDOWN", 4},
                  {"udarea", 5}, {"POINT", 6}, {"BOX", 0},    {"", 0}};
    for (const auto& c : styles)
        EXPECT_EQ(SeriesStyleToCode(c.name), c.code) << c.name;
    const char* names[] = {"LINE", "VOLUME", "CANDLE", "AREA", "UPDOWN", "UDAREA", "POINT"};
    for (int code = 0; code < 7; ++code)
        EXPECT_EQ(SeriesCodeToStyle(code), names[code]);
    // Codes outside 0..6 fall back to LINE.
    EXPECT_EQ(SeriesCodeToStyle(7), "LINE");
    EXPECT_EQ(SeriesCodeToStyle(-1), "LINE");

    // Code 5 is the invisible pen, code 6 and negative codes are solid.
    const Qt::PenStyle pens[] = {Qt::SolidLine,   Qt::DotLine,        Qt::DashLine, Qt::DashDotLine,
                                 Qt::DashDotDotLine, Qt::NoPen,       Qt::SolidLine};
    for (int code = 0; code < 7; ++code)
        EXPECT_EQ(LineStyleToPenStyle(code), pens[code]) << code;
    EXPECT_EQ(LineStyleToPenStyle(-3), Qt::SolidLine);
    const kit::PenStyle kitPens[] = {kit::PenStyle::Solid,      kit::PenStyle::Dot,   kit::PenStyle::Dash,
                                     kit::PenStyle::DashDot,    kit::PenStyle::DashDotDot,
                                     kit::PenStyle::Clear,      kit::PenStyle::Solid};
    for (int code = 0; code < 7; ++code)
        EXPECT_EQ(LineStyleToKitPen(code), kitPens[code]) << code;
    EXPECT_EQ(LineStyleToKitPen(-3), kit::PenStyle::Solid);
    // A custom dash pattern has no kit counterpart and comes back solid.
    EXPECT_EQ(QtPenToKitPen(Qt::CustomDashLine), kit::PenStyle::Solid);
}

TEST(ChartUtil, DateTimeAndNumberTexts)
{
    // Neither formatter checks its input. The date takes characters 0-3, 4-5 and 6-7 around
    // slashes; the time takes 0-1, 2-3 and 4-5 around colons. Short or empty input keeps both
    // separators.
    const struct {
        const char* in;
        const char* date;
        const char* time;
    } cases[] = {{"20110802", "2011/08/02", "20:11:08"},
                 {"09300012", "0930/00/12", "09:30:00"},
                 {"2011", "2011//", "20:11:"},
                 {"", "//", "::"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDateText(c.in), c.date) << c.in;
        EXPECT_EQ(FormatTimeText(c.in), c.time) << c.in;
    }

    // Thousands are grouped with commas and the fraction is rounded to the given digits. -0.0001
    // at 3 digits prints as "0.000" without a minus sign. Both variants must agree on every case.
    const struct {
        int digits;
        double value;
        const char* text;
    } numbers[] = {{0, 1234567.5, "1,234,568"}, {2, 1234.5, "1,234.50"}, {2, -1234.567, "-1,234.57"},
                   {0, 0.0, "0"},             {3, -0.0001, "0.000"},    {0, 999.0, "999"}};
    for (const auto& c : numbers) {
        EXPECT_EQ(FormatNumberText(c.digits, c.value), c.text) << c.value;
        EXPECT_EQ(FormatNumberTextA(c.digits, c.value), c.text) << c.value;
    }
    EXPECT_EQ(FormatNumberTextA(2, std::numeric_limits<double>::quiet_NaN()), "");
}

// Only exact ties go to the even neighbour, so 2.5 gives 2 and 1.5 gives 2, while 2.4999 is not a
// tie and gives 2.
TEST(ChartUtil, RoundingIsHalfToEven)
{
    const struct {
        double in;
        long long out;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-2.5, -2}, {93015.5, 93016}, {2.4999, 2}, {-0.5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
}

TEST(ChartUtil, DateReaderFallsBackToNow)
{
    FixedClock clock;
    EXPECT_EQ(DateStrToDate("20110802"), (platform::DateTime{2011, 8, 2}));
    // Spaces and the colon are dropped before reading, so this reads as the same date as the plain
    // form.
    EXPECT_EQ(DateStrToDate(" 2011:0802 "), (platform::DateTime{2011, 8, 2}));
    // Each of these is rejected and yields the clock's now: wrong length, an all-zero date, month
    // 13, day 30 of February, a letter, empty input, and a sign.
    for (const char* bad : {"2011080", "201108021", "00000000", "20111302", "20110230", "2011080a", "", "-2011080"})
        EXPECT_EQ(DateStrToDate(bad), clock.now) << bad;

    // Days are numbered 1 for Sunday to 7 for Saturday.
    EXPECT_EQ(DateStrDayOfWeek("20110802"), 3); // a Tuesday
    EXPECT_EQ(DateStrDayOfWeek("20240107"), 1); // a Sunday
    EXPECT_EQ(DateStrDayOfWeek("20240113"), 7); // a Saturday
    // Week numbers follow ISO 8601: late-December and early-January days can belong to the
    // neighbouring year's week 52 or week 1, and some years reach week 53.
    const struct {
        const char* date;
        int week;
    } weeks[] = {{"20101231", 52}, {"20110102", 52}, {"20110103", 1}, {"20081229", 1}, {"20201231", 53},
                 {"20110802", 31}};
    for (const auto& c : weeks)
        EXPECT_EQ(DateStrWeekOfYear(c.date), c.week) << c.date;
    // An unreadable date is the week of now (14 March 2026: week 11).
    EXPECT_EQ(DateStrWeekOfYear("bad"), 11);
}

// Six digits give hours, minutes and seconds; with eight digits the last two become the
// millisecond field, so "12" is 12 ms. Hour 24 and minute or second 60 are rejected, and unlike
// the date reader a leading space is rejected too.
TEST(ChartUtil, TimeReaderFallsBackToNow)
{
    FixedClock clock;
    EXPECT_EQ(TimeStrToTime("093000"), (platform::DateTime{0, 0, 0, 9, 30, 0, 0}));
    EXPECT_EQ(TimeStrToTime("09300012"), (platform::DateTime{0, 0, 0, 9, 30, 0, 12}));
    EXPECT_EQ(TimeStrToTime("235959"), (platform::DateTime{0, 0, 0, 23, 59, 59, 0}));
    for (const char* bad : {"0930", "0930001", "093000123", "246000", "096000", "093060", " 93000", "09300a"})
        EXPECT_EQ(TimeStrToTime(bad), clock.now) << bad;
}

// With a denominator and fraction digits, the fraction is counted in units of 1/denominator and
// zero-padded. For example, 0.5 x 32 = 16 gives "101'16", and 0.0625 x 16 = 1 gives "'001". The
// decimal digits then apply to that count, so 0.515625 x 32 = 16.5. Otherwise the value is a plain
// number with two trailing blanks and no thousands separators; 2.5 rounds to 3 here, not
// half-even.
TEST(ChartUtil, PriceTexts)
{
    const struct {
        int digits, denominator, fracDigits;
        double value;
        const char* text;
    } cases[] = {
        {0, 32, 2, 101.5, "101'16"},
        {0, 32, 2, -3.25, "-3'08"},
        {0, 32, 2, 12345.5, "12,345'16"},
        {0, 8, 1, 7.125, "7'1"},
        {0, 16, 3, 0.0625, "0'001"},
        {1, 32, 2, 101.515625, "101'16.5"}, // 16.5 thirty-seconds
        {2, 32, 2, 0.0078125, "0'00.25"},
        {2, 0, 0, 1234.5, "1234.50  "},
        {0, 32, 0, 101.5, "102  "}, // no fraction digits: a plain number
        {2, 10, 2, -1.005, "-1.00  "},
        {0, 0, 0, 2.5, "3  "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PriceToText(c.digits, c.denominator, c.fracDigits, c.value), c.text) << c.value;
}

TEST(ChartUtil, KeySplittersAndBuilders)
{
    std::vector<std::string> list{"keep"};
    // Parts are appended to what the list already holds, and the count returned includes those
    // entries: "keep" plus "A" and "" makes 3. Empty parts are kept, and empty text yields one
    // empty part.
    EXPECT_EQ(SplitToList('.', "A.", list), 3);
    EXPECT_EQ(list, (std::vector<std::string>{"keep", "A", ""}));
    list.clear();
    EXPECT_EQ(SplitToList('.', "", list), 1);
    EXPECT_EQ(list, std::vector<std::string>{""});
    list.clear();
    SplitToList('|', "a||b", list);
    EXPECT_EQ(list, (std::vector<std::string>{"a", "", "b"}));

    EXPECT_EQ(MakeValueKey("1.005930", 5, 30), "1.005930.5.30");

    std::string market = "m", code = "c";
    int period = -1, step = -1;
    // Exactly four dot-separated parts are required. A non-numeric or empty period or step reads
    // as 0, and on rejection every output keeps its old value.
    ASSERT_TRUE(SplitSeriesKey("1.005930.5.1", market, code, period, step));
    EXPECT_EQ(market, "1");
    EXPECT_EQ(code, "005930");
    EXPECT_EQ(period, 5);
    EXPECT_EQ(step, 1);
    ASSERT_TRUE(SplitSeriesKey("4.101S3000.x.", market, code, period, step));
    EXPECT_EQ(code, "101S3000");
    EXPECT_EQ(period, 0);
    EXPECT_EQ(step, 0);
    ASSERT_TRUE(SplitSeriesKey("1...", market, code, period, step)); // four parts, three empty
    EXPECT_EQ(market, "1");
    EXPECT_EQ(code, "");
    for (const char* bad : {"1.005930.5", "1.005930.5.1.C", ""}) {
        std::string m = "m", c = "c";
        int p = -1, s = -1;
        EXPECT_FALSE(SplitSeriesKey(bad, m, c, p, s)) << bad;
        EXPECT_EQ(m, "m");
        EXPECT_EQ(c, "c");
        EXPECT_EQ(p, -1);
        EXPECT_EQ(s, -1);
    }

    std::string seriesKey = "s", field = "f";
    // Exactly five parts are required. The first four are rejoined as the series key, and on
    // failure both outputs stay untouched.
    ASSERT_TRUE(SplitFieldKey("1.005930.1.0.DFV", seriesKey, field));
    EXPECT_EQ(seriesKey, "1.005930.1.0");
    EXPECT_EQ(field, "DFV");
    seriesKey = "s";
    field = "f";
    EXPECT_FALSE(SplitFieldKey("1.005930.1.0", seriesKey, field));
    EXPECT_FALSE(SplitFieldKey("1.005930.1.0.DFV.X", seriesKey, field));
    EXPECT_EQ(seriesKey, "s");
    EXPECT_EQ(field, "f");

    // At least four parts are required; anything after the fourth is ignored.
    for (const char* key : {"1.005930.6.30", "1.005930.6.30.TFV", "1.005930.6.30.TFV.X"}) {
        seriesKey.clear();
        period = step = -1;
        ASSERT_TRUE(SplitValueKey(key, seriesKey, period, step)) << key;
        EXPECT_EQ(seriesKey, "1.005930.6.30");
        EXPECT_EQ(period, 6);
        EXPECT_EQ(step, 30);
    }
    seriesKey = "s";
    EXPECT_FALSE(SplitValueKey("1.005930.6", seriesKey, period, step));
    EXPECT_EQ(seriesKey, "s");
}

// The field is filled with blanks and cut only between whole characters of the converted text. A
// two-byte syllable that does not fit in the last byte is replaced by a blank.
TEST(ChartUtil, FixedFieldIsCutOnWholeCharactersAndBlankFilled)
{
    const struct {
        const char* text;
        std::size_t width;
        std::string bytes;
    } cases[] = {
        {"AB", 5, "AB   "},
        {"ABCDEFG", 5, "ABCDE"},
        {"가나다", 5, "\xB0\xA1\xB3\xAA "}, // two whole syllables and a blank
        {"가나다", 6, "\xB0\xA1\xB3\xAA\xB4\xD9"},
        {"A가", 2, "A "},
        {"", 3, "   "},
    };
    for (const auto& c : cases) {
        // Two extra '#' bytes past the field reveal any write beyond the span.
        std::string buffer(c.width + 2, '#');
        FillFixedField(std::span<char>(buffer.data(), c.width), c.text);
        EXPECT_EQ(buffer.substr(0, c.width), c.bytes) << c.text;
        EXPECT_EQ(buffer.substr(c.width), "##") << "wrote past the field: " << c.text;
    }
}

TEST(ChartUtil, TraceGoesToTheInstalledSenderAsCp949)
{
    // With no sender installed the call must simply return.
    SendToLogViewer("nobody listens"); // no sender: nothing happens
    InstalledSender installed;
    SendToLogViewer("시세 OK");
    // The A variant passes its bytes through unchanged, while the plain variant converts its text
    // to CP949.
    SendToLogViewerA("\xBD\xC3raw");
    ASSERT_EQ(installed.sender.lines.size(), 2u);
    EXPECT_EQ(installed.sender.lines[0], "\xBD\xC3\xBC\xBC OK");
    EXPECT_EQ(installed.sender.lines[1], "\xBD\xC3raw");
}

TEST(ChartUtil, FindFilesListsMatchesAndRecursesIntoRealFolders)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(kivtest::runtimeDir()) / "find";
    fs::create_directories(root / "sub" / "deeper");
    fs::create_directories(root / ".hidden");
    fs::create_directories(root / "other");
    for (const char* f : {"a.XMS", "b.xms", "c.dms", "sub/d.xms", "sub/deeper/e.Xms", ".hidden/f.xms", "other/g.xms"})
        std::ofstream(root / f) << "x";
    // The symlink points at a folder that is also reached directly, so any file seen through the
    // link would show up twice.
    fs::create_directory_symlink(root / "other", root / "link");

    InstalledSender installed;
    std::vector<std::string> list;
    // Matching ignores case, so a.XMS is found, and c.dms is not. The trace line joins the folder,
    // with a slash added, to the pattern and ends with "|0".
    FindFiles(root.string(), "*.xms", list, false);
    std::sort(list.begin(), list.end());
    const std::string base = root.string() + "/";
    EXPECT_EQ(list, (std::vector<std::string>{base + "a.XMS", base + "b.xms"}));
    ASSERT_EQ(installed.sender.lines.size(), 1u);
    EXPECT_EQ(installed.sender.lines[0], "FileFInd>>" + base + "*.xms|0");

    list.clear();
    // Recursion reaches sub, deeper and other, but neither .hidden nor the symlink, so g.xms
    // appears once.
    FindFiles(base, "*.xms", list, true);
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (std::vector<std::string>{base + "a.XMS", base + "b.xms", base + "other/g.xms",
                                              base + "sub/d.xms", base + "sub/deeper/e.Xms"}));

    list.clear();
    installed.sender.lines.clear();
    // A missing folder yields no files but still writes one trace line, this time ending in "|3".
    FindFiles(base + "missing", "*.*", list, true);
    EXPECT_TRUE(list.empty());
    ASSERT_EQ(installed.sender.lines.size(), 1u);
    EXPECT_EQ(installed.sender.lines[0], "FileFInd>>" + base + "missing/*.*|3");
}

} // namespace
