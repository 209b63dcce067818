/*
 * Computation happens on the last bar only. On period 1 it uses that bar and the five bars before
 * it; on period 5 it uses the newest day bucket and the five before it. CheckStrategy refuses all
 * other periods. Project turns the open, high, low and average range into a band, widens it onto
 * the price grid and stores the ends and the width. Draw writes CornerTexts from right to left in
 * the top-right corner, moving RightTop past each text.
 */
#include "UKivFuncForeCasting.h"

#include <cmath>
#include <cstdio>

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TForeCastingFunction =
    MakeFunctionClass<::TForeCastingFunction>("TForeCastingFunction");
}  // namespace kivclass

namespace {

bool IsIndexMarket(const std::string& Market) { return Market == "2" || Market == "3" || Market == "4"; }

// The grid step of a market at a price; 0 where values go to the whole unit.
void Grid(const std::string& Market, double Close, double& Unit, double& Step)
{
    if (IsIndexMarket(Market)) {
        Unit = 0.1, Step = 0.05;
        return;
    }
    const long long p = static_cast<long long>(Close);
    struct Tier {
        long long From;
        double Unit, Step;
    } tiers[] = {{500000, 1000, 1000}, {100000, 1000, 500}, {50000, 100, 100}, {10000, 100, 50},
                 {5000, 10, 10},       {1000, 10, 5},       {0, 1, 0}};
    for (const Tier& t : tiers)
        if (p >= t.From) {
            Unit = t.Unit, Step = t.Step;
            return;
        }
    Unit = 1, Step = 0;
}

// X / Step with values within a billionth of a grid point taken as on it.
double GridPosition(double X, double Step, int Direction)
{
    const double q = X / Step;
    const double nearest = std::round(q);
    // The bound grows with the quotient but never falls below a billionth. A quotient such as
    // 6302.9999999997 from binary rounding therefore counts as 6303 instead of being floored to
    // 6302.
    if (std::fabs(q - nearest) <= 1e-9 * std::max(1.0, std::fabs(q))) return nearest;
    return Direction > 0 ? std::ceil(q) : std::floor(q);
}

std::string Format(const char* Pattern, int Digits, double Value)
{
    char text[64];
    std::snprintf(text, sizeof text, Pattern, Digits, Value);
    return text;
}

}  // namespace

double TForeCastingFunction::CeilToTick(const std::string& Market, double Close, double X)
{
    double unit = 1, step = 0;
    Grid(Market, Close, unit, step);
    // Without a step, the value is rounded to the nearest unit in either direction.
    if (step <= 0) return std::round(X / unit) * unit;
    return GridPosition(X, step, 1) * step;
}

double TForeCastingFunction::FloorToTick(const std::string& Market, double Close, double X)
{
    double unit = 1, step = 0;
    Grid(Market, Close, unit, step);
    if (step <= 0) return std::round(X / unit) * unit;
    return GridPosition(X, step, -1) * step;
}

void TForeCastingFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "포캐스팅", ctChart, csCandle, true);
}

void TForeCastingFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("포캐스팅", "LINE", 1), {ltStrategy});
}

bool TForeCastingFunction::CheckStrategy(TQuoteValue*, int iPeriod, int, std::string& Refusal)
{
    if (iPeriod == 1 || iPeriod == 5) return true;
    return RefuseChart(Refusal, "일봉, 분봉에서만 사용 가능합니다.");
}

void TForeCastingFunction::Reset()
{
    FUseDay = true;
    FHighFC = FLowFC = FGap = 0;
    FPlaced = false;
    TInterFunction::Reset();
}

void TForeCastingFunction::Project(double O, double H, double L, double R)
{
    double u = L + R, d = H - R;
    // Open 100, high 103, low 98 and range 2 give u 100 and d 101. Because d is not below u, the
    // band is rebuilt as 98..102 around the open.
    if (d >= u) {
        // Today's range already reaches twice the average range.
        u = O + R;
        d = O - R;
    } else {
        // Otherwise, any end that has passed the open is moved to R beyond the open.
        if (d > O) d = O - R;
        if (u < O) u = O + R;
    }
    const std::string market = FQuoteValue->Group() ? FQuoteValue->Group()->Market() : std::string();
    const double close = FC->GetValue(FIndex);
    // The high is raised and the low is lowered onto the grid, so the band can only widen. A stock
    // closing at 73,400 with u 74,230 and d 72,180 gets 74,300 and 72,100.
    FHighFC = CeilToTick(market, close, u);
    FLowFC = FloorToTick(market, close, d);
    FGap = FHighFC - FLowFC;
    FPlaced = true;
}

void TForeCastingFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (!FQuoteValue || !FIsLast) {
        FError = true;
        return;
    }
    if (Period() == 1) {
        if (Index <= 5) {
            FError = true;
            return;
        }
        double range = 0;
        // These are bars Index - 5 to Index - 1; the current bar's range is left out.
        for (int k = Index - 5; k < Index; ++k) range += FH->GetValue(k) - FL->GetValue(k);
        Project(FO->GetValue(Index), FH->GetValue(Index), FL->GetValue(Index), range / 5);
    } else if (Period() == 5) {
        const int n = FDayO ? FDayO->Count() : 0;
        // Seven buckets are required, and the loop reads the five before the newest, from n - 6 to
        // n - 2.
        if (n < 7) {
            FError = true;
            return;
        }
        double range = 0;
        for (int k = n - 6; k < n - 1; ++k) range += FDayH->GetValue(k) - FDayL->GetValue(k);
        Project(FDayO->GetValue(n - 1), FDayH->GetValue(n - 1), FDayL->GetValue(n - 1), range / 5);
    } else {
        FError = true;
    }
}

std::vector<TForeCastingFunction::TText> TForeCastingFunction::CornerTexts() const
{
    if (!FPlaced || !FQuoteValue) return {};
    const TQuoteGroup* group = FQuoteValue->Group();
    const std::string market = group ? group->Market() : std::string();
    const bool index = IsIndexMarket(market);
    // Only index and futures markets use the group's decimals; stock prices are written without
    // decimals.
    const int digits = index && group ? group->Float() : 0;
    const char* pattern = "%.*f";
    auto text = [&](double v) { return Format(pattern, digits, v); };
    std::vector<TText> texts;
    texts.push_back({text(FLowFC), clSignalBlue, true, 5});
    if (market == "4") {
        // Market "4" adds levels 0.5 inside each end, placed after the low and before the high in
        // drawing order.
        texts.push_back({text(FLowFC + 0.5) + "~", clSignalBlue, false, 0});
        texts.push_back({std::string("~").append(text(FHighFC - 0.5)), clSignalRed, false, 5});
    }
    texts.push_back({text(FHighFC), clSignalRed, true, 5});
    texts.push_back({std::string("포").append(text(FGap)), 0x000000, true, 5});
    return texts;
}

void TForeCastingFunction::Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                                QPoint& RightTop, QPoint& RightBottom)
{
    TInterFunction::Draw(Top, Bottom, Left, Right, TopLeft, BottomLeft, RightTop, RightBottom);
    TFunctionCanvas* canvas = PaintCanvas();
    if (canvas == nullptr) return;
    for (const TText& t : CornerTexts()) {
        TTextStyle style;
        style.Color = t.Color;
        style.SizePt = 10;
        style.Bold = t.Bold;
        style.ChartFont = true;
        style.Transparent = true;
        // Each text ends Gap pixels left of RightTop, which then moves to the text's left edge.
        // The first entry, the low, therefore ends up rightmost and the width text leftmost.
        const int x = RightTop.x() - canvas->TextWidth(t.Text, style) - t.Gap;
        canvas->TextOut(x, Top, t.Text, style);
        RightTop.setX(x);
    }
}
