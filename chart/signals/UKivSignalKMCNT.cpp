/*
 * Computes a 12/26-bar exponential MACD of the close and its 9-bar signal on each bar, and marks
 * their crosses. Depending on Mode(), it also draws eight lines around the previous bar's
 * projected range and colours the light area. The averages move into the FPre* fields only when
 * FIsAdd marks a new bar, so re-running a bar recomputes from the same base. Reset must find the
 * plot handles before Execute uses them.
 */
#include "UKivSignalKMCNT.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace {

// One exponential step over n bars for bar Index; the first bars seed the
// average with their value.
double Ema(int n, double Value, double Previous, int Index)
{
    // Bars 0 and 1 take the value itself. With n = 9, alpha is 0.2, so a value of 10 after a
    // previous 5 gives 2 + 4 = 6.
    if (Index <= 1) return Value;
    const double alpha = 2.0 / (n + 1);
    return Value * alpha + (1 - alpha) * Previous;
}

}  // namespace

namespace kivclass {
extern const TFunctionClassInfo TKMCNTSignal = MakeFunctionClass<::TKMCNTSignal>("TKMCNTSignal");
}  // namespace kivclass

void TKMCNTSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "안정형", "절대수익추구", ctSignal, csCandle, true);
    Item.AddMode("1", "CNT 1번 신호");
    Item.AddMode("2", "CNT 2번 신호");
    Item.AddMode("3", "CNT 3번 신호");
}

void TKMCNTSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("CNT", "LINE", 1), {ltStrategy, ltMode});
    Legend(Item.Plots.AddPlot("신호등", "AREA"), {})->PlotVars.AddVar("TRANSPARENT", N(80));
    Legend(Item.AddPlot("CNTSB", "SELLBUY", 1), {});
    Legend(Item.AddPlot("CNT1", "LINE", 1), {})->PlotVars.AddVar("COLOR", V(13158655));
    Legend(Item.AddPlot("CNT2", "LINE", 1), {})->PlotVars.AddVar("COLOR", V(13158655));
    Legend(Item.AddPlot("CNT3", "LINE", 1), {})->PlotVars.AddVar("COLOR", V(13158655));
    Legend(Item.AddPlot("CNT4", "LINE", 1), {})->PlotVars.AddVar("COLOR", V(13158655));
    Legend(Item.AddPlot("CNT6", "LINE", 1), {})->PlotVars.AddVar("COLOR", V(16763080));
    Legend(Item.AddPlot("CNT7", "LINE", 1), {})->PlotVars.AddVar("COLOR", V(16763080));
    Legend(Item.AddPlot("CNT8", "LINE", 1), {})->PlotVars.AddVar("COLOR", V(16763080));
    Legend(Item.AddPlot("CNT9", "LINE", 1), {})->PlotVars.AddVar("COLOR", V(16763080));
}

void TKMCNTSignal::Reset()
{
    // The handles are found by the names RegSetup registered, so these lists must match them.
    static const char* const above[4] = {"CNT1", "CNT2", "CNT3", "CNT4"};
    static const char* const below[4] = {"CNT6", "CNT7", "CNT8", "CNT9"};
    for (int k = 0; k < 4; ++k) {
        FAbove[k] = FindPlot(above[k]);
        FBelow[k] = FindPlot(below[k]);
    }
    FLight = FindPlot("신호등");
    FLongV = FShortV = FPreLongV = FPreShortV = 0;
    FMACD = FSig = FPreMACD = FPreSig = 0;
    FSignal = FOldSignal = 0;
    TInterFunction::Reset();
}

void TKMCNTSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    // Projection reads the bar before, so the first bar is an error.
    if (!FQuoteValue || Index <= 0) {
        FError = true;
        return;
    }
    // FOldSignal keeps the last nonzero cross, so the light holds its colour on bars without a
    // cross.
    if (FIsAdd) {
        FPreLongV = FLongV, FPreShortV = FShortV, FPreSig = FSig, FPreMACD = FMACD;
        if (FSignal != 0) FOldSignal = FSignal;
    }
    const int mode = Mode();
    if (mode == 1 || mode == 2) {
        double ph = 0, pl = 0;
        Projection(ph, pl);
        const double r = ph - pl;
        for (int k = 0; k < 4; ++k) {
            // With r = 8, the lines sit 10, 14, 18 and 22 above pl and the same distances below
            // it.
            const double step = r * (5 + 2 * k) / 4;
            Plot(pl + step, FAbove[k], -1);
            Plot(pl - step, FBelow[k], -1);
        }
    }
    const double v = C();
    FLongV = Ema(26, v, FPreLongV, FIndex);
    FShortV = Ema(12, v, FPreShortV, FIndex);
    FMACD = FShortV - FLongV;
    FSig = Ema(9, FMACD, FPreSig, FIndex);

    // Golden needs the MACD under the signal on the bar before and above it now. Dead is checked
    // only when golden fails, so FSignal is 2, 1 or 0.
    const bool golden = FPreMACD < FPreSig && FSig < FMACD;
    const bool dead = !golden && FPreMACD > FPreSig && FSig > FMACD;
    FSignal = golden ? 2 : dead ? 1 : 0;
    SubSignal("CNTBS", 0, "", "", golden, dead);

    if (mode == 2) {
        // The light is drawn at the bar's high and stays yellow only until the first cross.
        const int k = FSignal != 0 ? FSignal : FOldSignal;
        const TColor color = k == 2 ? clSignalRed : k == 1 ? clSignalBlue : clSignalYellow;
        PlotEx(FH->GetValue(FIndex), FLight, color);
    }
}

void TKMCNTSignal::Projection(double& High, double& Low)
{
    const int p = FIndex - 1;
    const double o = FO->GetValue(p), h = FH->GetValue(p), l = FL->GetValue(p), c = FC->GetValue(p);
    // A bullish bar adds its high again, a bearish bar its low, a flat bar its close. Example:
    // o=10, h=12, l=9, c=11 gives x=44, High=13, Low=10.
    const double x = h + l + c + (c > o ? h : c < o ? l : c);
    High = x / 2 - l;
    Low = x / 2 - h;
}
