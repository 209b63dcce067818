// "DT": the daily position over the intraday trend entries of a stock
// 5-minute chart.
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalLevelTwo.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TLevelTwoSignal = MakeFunctionClass<::TLevelTwoSignal>("TLevelTwoSignal");
}  // namespace kivclass

void TLevelTwoSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "DT", ctSignal, csCandle, true);
}

void TLevelTwoSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("DT", "SELLBUY", 1), {ltStrategy, ltMode});
}

bool TLevelTwoSignal::CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal)
{
    if (Value && Value->Group() && Value->Group()->Market() == "1" && iPeriod == 5 && iStep == 5) return true;
    return RefuseChart(Refusal, "주식 5분봉에서만 사용 가능합니다.");
}

void TLevelTwoSignal::Reset()
{
    FUseDay = true;
    FDayMa5UD = FDayMa5UD_1 = FClearCheck = 0;
    TTrendSignal::Reset();
}

void TLevelTwoSignal::Commit()
{
    // A committed down turn of the daily average ends the position without a
    // mark.
    if (signalrule::CommitPair(FDayMa5UD, FDayMa5UD_1) && FDayMa5UD == -1) FSignal2 = -1;
    // A "DT" mark or an exit on the bar before: the entry and the exit
    // threshold move to its close; an exit holds back the next "DT" sell.
    if (FSignal2_1 != 0 || FClearPrice_1 >= 1) {
        if (FSignal2_1 != 0) {
            FSignal2 = FSignal2_1;
            FClearCheck = 0;
        } else {
            FClearCheck = 1;
        }
        FEnterPrice = FClearPrice = PrevClose();
    }
    signalrule::CommitPair(FSignal1, FSignal1_1);
    CommitStates();
}

void TLevelTwoSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    if (Period() != 5) {
        FError = true;
        return;
    }
    if (FIsAdd) Commit();
    const double ma20 = Ma(FC, 20), ma60 = Ma(FC, 60), ma240 = Ma(FC, 240);
    FSignal1_1 = FSignal2_1 = 0;
    TrendState30();
    TrendEntry(GuardedCandle(ma20), ma60, ma240);
    PlainCandle(ma20);

    const int days = FDayC ? FDayC->Count() : 0;
    if (days < 7) {
        FError = true;
        return;
    }
    FDayMa5UD_1 = MaUpDown(FDayC, days - 1, 5);
    const int wave = MaWaveEx(FDayC, days - 1, 5, 2);
    const bool dayUp = FDayMa5UD == 1 || FDayMa5UD_1 == 1;
    if (FSignal2 != 1 && ((FSignal1_1 == 1 && dayUp) || (FSignal1 == 1 && signalrule::TurnsUp(wave)))) {
        FSignal2_1 = 1;
        Buy("DT", 0, PriceText());
    } else if (FSignal2 == 1 && FClearCheck == 0 && FDayMa5UD_1 == -1) {
        FSignal2_1 = -1;
        Sell("DT", 4, "");
    } else {
        NotSellBuy("DT", -1);
    }
    // The exit of the long position, once it has an entry price.
    ExitMark(FEnterPrice >= 1 && FSignal2 == 1 ? 1 : 0, 0, FEnterPrice, FClearPrice, 0, FClearPrice_1);
}
