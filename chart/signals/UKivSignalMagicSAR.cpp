#include "UKivSignalMagicSAR.h"

#include <algorithm>

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace signalrule;

namespace kivclass {
extern const TFunctionClassInfo TMagicSARSignal = MakeFunctionClass<::TMagicSARSignal>("TMagicSARSignal");
}  // namespace kivclass

void TMagicSARSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VIP 시스템", "매직", ctSignal, csCandle, true);
}

void TMagicSARSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("매직", "SELLBUY", 1), {ltStrategy, ltMode});
}

void TMagicSARSignal::Reset()
{
    FStop = TStop{};
    FStopAtStart = TStop{};
    FSignal = FSignal_1 = FSignalAtStart = 0;
    TInterFunction::Reset();
}

void TMagicSARSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    if (!FQuoteValue) {
        FError = true;
        return;
    }
    // The level moves once per bar: an update of the bar starts again
    // from where the bars before it left the level and the bar's mark
    // state, so that a tick that found a level leaves nothing behind
    // when the bar ends without one.
    if (FIsAdd) {
        CommitPair(FSignal, FSignal_1);
        FStopAtStart = FStop;
        FSignalAtStart = FSignal_1;
    } else {
        FStop = FStopAtStart;
        FSignal_1 = FSignalAtStart;
    }
    const double s = StopStep();
    if (s == 0) {
        FError = true;
        return;
    }
    const double c = C();
    if (FSignal != 2 && s < c) {
        FSignal_1 = 2;
        Buy("매직", 0, "매직");
    } else if (FSignal == 1 || s <= c) {
        FSignal_1 = 0;
        NotSellBuy("매직", -1);
    } else {
        FSignal_1 = 1;
        Sell("매직", 0, "매직");
    }
}

double TMagicSARSignal::StopStep()
{
    if (FIndex <= 0) return 0;
    TStop& s = FStop;
    const double h = FH->GetValue(FIndex), l = FL->GetValue(FIndex), c = C(), cp = PrevClose();
    if (s.EP != 0) {
        if (s.Direction == 1) {
            s.EP = s.High;
            s.SAR += (s.EP - s.SAR) * s.AF;
            if (h > s.High) s.High = h, Accelerate(s.AF, kStep);
            if (l < s.SAR) s.Direction = -1, s.SAR = s.EP, s.AF = 0, s.EP = 0, s.Low = l;
        } else {
            s.EP = s.Low;
            s.SAR += (s.EP - s.SAR) * s.AF;
            if (l < s.Low) s.Low = l, Accelerate(s.AF, kStep);
            if (h > s.SAR) s.Direction = 1, s.SAR = s.EP, s.AF = 0, s.EP = 0, s.High = h;
        }
        return s.SAR;
    }
    if (s.SAR != 0) {
        // The bar after a reversal (or after the level began): one plain
        // step towards the extreme, no reversal.
        s.EP = s.Direction == 1 ? s.High : s.Low;
        s.AF = kStep;
        s.SAR += (s.EP - s.SAR) * kStep;
        if (s.Direction == 1 && h > s.High) s.High = h, s.AF = std::min(2 * kStep, kMax);
        if (s.Direction != 1 && l < s.Low) s.Low = l, s.AF = std::min(2 * kStep, kMax);
        return s.SAR;
    }
    // The start: gather the direction of the closes and the extremes
    // until the closes turn; the level then starts at the far extreme.
    double answer = 0;
    const int direction = s.Direction;
    if (direction == 0) {
        if (c > cp) s.Direction = 1;
        if (c < cp) s.Direction = -1;
    } else if (direction == 1 && c < cp) {
        s.Direction = -1;
        s.SAR = answer = s.High;
    } else if (direction == -1 && c > cp) {
        s.Direction = 1;
        s.SAR = answer = s.Low;
    }
    if (l < s.Low) s.Low = l;
    if (h > s.High) s.High = h;
    return answer;
}
