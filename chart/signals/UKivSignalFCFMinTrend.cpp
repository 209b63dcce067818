/*
 * Registers "해선분봉추세" with two modes and computes its marks on 30-minute charts (period 5, step
 * 30). Execute flags a missing quote, any other chart and the first 230 bars. When FIsAdd is set,
 * it commits the previous bar's position, candle state and light colour, then gives the trend
 * mark. In the second mode (Mode() == 1) it adds "해선분봉추가".
 */
#include "UKivSignalFCFMinTrend.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace signalrule;

namespace kivclass {
extern const TFunctionClassInfo TFCFMinTrendSignal = MakeFunctionClass<::TFCFMinTrendSignal>("TFCFMinTrendSignal");
}  // namespace kivclass

void TFCFMinTrendSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "해선분봉추세", ctSignal, csCandle, true);
    Item.AddMode("1", "해선분봉추세 1번 신호");
    Item.AddMode("2", "해선분봉추세 2번 신호");
}

void TFCFMinTrendSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("해선분봉추세", "SELLBUY", 1), {ltStrategy, ltMode});
}

bool TFCFMinTrendSignal::CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal)
{
    return (Value != nullptr && iPeriod == 5 && iStep == 30) || RefuseChart(Refusal, "30분봉에서만 사용 가능합니다.");
}

void TFCFMinTrendSignal::Reset()
{
    FBC5 = FOldBC5 = FSignal1 = FSignal1_1 = 0;
    // Both colours start yellow, so a first red or blue light counts as a change.
    FSignalColor = FOldSignalColor = clSignalYellow;
    TInterFunction::Reset();
}

void TFCFMinTrendSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    // The 230-bar average needs 230 bars, so indexes up to 229 are errors.
    if (!FQuoteValue || FQuoteValue->Period() != 5 || FQuoteValue->Step() != 30 || Index <= 229) {
        FError = true;
        return;
    }
    if (FIsAdd) {
        CommitPair(FSignal1, FSignal1_1);
        CommitCandle(FBC5, FOldBC5);
        FOldSignalColor = FSignalColor;
    }
    const double c = C();
    const double ma5 = Ma(FC, 5), ma60 = Ma(FC, 60), ma230 = Ma(FC, 230);
    // The candle state against the 5-bar average is judged with the committed state FBC5.
    FOldBC5 = CandleState(O(), c, ma5, FBC5);
    const std::string label = CloseLabel(0);
    // The result of SubSignal is kept as the pending position.
    FSignal1_1 = SubSignal("해선분봉추세", 0, label, label, ma60 > ma230 && FOldBC5 == 2, ma60 < ma230 && FOldBC5 == 1);
    if (Mode() != 1) return;
    FSignalColor = LightColor(Trend(FC, FIndex, c));
    // A colour change counts only on bars that gave no new trend mark.
    const bool changed = FSignalColor != FOldSignalColor && FSignal1_1 == 0;
    // The added mark follows the committed position: a red light while long, a blue one while
    // short.
    SubSignal("해선분봉추가", 1, "", "", changed && FSignalColor == clSignalRed && FSignal1 == 1,
              changed && FSignalColor == clSignalBlue && FSignal1 == -1);
}
