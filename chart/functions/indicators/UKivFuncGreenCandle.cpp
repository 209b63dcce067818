/*
 * Execute sends period 1 bars to CalcDay and period 3 bars to CalcMon, and flags an error
 * otherwise. Both copy a chosen bar's candle into the plot through Mark. Initialize forces the
 * lime down colour, and Reset clears the spacing state that CalcDay carries from bar to bar.
 */
#include "UKivFuncGreenCandle.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TGreenCandleFunction =
    MakeFunctionClass<::TGreenCandleFunction>("TGreenCandleFunction");
}  // namespace kivclass

namespace {
const std::string kPlot = "녹색캔들";
constexpr TColor kLime = 0x00FF00;
}  // namespace

void TGreenCandleFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "녹색캔들", ctChart, csCandle, true);
}

void TGreenCandleFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("녹색캔들", "CANDLE", 1), {ltStrategy});
}

void TGreenCandleFunction::Initialize()
{
    // Falling candles are copied in lime, whatever the setting says; set
    // before the first run so that the first drawing has it.
    if (FSetupItem != nullptr) FSetupItem->Plots.SetPlotVar(kPlot, "COLOR_DOWN", TSetupValue(kLime));
    TInterFunction::Initialize();
}

void TGreenCandleFunction::Reset()
{
    FPlot = FindPlot(kPlot);
    FPos1 = FSignal1 = FSignal1_1 = 0;
    TInterFunction::Reset();
}

void TGreenCandleFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (FQuoteValue && Period() == 1)
        CalcDay(Index);
    else if (FQuoteValue && Period() == 3)
        CalcMon(Index);
    else
        FError = true;
}

void TGreenCandleFunction::Mark(int i)
{
    PlotCandle(FO->GetValue(i), FH->GetValue(i), FL->GetValue(i), FC->GetValue(i), FPlot, i);
}

void TGreenCandleFunction::CalcDay(int i)
{
    if (i <= 9) {
        FError = true;
        return;
    }
    // The previous bar's mark becomes the last mark only when a new bar arrives. Re-running the
    // same bar therefore does not move FPos1.
    if (FIsAdd && FSignal1_1 != 0) {
        FSignal1 = FSignal1_1;
        FPos1 = i - 1;
    }
    FSignal1_1 = 0;
    // A mark on bar 100 blocks bars 101 and 102, so bar 103 is the first that can mark again.
    if (i - FPos1 <= 2) return;
    const double ma5 = Ma(FC, i, 5);
    const double c = FC->GetValue(i), c1 = FC->GetValue(i - 1), c2 = FC->GetValue(i - 2);
    const bool lowerTop = c < ma5 && c1 < ma5 && c2 < ma5 && c2 < c1 && c < c1;
    if (MaUpLowerEx(FC, i, 20, 5, 2, 2, 0) == -1 || lowerTop) {
        FSignal1_1 = -1;
        Mark(i);
    }
}

double TGreenCandleFunction::RisingShare(int End) const
{
    int rising = 0;
    // This makes twelve comparisons, from End - 11 to End, each against the bar before; 9 rises
    // give 75 %.
    for (int k = End - 11; k <= End; ++k)
        if (FC->GetValue(k) > FC->GetValue(k - 1)) ++rising;
    return rising / 12.0 * 100;
}

void TGreenCandleFunction::CalcMon(int i)
{
    const double p = RisingShare(i);
    const double q = p > 74 ? 0 : RisingShare(i - 1);
    // The thresholds 74 and 26 mean at least 9 or at most 3 rises out of 12. The share q is only
    // needed when p is not above 74.
    if (FO->GetValue(i) > FC->GetValue(i) && (p > 74 || q > 74 || p < 26 || q < 26)) Mark(i);
}
