/*
 * Implements the candle-overlay algorithm shared by "더블차트" and "롱숏차트", and registers "더블차트". Reset
 * picks the candle look from the period and mode, clears the 5-minute bucket and sets the use
 * flags from the period, mode and quote step. Execute then plots the last candle of every
 * non-empty aggregate list, with its count. On 1-minute charts it instead builds the 5-minute
 * bucket itself, carried in F5Min and F5MinOld so that a repeated run of the last bar starts again
 * from what the bar before left.
 */
#include "UKivFuncCandleEx.h"

#include <cstdlib>

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TCandleExFunction = MakeFunctionClass<::TCandleExFunction>("TCandleExFunction");
}  // namespace kivclass

namespace {
long long TextNumber(std::string_view Text) { return std::atoll(std::string(Text).c_str()); }
}  // namespace

// ---- the shared algorithm ---------------------------------------------------------

void TCandleOverlayFunction::Reset()
{
    FPlot = FindPlot(FPlotName);
    FMode = FSetupItem ? FSetupItem->Mode() : 0;
    TPlotOptions look;
    // Mode 0 of the day, week, month and minute charts draws only the newest
    // candle over its span (the "최근" modes).
    const int period = Period();
    // Look 1 only for the day, week, month and minute charts in mode 0; any other period or mode
    // gets 2. For example, period 2 in mode 1 gives 2.
    look.CandleMode = (period == 1 || period == 2 || period == 3 || period == 5) && FMode == 0 ? 1 : 2;
    PlotLook(look);
    SetPlotOptions(FPlot, look);
    FUse5Min = false;
    // Cleared so that the first bar after a reset always opens a new bucket (Count 0).
    F5Min = F5MinOld = TBucket{};
    FUseYer = FUseMon = FUseWek = FUseDay = FUseMin = false;
    if (FQuoteValue) {
        // Period 1 uses the month for its first two modes and the week for the third only when
        // FWeekMode is set. Period 5 uses the own 5-minute bucket for step 1, the minute lists for
        // steps 2-15, and the day lists for any other step.
        switch (Period()) {
        case 1:
            if (FMode == 0 || FMode == 1)
                FUseMon = true;
            else if (FMode == 2 && FWeekMode)
                FUseWek = true;
            break;
        case 2: FUseMon = FMode == 0 || FMode == 1; break;
        case 3: FUseYer = true; break;
        case 5: {
            const int step = FQuoteValue->Step();
            if (step == 1)
                FUse5Min = true;
            else if (step >= 2 && step <= 15)
                FUseMin = true;
            else
                FUseDay = true;
            break;
        }
        default: break;
        }
    }
    TInterFunction::Reset();
}

bool TCandleOverlayFunction::PlotFiveMinute(int Index)
{
    // Only a bar's first run keeps the bucket the previous bar finished. A rerun of the same bar
    // restores that state, so it is never counted twice.
    if (FIsAdd) F5MinOld = F5Min;
    F5Min = F5MinOld;
    // The day is read from characters 6 and 7 of the date text.
    const long long day = TextNumber(DateAt(Index).substr(6, 2));
    const long long key = IntradayBucketKey(day, TextNumber(TimeAt(Index)), 5);
    const double o = FO->GetValue(Index), h = FH->GetValue(Index), l = FL->GetValue(Index),
                 c = FC->GetValue(Index);
    // A new key or an empty bucket starts a candle from this bar alone. Otherwise the bar widens
    // the range and replaces the close: a bucket with H 100 and a bar with h 102 gives H 102.
    if (key != F5Min.Key || F5Min.Count == 0) {
        F5Min = {key, o, h, l, c, 1};
    } else {
        if (h > F5Min.H) F5Min.H = h;
        if (l < F5Min.L) F5Min.L = l;
        F5Min.C = c;
        F5Min.Count += 1;
    }
    // Count lets the candle span every bar the bucket has covered so far.
    PlotCandleEx(F5Min.O, F5Min.H, F5Min.L, F5Min.C, F5Min.Count, 0, FPlot);
    return true;
}

void TCandleOverlayFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (!FQuoteValue) return;
    const int period = Period();
    // Periods 0 and 4 have no longer period to overlay.
    if (period == 0 || period == 4) {
        FError = true;
        return;
    }
    bool plotted = false;
    // The lists are tried in this order. Every list that holds values plots its last candle on the
    // same plot.
    const struct {
        const TValueListPtr *O, *H, *L, *C;
        int Count;
    } aggregates[] = {{&FYerO, &FYerH, &FYerL, &FYerC, FCntYer},
                      {&FMonO, &FMonH, &FMonL, &FMonC, FCntMon},
                      {&FWekO, &FWekH, &FWekL, &FWekC, FCntWek},
                      {&FDayO, &FDayH, &FDayL, &FDayC, FCntDay},
                      {&FMinO, &FMinH, &FMinL, &FMinC, FCntMin}};
    for (const auto& a : aggregates) {
        if (!*a.O || (*a.O)->Count() == 0) continue;
        const int last = (*a.O)->Count() - 1;
        PlotCandleEx((*a.O)->GetValue(last), (*a.H)->GetValue(last), (*a.L)->GetValue(last),
                     (*a.C)->GetValue(last), a.Count, 0, FPlot);
        plotted = true;
    }
    // PlotFiveMinute is evaluated before the ||, so it runs even when an aggregate has already
    // plotted.
    if (FUse5Min) plotted = PlotFiveMinute(Index) || plotted;
    // Neither any list nor the bucket gave a candle.
    if (!plotted) {
        FError = true;
        return;
    }
}

// ---- 더블차트 -------------------------------------------------------------------------

void TCandleExFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "더블차트", ctChart, csCandle, true);
    // The order of modes matters: mode 0 is always the "최근" one that Reset draws as look 1. Period
    // 1's third mode is the week one.
    switch (Item.Period) {
    case 1:
        Item.AddMode("최근월봉", "최근 월봉 한개만 표시");
        Item.AddMode("월봉", "월봉 전체 표시");
        Item.AddMode("주봉", "주봉 전체 표시");
        break;
    case 2:
        Item.AddMode("최근월봉", "최근 월봉 한개만 표시");
        Item.AddMode("월봉", "월봉 전체 표시");
        break;
    case 3:
        Item.AddMode("최근년봉", "최근 년봉 한개만 표시");
        Item.AddMode("년봉", "년봉 전체 표시");
        break;
    case 5:
        Item.AddMode("최근분& 일봉", "최근 30분 & 일봉 전체 표시");
        Item.AddMode("분& 일봉", "30분 & 일봉 전체 표시");
        break;
    default:
        Item.AddMode("최근봉", "최근 봉 한개만 표시");
        Item.AddMode("현재봉", "전체 표시");
        break;
    }
}

void TCandleExFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    // The candle plot, drawn in the two colours below unless the setup changes them.
    TSetupChartPlot* plot = Legend(Item.AddPlot("더블차트", "CANDLE", 1), {ltStrategy, ltMode});
    plot->PlotVars.AddVar("COLOR_UP", V(0xFF66FF));
    plot->PlotVars.AddVar("COLOR_DOWN", V(0xFFFF00));
}

void TCandleExFunction::Reset()
{
    TCandleOverlayFunction::Reset();
    // The candles stand behind the price bars after every run.
    if (FParent) SendCandlesToBack();
}
