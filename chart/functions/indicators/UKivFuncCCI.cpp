/*
 * Computes the commodity channel index from the typical price, with an exponential signal line.
 * Execute keeps lists indexed by bar. Every call stores the typical price, and later calls add the
 * average and the absolute deviation. The CCI then averages the last FPeriod deviations.
 */
#include "UKivFuncCCI.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TCCIFunction = MakeFunctionClass<::TCCIFunction>("TCCIFunction");
}  // namespace kivclass

void TCCIFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "추세 지표", "CCI", ctChart, csChart, false);
}

void TCCIFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("CCI", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddPlot("SIGNAL", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000080));
    if (Item.Period > 0) {
        Item.AddVar("기간", N(14));
        Item.AddVar("시그널기간", N(9));
    }
    if (Item.Period > 0) {
        Item.AddBase("하단", -100.0, 0, 1, 0, false);
        Item.AddBase("상단", 100.0, 0, 1, 0, false);
    }
}

void TCCIFunction::Reset()
{
    FPlotCci = FindPlot("CCI");
    FPlotSignal = FindPlot("SIGNAL");
    FPeriod = GetVarToInt("기간", 0);
    FSignal = GetVarToInt("시그널기간", 0);
    FRun.Clear();
    dMidList.clear();
    dAvgList.clear();
    dRstList.clear();
    TInterFunction::Reset();
}

void TCCIFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    FRun.Begin(FIsAdd);
    // The lists grow to Index + 1 entries and never shrink.
    const size_t bars = static_cast<size_t>(Index) + 1;
    if (dMidList.size() < bars) {
        dMidList.resize(bars);
        dAvgList.resize(bars);
        dRstList.resize(bars);
    }
    const TColumnView c = Col(FC), h = Col(FH), l = Col(FL);
    const double tp = (c[Index] + h[Index] + l[Index]) / 3.0;
    // Stored before the period check so that the average later sees every bar's typical price.
    dMidList[Index] = tp;
    if (!PeriodsValid({FPeriod, FSignal}) || Index <= FPeriod + 2) return;
    const TColumnView mid(dMidList.data(), static_cast<int>(bars));
    const double m = routines::SumAverage(mid, Index, FPeriod);
    dAvgList[Index] = m;
    dRstList[Index] = std::fabs(tp - m);
    // With a period of 14, deviations exist from index 17, and the first CCI is computed at index
    // 31.
    if (Index <= 2 * FPeriod + 2) return;
    // The mean deviation averages each bar's own deviation from its own
    // average.
    const double md = routines::SumAverage(TColumnView(dRstList.data(), static_cast<int>(bars)), Index, FPeriod);
    if (!(md > 0)) return;
    // Example: a typical price 3 above its average with a mean deviation of 2 gives 3 / 0.03 =
    // 100.
    const double cci = (tp - m) / (0.015 * md);
    const double signal = CalcEMA(Index, FSignal, cci, FRun.Prev(PreSig));
    FRun.Set(PreSig, signal);
    Plot(cci, FPlotCci, -1);
    Plot(signal, FPlotSignal, -1);
}
