/*
 * Registers "선물삼색" as up/down bars. On charts of period 5, from bar 61 on and once at least 24
 * daily closes exist, it combines three things: the bar-to-bar direction of the 60-, 20- and 5-bar
 * averages, a short-term state from MaUpDown of 4 and 5 bars against the 5-bar average, and the
 * 20-bar MaUpDown of the daily closes. The first row of the colour table that holds gives a bar of
 * +100 or -100 in its colour. When no row holds, nothing is plotted.
 */
#include "UKivFuncThreeColor.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TThreeColorFunction = MakeFunctionClass<::TThreeColorFunction>("TThreeColorFunction");
}  // namespace kivclass

void TThreeColorFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "선물삼색", ctChart, csChart, true);
}

void TThreeColorFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("ThreeColor", "UPDOWN", 1), {ltStrategy})->PlotVars.AddVar("TRANSPARENT", N(10));
    if (Item.Period > 0) {
        Item.AddVar("장기", N(26));
        Item.AddVar("단기", N(12));
        Item.AddVar("시그널", N(9));
        Item.AddBase("기준", 0.0, 0, 1, 0, false);
        Item.AddBase("최대", 100.0, 0, 1, 0, false);
        Item.AddBase("최소", -100.0, 0, 1, 0, false);
    }
}

namespace {
constexpr TColor kRed = 0x0000FF;
constexpr TColor kPurple = 0x800080;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kBlack = 0x000000;
constexpr TColor kOrange = 0x00A5FF;
constexpr TColor kLightBlue = 0xF0CAA6;
constexpr int kMinutePeriod = 5;
}  // namespace

void TThreeColorFunction::Reset()
{
    FPlotThreecolor = FindPlot("ThreeColor");
    // The day trend reads the daily closes built while the bars run.
    FUseDay = true;
    TInterFunction::Reset();
}

void TThreeColorFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    // direction(60) also averages up to Index - 1, and Index > 60 keeps 60 closes available there.
    if (Period() != kMinutePeriod || Index <= 60) return;
    if (!FDayC || FDayC->Count() < 24) return;
    // Direction of each average against the bar before: +1, -1 or 0.
    auto direction = [&](int p) {
        const double now = Ma(FC, Index, p), before = Ma(FC, Index - 1, p);
        return now > before ? 1 : (now < before ? -1 : 0);
    };
    const int d60 = direction(60), d20 = direction(20), d5 = direction(5);
    // The day trend is always read at the last row of the daily closes, whichever bar is running.
    const int dayTrend = MaUpDown(FDayC, FDayC->Count() - 1, 20);
    const int up4 = MaUpDown(FC, Index, 4), up5 = MaUpDown(FC, Index, 5);
    const double c = Col(FC)[Index], ma5 = Ma(FC, 5);
    int state = 0;
    // State 2 is a rising 4- or 5-bar direction with the close above the 5-bar average, and state
    // 1 is the falling mirror. Both cannot hold at once, since the close cannot be both above and
    // below.
    if ((up4 == 1 || up5 == 1) && c > ma5) state = 2;
    else if ((up4 == -1 || up5 == -1) && c < ma5) state = 1;
    const bool allUp = d60 > 0 && d20 > 0 && d5 > 0, allDown = d60 < 0 && d20 < 0 && d5 < 0;
    TColor color;
    double value;
    // Rows are tried in order. A day trend of 0 skips the first four rows. For example, all three
    // averages rising with state 0 and a day trend of 0 matches no row, so the bar stays empty.
    if (allUp && state != 1 && dayTrend == 1) color = kRed, value = 100;
    else if (allUp && state != 1 && dayTrend == -1) color = kPurple, value = 100;
    else if (allDown && state != 2 && dayTrend == 1) color = kBlue, value = -100;
    else if (allDown && state != 2 && dayTrend == -1) color = kBlack, value = -100;
    else if (d60 > 0 && d20 > 0 && state == 2) color = kOrange, value = 100;
    else if (d60 < 0 && d20 < 0 && state == 1) color = kLightBlue, value = -100;
    else return;
    PlotEx(value, FPlotThreecolor, color);
}
