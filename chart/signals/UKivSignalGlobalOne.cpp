// "GlobalOne": the trend entries with the 60-bar candle state, the 120-bar
// crossings and the pullback turns.
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalGlobalOne.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TGlobalOneSignal = MakeFunctionClass<::TGlobalOneSignal>("TGlobalOneSignal");
}  // namespace kivclass

void TGlobalOneSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "GlobalOne", ctSignal, csCandle, true);
    Item.AddMode("1", "GlobalOne 1번 신호");
    Item.AddMode("2", "GlobalOne 2번 신호");
    Item.AddMode("3", "GlobalOne 3번 신호");
}

void TGlobalOneSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("GlobalOne", "SELLBUY", 1), {ltStrategy, ltMode});
}

bool TGlobalOneSignal::CheckStrategy(TQuoteValue*, int iPeriod, int, std::string& Refusal)
{
    // Minute (5) and tick (6) charts pass; any other period answers what RefuseChart returns with
    // the message.
    return iPeriod == 5 || iPeriod == 6 || RefuseChart(Refusal, "틱봉, 분봉에서만 사용 가능합니다.");
}

void TGlobalOneSignal::Reset()
{
    // All four candle states start again from none.
    FBC60 = FOldBC60 = FBC120 = FOldBC120 = 0;
    TTrendSignal::Reset();
}

void TGlobalOneSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    if (!IntradayBar(Index)) return;
    // The 60- and 120-bar candle states the bar before reached are committed only when a new bar
    // opens, so a repeated tick reuses the same committed ones.
    if (FIsAdd) {
        signalrule::CommitCandle(FBC60, FOldBC60);
        signalrule::CommitCandle(FBC120, FOldBC120);
    }
    CommitTrend();
    const double c = C();
    const double ma5 = Ma(FC, 5), ma20 = Ma(FC, 20), ma60 = Ma(FC, 60), ma120 = Ma(FC, 120), ma240 = Ma(FC, 240);
    // Both bar states start at 0 in each execution, so a tick recomputes them.
    FSignal1_1 = FSignal2_1 = 0;
    TrendState30();
    GuardedCandle(ma20);
    // These hold this bar's states until the next new bar commits them; CandleState compares
    // against the committed FBC120.
    FOldBC60 = PositionCandle(ma60);
    FOldBC120 = signalrule::CandleState(O(), c, ma120, FBC120);

    // The first candle of a run across the 120-bar average, beyond the
    // shorter averages too.
    const std::string label = CloseLabel(6, true);
    // GlobalOne3 needs the 120-bar candle state and the close beyond all four averages; if only
    // some averages are crossed, the bar's mark is removed.
    SubSignal("GlobalOne3", 0, label, label, FOldBC120 == 2 && c > ma5 && c > ma20 && c > ma60 && c > ma120,
              FOldBC120 == 1 && c < ma5 && c < ma20 && c < ma60 && c < ma120);

    // The 60-bar candle state (2 bullish, 1 bearish) is the extra condition on each direction of
    // the trend entry.
    TrendEntry(FOldBC20, ma60, ma240, FOldBC60 == 2, FOldBC60 == 1);
    EntryMark("GlobalOne", 0, "");

    const int mode = Mode();
    // Mode() value 2 adds GlobalOne2, which acts only in the direction of the position FSignal1.
    if (mode == 2) {
        const int z = MaUpLowerEx(FC, FIndex, 20, 5, 2, 0, 0);
        SubSignal("GlobalOne2", 1, "", "", FSignal1 == 1 && z == 1 && c > ma5, FSignal1 == -1 && z == -1 && c < ma5);
    }
    // GlobalOne4 runs in every mode.
    const int y = MaUpLowerEx(FC, FIndex, 120, 20, 2, 0, 0);
    SubSignal("GlobalOne4", 1, "P", "P", y == 1 && c > ma20, y == -1 && c < ma20);
    // Mode values 1 and 2 add the exit marks; any other value does not.
    if (mode == 1 || mode == 2) TrendExit();
}
