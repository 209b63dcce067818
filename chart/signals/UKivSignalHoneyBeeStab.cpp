// "안정형 꿀벌": the honey-bee cycle with a recorded close, armed by the
// monthly or daily sell confirmation and buying only when the 6-month
// average confirms.
#include <vector>

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalHoneyBeeStab.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo THoneyBeeStabSignal =
    MakeFunctionClass<::THoneyBeeStabSignal>("THoneyBeeStabSignal");
}  // namespace kivclass

void THoneyBeeStabSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "안정형 꿀벌", ctSignal, csCandle, true);
}

void THoneyBeeStabSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("안정형 꿀벌", "SELLBUY", 1), {ltStrategy});
}

bool THoneyBeeStabSignal::SellConfirmed()
{
    if (FSellConfirmed < 0) {
        const int m = LastMonth();
        FSellConfirmed = DayHighPoint(FIndex) == 2 || MonthSignal(m, 1) == 2 || MonthPosition(m) == 2;
    }
    return FSellConfirmed == 1;
}

// Desc 2: 2 when the 6-month average rises and the month closes above it.
// Desc 1: 2 when the 6-month average falls, unless the month closes above it
// with the 5-month average turning up, or opens and closes above it rising.
int THoneyBeeStabSignal::MonthSignal(int Month, int Desc)
{
    const double mc = FMonC->GetValue(Month), mo = FMonO->GetValue(Month);
    const double a6 = Ma(FMonC, Month, 6), a6p = Ma(FMonC, Month - 1, 6);
    if (Desc == 2) return a6 > a6p && mc > a6 ? 2 : 0;
    if (a6 >= a6p) return 0;
    const double a5 = Ma(FMonC, Month, 5), a5p = Ma(FMonC, Month - 1, 5), a5pp = Ma(FMonC, Month - 2, 5);
    if (mc > a6 && ((a5 > a5p && a5p < a5pp) || (mo > a6 && mo < mc))) return 0;
    return 2;
}

// 2 when the month is bearish after a bullish one and opens under the open
// of the nearest bearish month among the four before those.
int THoneyBeeStabSignal::MonthPosition(int Month)
{
    auto mc = [&](int k) { return FMonC->GetValue(Month - k); };
    auto mo = [&](int k) { return FMonO->GetValue(Month - k); };
    double p = 0;
    for (int k = 2; k <= 5; ++k)
        if (mc(k) < mo(k)) {
            p = mo(k);
            break;
        }
    return mc(0) < mo(0) && mc(1) > mo(1) && p > 0 && p > mo(0) ? 2 : 0;
}

// 2 when the falling 20-bar average has just made a peak (within six bars)
// that lies under its peak before (looking no further back than bar 10).
int THoneyBeeStabSignal::DayHighPoint(int Bar)
{
    std::vector<double> a;  // a[k]: the average at Bar - k, worked out on demand
    auto A = [&](int k) {
        while (static_cast<int>(a.size()) <= k) a.push_back(Ma(FC, Bar - static_cast<int>(a.size()), 20));
        return a[static_cast<size_t>(k)];
    };
    auto peakAt = [&](int k) { return A(k) < A(k - 1) && A(k - 2) < A(k - 1); };
    if (!(A(0) < A(1))) return 0;
    int first = 0;
    for (int k = 2; k <= 6 && first == 0; ++k)
        if (peakAt(k)) first = k;
    if (first == 0 || A(first - 1) <= 0) return 0;
    const double p1 = A(first - 1);
    for (int k = first + 1; k <= Bar - 10; ++k)
        if (peakAt(k)) {
            const double p2 = A(k - 1);
            return p2 > 0 && p2 > p1 ? 2 : 0;
        }
    return 0;
}
