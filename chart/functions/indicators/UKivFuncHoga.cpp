#include "UKivFuncHoga.h"

#include <algorithm>
#include <cmath>

#include "UKivChartUtil.h"
#include "UKivFuncLabels.h"
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo THogaQtyFunction = MakeFunctionClass<::THogaQtyFunction>("THogaQtyFunction");
extern const TFunctionClassInfo THogaCntFunction = MakeFunctionClass<::THogaCntFunction>("THogaCntFunction");
extern const TFunctionClassInfo TUpDownVolumeFunction =
    MakeFunctionClass<::TUpDownVolumeFunction>("TUpDownVolumeFunction");
}  // namespace kivclass

namespace {

constexpr const char* kUpDownPlot = "매수매도거래량";

bool HasRows(const TValueListPtr& Column) { return Column && Column->Count() > 0; }

// The average of the last N of Values; Values holds more than N.
double LastAverage(const std::vector<long long>& Values, int N)
{
    double sum = 0;
    for (size_t i = Values.size() - static_cast<size_t>(N); i < Values.size(); ++i) sum += static_cast<double>(Values[i]);
    return sum / N;
}

}  // namespace

// ---- the order-book candle ------------------------------------------------------------

void THogaFunction::Reset()
{
    FCandlePlot = FindPlot(FPlot);
    TInterFunction::Reset();
}

void THogaFunction::ReExecute()
{
    FCandle = {};
    FSaved = {};
    FCloses.clear();
    FExecuteKey.clear();
    // The run goes over the rows of the code's tick series (one per order-book
    // update); the quantity indicator asks for both column pairs together.
    const TQuoteGroup* group = FQuoteValue ? FQuoteValue->Group() : nullptr;
    if (group != nullptr && !group->Code().empty()) {
        FExecuteKey = MakeValueKey(group->Market() + "." + group->Code(), kPeriodTick1, 0);
        GetList(FExecuteKey, FBidField);
        GetList(FExecuteKey, FAskField);
    }
    TInterFunction::ReExecute();
}

void THogaFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    // A row is folded once: running it again starts from the candle before it.
    if (FIsAdd) {
        FSaved = FCandle;
        FSaved.Count = FCloses.size();
        FSaved.Prior = FCloses.empty() ? 0 : FCloses.back();
    } else {
        FCandle = FSaved;
        FCloses.resize(FSaved.Count);
        if (!FCloses.empty()) FCloses.back() = FSaved.Prior;
    }
    if (!FQuoteValue || FExecuteKey.empty()) return;
    const TValueListPtr bid = GetList(FExecuteKey, FBidField);
    const TValueListPtr ask = GetList(FExecuteKey, FAskField);
    if (FStrict) {
        GetList(FExecuteKey, "TBCNT");
        GetList(FExecuteKey, "TSCNT");
    }
    if (!HasRows(bid) || !ask) return;
    const int a = std::min(Index, bid->Count() - 1);
    if (a < 0 || a >= ask->Count()) {
        FError = FStrict;
        return;
    }
    const double b = bid->GetValue(a);
    const double s = ask->GetValue(a);
    if (b <= 0 || s <= 0) {
        FError = FStrict;
        return;
    }
    const int pos = std::max(0, (FC ? FC->Count() : 0) - 1);
    const long long v = std::llround(roundHalfEven(b - s));
    if (pos != FCandle.Pos) {
        // A new candle; the bars between the previous candle and this one
        // are filled with it, as the candle plot fills them.
        const size_t add = FCloses.empty() || pos <= FCandle.Pos ? 1 : static_cast<size_t>(pos - FCandle.Pos);
        FCloses.insert(FCloses.end(), add, v);
        FCandle.Pos = pos;
        FCandle.Open = FCandle.High = FCandle.Low = v;
    }
    FCandle.High = std::max(FCandle.High, v);
    FCandle.Low = std::min(FCandle.Low, v);
    FCloses.back() = v;
    PlotCandle(double(FCandle.Open), double(FCandle.High), double(FCandle.Low), double(v), FCandlePlot, pos);
    CandleDrawn(pos, v);
}

// ---- 호가잔량 ------------------------------------------------------------------------

void THogaQtyFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "시장 지표", "호가잔량", ctChart, csChart, true);
    Item.Multiplier = 1;
}

void THogaQtyFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("호가잔량", "CANDLE", 1), {ltTitle, ltValue});
    {
        TSetupChartPlot* plot = Legend(Item.AddPlot("MA5", "LINE", 1), {ltTitle, ltValue});
        plot->PlotVars.AddVar("COLOR", V(0x000000));
        plot->PlotVars.AddVar("LINEWIDTH", N(2));
    }
    {
        TSetupChartPlot* plot = Legend(Item.AddPlot("MA20", "LINE", 1), {ltTitle, ltValue});
        plot->PlotVars.AddVar("COLOR", V(0x0000FF));
        plot->PlotVars.AddVar("LINEWIDTH", N(2));
    }
    Item.AddBase("현재가", 0.0, 0, 2, 0, true);
}

void THogaQtyFunction::Reset()
{
    FMa5 = FindPlot("MA5");
    FMa20 = FindPlot("MA20");
    THogaFunction::Reset();
}

void THogaQtyFunction::CandleDrawn(int Pos, long long V)
{
    const int g = static_cast<int>(Closes().size()) - 1;
    if (g > 5) Plot(LastAverage(Closes(), 5), FMa5, Pos);
    if (g > 20) Plot(LastAverage(Closes(), 20), FMa20, Pos);
    SetBaseLine("현재가", double(V), clBlack, -1, -1, true);
}

void THogaQtyFunction::Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                            QPoint& RightTop, QPoint& RightBottom)
{
    TInterFunction::Draw(Top, Bottom, Left, Right, TopLeft, BottomLeft, RightTop, RightBottom);
    TFunctionCanvas* canvas = PaintCanvas();
    int maxPos = -1, minPos = -1;
    double hi = 0, lo = 0;
    if (canvas == nullptr || !FQuoteValue || !canvas->HasPaneAxis() ||
        !CandleExtremes(CandlePlot(), maxPos, hi, minPos, lo))
        return;
    // The value and the date (the time on intraday charts) of the bar.
    auto text = [this](const char* Title, double Value, int Pos) {
        const int period = FQuoteValue->Period();
        const std::string when = period == kPeriodMinute || period == kPeriodTick ? FormatTimeText(TimeAt(Pos))
                                                                                  : FormatDateText(DateAt(Pos));
        return Title + FormatNumberText(0, Value) + " (" + when + ") ";
    };
    DrawExtremeLabels(*canvas, maxPos, hi, text(" 최고가 ", hi, maxPos), minPos, lo, text(" 최저가 ", lo, minPos));
}

// ---- 호가건수 ------------------------------------------------------------------------

void THogaCntFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "시장 지표", "호가건수", ctChart, csChart, true);
    Item.Multiplier = 1;
}

void THogaCntFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("호가건수", "CANDLE", 1), {ltTitle, ltValue});
}

// ---- 매수매도거래량 ---------------------------------------------------------------------

void TUpDownVolumeFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "시장 지표", "매수매도거래량", ctChart, csChart, false);
    Item.Multiplier = 1;
}

void TUpDownVolumeFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    // The plot sums the trades of the last bar as its ticks arrive (the
    // price board's volume steps, signed by the best bid); history carries no
    // trades, so a reload shows 0 on the bars that were followed live.
    Legend(Item.AddPlot(kUpDownPlot, "UPDOWN", 1), {ltTitle, ltValue})->LiveOnly = true;
    Item.AddVar("수량제한", N(0));
    Item.AddBase("기준", 0.0, 0, 1, 0, false);
}

void TUpDownVolumeFunction::Reset()
{
    FPlot = FindPlot(kUpDownPlot);
    FLimit = GetVarToInt("수량제한", 0);
    FUDVolume = 0;
    FAddedAt = -1;
    TInterFunction::Reset();
}

void TUpDownVolumeFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (!FQuoteValue) return;
    if (!FIsLast) {
        PlotEx(0, FPlot, clBlack);
        return;
    }
    if (FIsAdd) FUDVolume = 0;
    const TQuoteGroup* group = FQuoteValue->Group();
    if (group == nullptr) return;
    // One trade is added once: only when the day's cumulative volume moved
    // since the last addition.
    if (group->TodayVolume() == FAddedAt) return;
    long long v = std::llround(roundHalfEven(group->GapVolume()));
    if (v <= FLimit) return;
    if (group->BuyPrice() >= FC->GetValue(Index)) v = -v;  // at or below the best bid: selling
    FUDVolume += v;
    FAddedAt = group->TodayVolume();
    PlotEx(double(FUDVolume), FPlot, FUDVolume < 0 ? clBlue : clRed);
}
