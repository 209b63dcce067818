/*
 * Computes the parabolic stop bar by bar from six values kept in FRun: the trend's highest high
 * and lowest low, the acceleration, the direction, this bar's stop and the stop projected for the
 * next bar. Until a first stop exists only the close's direction is tracked. After that, each bar
 * either keeps the trend and takes the projected stop, or reverses when price reaches it. Stops
 * are plotted with one colour for up trends and another for down trends.
 */
#include "UKivFuncParabolic.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TParabolicfunction = MakeFunctionClass<::TParabolicfunction>("TParabolicfunction");
}  // namespace kivclass

void TParabolicfunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "가격 지표", "ParabolicSAR", ctChart, csCandle, true);
}

void TParabolicfunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("PSAR", "POINT", 1);
}

namespace {
// The acceleration starts at 0.02, grows by 0.02 with each new extreme, and stops at 0.2.
constexpr double kStep = 0.02;
constexpr double kMaxAcce = 0.2;
}  // namespace

void TParabolicfunction::Reset()
{
    FPlotPsar = FindPlot("PSAR");
    FRun.Clear();
    TInterFunction::Reset();
}

void TParabolicfunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    FRun.Begin(FIsAdd);
    if (Index < 1) return;
    const TColumnView hc = Col(FH), lc = Col(FL), cc = Col(FC);
    const double h = hc[Index], l = lc[Index], c = cc[Index], cp = cc[Index - 1];
    double maxHigh = FRun.Prev(MaxHigh), minLow = FRun.Prev(MinLow), acce = FRun.Prev(Acce);
    double dir = FRun.Prev(trend), sar = FRun.Prev(today), next = FRun.Prev(tomorrow);
    // Bar 1 ignores stored values: its own high and low start the extremes, with no direction and
    // no stop.
    if (Index == 1) {
        maxHigh = h;
        minLow = l;
        dir = sar = next = 0;
    }
    if (sar == 0) {
        // No stop yet: the close decides the trend; its first turn places
        // the first stop at the extreme of the trend before.
        if (dir == 0) {
            if (c > cp) dir = 1;
            else if (c < cp) dir = -1;
        } else if (dir > 0 && c < cp) {
            dir = -1;
            sar = maxHigh;
            acce = kStep;
        } else if (dir < 0 && c > cp) {
            dir = 1;
            sar = minLow;
            acce = kStep;
        }
        maxHigh = std::max(maxHigh, h);
        minLow = std::min(minLow, l);
    } else if (dir < 0) {
        // In a down trend, a high reaching the projected stop reverses to up. The new stop is the
        // trend's lowest low, and the high starts the new extreme.
        if (h >= next) {
            dir = 1;
            sar = minLow;
            minLow = 0;
            maxHigh = h;
            acce = kStep;
        } else {
            sar = next;
            maxHigh = 0;
            if (l < minLow) {
                minLow = l;
                acce = std::min(acce + kStep, kMaxAcce);
            }
        }
    } else {
        // In an up trend, a low above the projected stop keeps the trend. Otherwise the trend
        // reverses to down at the trend's highest high.
        if (l > next) {
            sar = next;
            minLow = 0;
            if (h > maxHigh) {
                maxHigh = h;
                acce = std::min(acce + kStep, kMaxAcce);
            }
        } else {
            dir = -1;
            sar = maxHigh;
            maxHigh = 0;
            minLow = l;
            acce = kStep;
        }
    }
    // Within a trend the other extreme is 0; on the bar of the first stop
    // both are set and the high is taken.
    const double ep = minLow > maxHigh ? minLow : maxHigh;
    // Example: stop 100, extreme 110 and acceleration 0.04 give a next stop of 100 + 10 * 0.04 =
    // 100.4.
    next = sar + (ep - sar) * acce;
    FRun.Set(MaxHigh, maxHigh);
    FRun.Set(MinLow, minLow);
    FRun.Set(Acce, acce);
    FRun.Set(trend, dir);
    FRun.Set(today, sar);
    FRun.Set(tomorrow, next);
    // Bars before the first stop leave the plot empty.
    if (sar != 0) PlotEx(sar, FPlotPsar, dir > 0 ? 0x0000FF : 0xFF0000);
}
