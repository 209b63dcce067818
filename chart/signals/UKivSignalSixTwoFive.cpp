/*
 * Runs "육이오" and its variants once at least 60 bars exist. Each bar commits the previous bar's
 * pending states and tests the 5-bar average's direction within the alignment of the averages for
 * the first sub-signal. Except for "온리1", it then tests the "625" cross. The futures variant adds
 * the 60-bar trend events and, on minute charts, the light changes in Min30.
 */
#include "UKivSignalSixTwoFive.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace signalrule;

namespace kivclass {
extern const TFunctionClassInfo TSixTwoFiveSignal = MakeFunctionClass<::TSixTwoFiveSignal>("TSixTwoFiveSignal");
}  // namespace kivclass

void TSixTwoFiveSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "육이오", ctSignal, csCandle, true);
}

void TSixTwoFiveSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("육이오", "SELLBUY", 1), {ltStrategy, ltMode});
}

void TSixTwoFiveSignal::Reset()
{
    const int period = Period();
    FUseMin = period == 5 || period == 6;
    FSignal1 = FSignal1_1 = FSignal2 = FSignal2_1 = 0;
    FTP60 = FOldTP60 = 0;
    FMin30Color = FOldMin30Color = clSignalYellow;
    TInterFunction::Reset();
}

void TSixTwoFiveSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    if (Index < 60) {
        FError = true;
        return;
    }
    const bool futures = FVariant == TVariant::Futures;
    if (FIsAdd) {
        CommitPair(FSignal1, FSignal1_1);
        CommitPair(FSignal2, FSignal2_1);
        // Here FOldTP60 is the committed event and FTP60 the pending one, which the alternation
        // below reads.
        if (futures) CommitPair(FOldTP60, FTP60);
    }
    const double c = C();
    const double ma5 = Ma(FC, 5), ma20 = Ma(FC, 20), ma60 = Ma(FC, 60);
    const int u = MaUpLowerEx(FC, FIndex, 20, 5, 1, 0, 0);

    bool up = ma5 > ma60, down = ma5 < ma60;
    if (FVariant == TVariant::OnlyOne) {
        const double ma240 = Ma(FC, 240);
        up = up && ma60 > ma240;
        down = down && ma60 < ma240;
    }
    const char* name = FVariant == TVariant::OnlyOne ? "온리1" : "육이오";
    // Each side marks only while the sub-signal is not already in that position.
    FSignal1_1 = SubSignal(name, 0, name, name, FSignal1 != 1 && up && u == 1, FSignal1 != -1 && down && u == -1);
    if (FVariant == TVariant::OnlyOne) return;

    // The futures variant also needs the close beyond the 5-bar average.
    FSignal2_1 = SubSignal("625", 0, "625", "625", FSignal2 != 1 && ma5 > ma20 && ma60 < ma20 && (!futures || c > ma5),
                           FSignal2 != -1 && ma5 < ma20 && ma60 > ma20 && (!futures || c < ma5));
    if (!futures) return;

    // The 60-bar trend events alternate: a second falling event only after
    // a rising one.
    const int d = MaUpDown(FC, FIndex, 60);
    FTP60 = 0;
    // Example: a falling 60-bar average above the close, after a rising event (2), gives event 1,
    // which is a sell mark on "625TP".
    if (d == -1 && ma60 > c && FOldTP60 != 1)
        FTP60 = 1;
    else if (d == 1 && ma60 < c && FOldTP60 != 2)
        FTP60 = 2;
    SubSignal("625TP", 0, "625", "625", FTP60 == 2, FTP60 == 1);
    if (Period() == 5) Min30();
}

void TSixTwoFiveSignal::Min30()
{
    if (FIsAdd) FOldMin30Color = FMin30Color;
    // The light of the bar; a light that stays the same colour marks once.
    FMin30Color = LightColor(Trend(FC, FIndex, C()));
    // Reset starts both lights yellow, so the first red or blue bar marks.
    SubSignal("Min30", 1, "", "", FMin30Color == clSignalRed && FOldMin30Color != clSignalRed,
              FMin30Color == clSignalBlue && FOldMin30Color != clSignalBlue);
}
