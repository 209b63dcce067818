/*
 * Registers "잠수부", a single picture placed over the last PERIOD + 1 bars. Initialize creates the
 * picture once, and Reset applies the "TOPPOS" margins and hides it. Execute, on the last bar
 * only, sets its direction from the first and last closes and spans it from the highest high to
 * the lowest low.
 */
#include "UKivFuncDiver.h"

#include <algorithm>

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TDiverFunction = MakeFunctionClass<::TDiverFunction>("TDiverFunction");
}  // namespace kivclass

void TDiverFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "잠수부", ctChart, csCandle, true);
}

void TDiverFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("잠수부", "LINE", 1), {ltStrategy});
    Item.AddVar("PERIOD", N(20));
    Item.AddVar("TOPPOS", N(85));
}

void TDiverFunction::Initialize()
{
    // The shape is created only once. If Script gives none, FDiver stays null and Execute does
    // nothing.
    if (FDiver == nullptr) {
        if (TFunctionOutput* out = Script()) FDiver = out->AddPictureShape("DRAGON_UP", "DIVER_DOWN");
        if (FDiver) FDiver->SetPen(FDiver->PenColor(), 2, 0);
    }
    TInterFunction::Initialize();
}

void TDiverFunction::Reset()
{
    // The picture's shift comes from "TOPPOS": the dragon that far down,
    // the diver that far up.
    const int top = GetVarToInt("TOPPOS", 0);
    FPeriod = GetVarToInt("PERIOD", 0);
    if (FDiver) {
        FDiver->SetPictureMargins(top, -top);
        FDiver->SetVisible(false);
    }
    TInterFunction::Reset();
    // Beneath the candles.
    if (FDiver) FDiver->SendToBack();
}

void TDiverFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (!FQuoteValue) {
        FError = true;
        return;
    }
    // Only the last bar of the series places the picture.
    if (Index < FO->Count() - 1 || FDiver == nullptr) return;
    // For example, with PERIOD 20, 100 closes and FDiverPos 0, end is 99 and start is 79.
    const int end = FDiverPos - FPeriod - 1 > 0 ? FDiverPos : FC->Count() - 1;
    const int start = end - FPeriod;
    // Fewer bars than the window leaves the picture hidden.
    if (start < 0) return;
    const double first = FC->GetValue(start), last = FC->GetValue(end);
    // The direction is 1 when the last close is higher, -1 when lower, and 0 when equal.
    FDiver->SetUpDown(first < last ? 1 : (first > last ? -1 : 0));
    double hi = FH->GetValue(start), lo = FL->GetValue(start);
    for (int i = start; i <= end; ++i) {
        hi = std::max(hi, FH->GetValue(i));
        lo = std::min(lo, FL->GetValue(i));
    }
    // The extra half bar on each side covers the whole first and last bars.
    FDiver->SetPoints(start - 0.5, hi, end + 0.55, lo);
    FDiver->SetVisible(true);
}
