/*
 * Registers and runs the 장단기수급 indicator for daily charts only. CheckStrategy and Execute both
 * require period 1. Reset finds the two plots, asks for month data with FUseMon and resets the
 * colours. On each bar, Execute colours the 단기 strip (10..19 up, 1..10 down) from the sum of the
 * DFV and DIV columns at that bar. It colours the 장기 strip (-19..-1) from the last monthly open
 * and close.
 */
#include "UKivFuncDualSupply.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TDualSupplyFunction =
    MakeFunctionClass<::TDualSupplyFunction>("TDualSupplyFunction");
}  // namespace kivclass

void TDualSupplyFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "장단기수급", ctChart, csChart, true);
}

void TDualSupplyFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("장기", "CANDLE", 1), {ltStrategy});
    Legend(Item.AddPlot("단기", "CANDLE", 1), {});
    Item.AddBase("기준1", 10.0, 0, 1, 0, false);
    Item.AddBase("기준2", -10.0, 0, 1, 0, false);
}

bool TDualSupplyFunction::CheckStrategy(TQuoteValue* Value, int iPeriod, int, std::string& Refusal)
{
    if (iPeriod == 1 && Value != nullptr) return true;
    return RefuseChart(Refusal, "일봉에서만 사용 가능합니다.");
}

void TDualSupplyFunction::Initialize()
{
    FFixedMaxMin = true;
    FMinValue = -20;
    FMaxValue = 20;
    TInterFunction::Initialize();
}

void TDualSupplyFunction::Reset()
{
    FPlotShort = FindPlot("단기");
    FPlotLong = FindPlot("장기");
    // This is set before TInterFunction::Reset so the base reset sees the month request. Execute
    // reads FMonO and FMonC.
    FUseMon = true;
    FColor1 = FOldColor1 = FColor2 = FOldColor2 = clSignalYellow;
    TInterFunction::Reset();
}

void TDualSupplyFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (!FQuoteValue || Period() != 1) {
        FError = true;
        return;
    }
    const int i = Index;
    // Old colours move only on a new bar, so a repeat of the same bar starts from the same values.
    if (FIsAdd) {
        FOldColor1 = FColor1;
        FOldColor2 = FColor2;
    }
    // Short term: the foreign and institutional net buying of the day (a
    // column that holds no row counts as missing).
    const TValueListPtr foreign = GetList("DFV"), institution = GetList("DIV");
    // FColor1 is cleared on every bar, so a missing or empty column draws a flat line at 10 rather
    // than carrying the last colour.
    FColor1 = 0;
    if (foreign && institution && foreign->Count() > 0 && institution->Count() > 0) {
        const double x = GetValue(foreign, i) + GetValue(institution, i);
        // For example, foreign -300 and institution +500 sum to +200, which is red and drawn from
        // 10 to 19. A zero sum stays 0 and is drawn flat.
        FColor1 = x > 0 ? clSignalRed : (x < 0 ? clSignalBlue : 0);
    }
    if (FColor1 == clSignalRed)
        PlotCandle(10, 19, 10, 19, FPlotShort, i);
    else if (FColor1 == clSignalBlue)
        PlotCandle(10, 10, 1, 1, FPlotShort, i);
    else
        PlotCandle(10, 10, 10, 10, FPlotShort, i);

    // Long term: the month's candle so far.
    if (FMonC && FMonC->Count() > 0) {
        // This uses the last entry of the monthly columns. With no month rows, nothing is drawn on
        // the long strip and FColor2 keeps its earlier value.
        const double o = FMonO->GetValue(FMonO->Count() - 1), c = FMonC->GetValue(FMonC->Count() - 1);
        if (c > o) {
            FColor2 = clSignalRed;
            PlotCandle(-10, -1, -10, -1, FPlotLong, i);
        } else if (c < o) {
            FColor2 = clSignalBlue;
            PlotCandle(-10, -10, -19, -19, FPlotLong, i);
        } else {
            FColor2 = clSignalYellow;
            PlotCandle(-10, -10, -10, -10, FPlotLong, i);
        }
    }
}
