/*
 * Only period 1 charts of market "4", or of market "2" with code "001" or "051", are computed;
 * every other chart flags an error. Each expiry bar sets a band from its close through Band, and
 * later bars plot that band until the next expiry replaces it. FOldState keeps what the bars
 * before left behind, so running the same bar again starts from that state and not from its own
 * earlier result.
 */
#include "UKivFuncForeCastMon.h"

#include <cmath>

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TForeCastMonFunction =
    MakeFunctionClass<::TForeCastMonFunction>("TForeCastMonFunction");
}  // namespace kivclass

void TForeCastMonFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "Option Band", ctChart, csCandle, true);
    Item.SingleLegend = true;
}

void TForeCastMonFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    {
        TSetupChartPlot* plot = Legend(Item.AddPlot("상한", "LINEEX", 1), {ltStrategy, ltMode});
        plot->PlotVars.AddVar("COLOR", V(0x0000FF));
        plot->PlotVars.AddVar("LINEWIDTH", N(3));
    }
    {
        TSetupChartPlot* plot = Item.AddPlot("하한", "LINEEX", 1);
        plot->PlotVars.AddVar("COLOR", V(0xFF0000));
        plot->PlotVars.AddVar("LINEWIDTH", N(3));
    }
    Item.AddVar("구간", N(5));
}

void TForeCastMonFunction::Reset()
{
    FPlotUp = FindPlot("상한");
    FPlotDown = FindPlot("하한");
    // Expiry dates and a clear band from the first pass on.
    FUseExpDate = true;
    FState = FOldState = TState{};
    FPercent = GetVarToInt("구간", 5);
    // The band's levels stand in boxes of its colours.
    TPlotOptions up, down;
    up.Marks = TPlotMarks{true, clWhite, clSignalRed, false};
    down.Marks = TPlotMarks{true, clWhite, clSignalBlue, false};
    SetPlotOptions(FPlotUp, up);
    SetPlotOptions(FPlotDown, down);
    TInterFunction::Reset();
}

void TForeCastMonFunction::Band(double C, int N, double& Up, double& Down)
{
    const double grid = 2.5;
    const double up = (C + C * 0.01 * N) / grid, down = (C - C * 0.01 * N) / grid;
    // Values within a billionth of a grid point count as on it.
    const double upNearest = std::round(up);
    // With C 300 and N 5 the quotient is 315 / 2.5 = 126, so the line stays at 315. With C 301 it
    // is 126.42, which is raised to 127 and gives 317.5. The tolerance stops a quotient such as
    // 126.0000000001 from rising to 127.
    Up = (std::fabs(up - upNearest) <= 1e-9 * std::fabs(up) ? upNearest : std::ceil(up)) * grid;
    const double downNearest = std::round(down);
    Down = (std::fabs(down - downNearest) <= 1e-9 * std::fabs(down) ? downNearest : std::trunc(down)) * grid;
}

void TForeCastMonFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    const TQuoteGroup* group = FQuoteValue ? FQuoteValue->Group() : nullptr;
    const bool market = group && (group->Market() == "4" ||
                                  (group->Market() == "2" && (group->Code() == "001" || group->Code() == "051")));
    if (Index <= 0 || !FQuoteValue || Period() != 1 || !market) {
        FError = true;
        return;
    }
    if (FIsAdd) FOldState = FState;
    FState = FOldState;
    const double c = FC->GetValue(Index);
    // Before the first expiry no band exists and nothing is plotted.
    if (FState.Check) {
        if (c > FState.Up)
            PlotEx(FState.Up, FPlotUp, clSignalYellow);
        else
            Plot(FState.Up, FPlotUp, Index);
        if (c < FState.Down)
            PlotEx(FState.Down, FPlotDown, clSignalYellow);
        else
            Plot(FState.Down, FPlotDown, Index);
    }
    // This check runs after plotting. The expiry bar therefore still shows the old band, and the
    // new band first appears on the next bar.
    if (DateAt(Index) == FQuoteValue->ExpDate()) {
        FState.Check = true;
        Band(c, FPercent, FState.Up, FState.Down);
    }
}
