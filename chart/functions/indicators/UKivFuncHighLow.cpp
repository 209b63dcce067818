/*
 * Finds, on the last bar of a daily chart, support and resistance levels from the turning points
 * of one series and of its 5-bar average. Execute runs the backward turn search four times and
 * hands each result to PlaceLevel, which places or hides one of four lines created once in
 * Initialize; Reset hides them all before a new run. Label and Draw then read the placed lines to
 * write each price beside its line.
 */
#include "UKivFuncHighLow.h"

#include <algorithm>

#include "UKivChartUtil.h"
#include "UKivFuncLevelLines.h"
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace levellines;

namespace kivclass {
extern const TFunctionClassInfo THighLowFunction = MakeFunctionClass<::THighLowFunction>("THighLowFunction");
}  // namespace kivclass

namespace {
enum { kCloseHigh, kCloseLow, kMaHigh, kMaLow };
// The order matches the enum, so kLabels[i] belongs to FLines[i].
const char* const kLabels[4] = {"종가선  High ", "종가선 Low ", "5일선 High ", "5일선 Low "};
// How far a turning point looks forward for the first value that differs.
constexpr int kLookAhead = 200;
}  // namespace

void THighLowFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "HIGHLOW", ctChart, csCandle, true);
}

void THighLowFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("HIGHLOW", "LINE", 1), {ltStrategy});
    if (Item.Period > 0) {
        Item.AddVar("기간", N(5));
    }
}

void THighLowFunction::Initialize()
{
    for (int i = 0; i < 4; ++i)
        if (FLines[i] == nullptr) {
            FLines[i] = AddShape(nullptr);
            // High lines are red and low lines blue; the null check keeps a second Initialize from
            // adding the shapes again.
            MakeLine(FLines[i], i == kCloseHigh || i == kMaHigh ? clRed : clBlue);
        }
    TInterFunction::Initialize();
}

void THighLowFunction::Reset()
{
    for (TFunctionShape* line : FLines) HideLine(line);
    TInterFunction::Reset();
}

namespace {

// The turning-point search of FindTurns over the values Value(s) of bars
// 0..Count-1. Reads only the bars the walk reaches, so a tick of the last
// bar costs the walk back to the older turn, not a copy of the history.
template <class TValue>
bool FindTurnsIn(const TValue& Value, int Count, int T, bool Low, int& First, int& Last)
{
    First = Last = -1;
    int found = 0;
    double newer = 0, value = 0;
    // Sign 1 finds troughs; -1 mirrors every comparison for peaks.
    const double sign = Low ? 1 : -1;
    // The walk starts one bar before T so that s+1 can be T, but the look-ahead then has no later
    // bar, so bar T is never a turn; bars 0 and 1 never are either.
    for (int s = std::min(T, Count - 1) - 1; s >= 1; --s) {
        const double here = sign * Value(s), next = sign * Value(s + 1);
        if (!(here > next)) continue;
        bool turn = false;
        // A flat stretch after s+1 is skipped up to the first differing value; a flat longer than
        // kLookAhead or one running to T yields no turn.
        for (int k = 2; k <= kLookAhead && s + k <= T; ++k) {
            const double later = sign * Value(s + k);
            if (later != next) {
                turn = later > next;
                break;
            }
        }
        if (!turn) continue;
        ++found;
        // First is the newest turn found, Last the oldest so far.
        if (First < 0) First = s + 1;
        Last = s + 1;
        newer = value;
        value = next;
        // For troughs with T = 100 and turns at bars 90 (100), 70 (95) and 50 (98): 70 is lower
        // than 90 so the walk goes on, 50 is higher than 70 so it stops with First 90 and Last 50.
        if (found >= 2 && value > newer) break;
    }
    return First >= 0;
}

}  // namespace

bool THighLowFunction::FindTurns(const std::vector<double>& V, int T, bool Low, int& First, int& Last)
{
    return FindTurnsIn([&V](int s) { return V[size_t(s)]; }, static_cast<int>(V.size()), T, Low, First, Last);
}

void THighLowFunction::PlaceLevel(TFunctionShape* Line, bool Found, int First, int Last, int T, bool Low)
{
    // No turning point: the line stays hidden.
    if (!Found) {
        HideLine(Line);
        return;
    }
    // The level is the minimum of FL, or the maximum of FH, over every bar from Last to First
    // inclusive, not only the turn bars.
    double level = Low ? FL->GetValue(Last) : FH->GetValue(Last);
    for (int i = Last; i <= First; ++i)
        level = Low ? std::min(level, FL->GetValue(i)) : std::max(level, FH->GetValue(i));
    // The line runs from the oldest turn to bar T.
    PlaceLine(Line, Last + 0.5, T + 0.5, level);
}

void THighLowFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (!FQuoteValue || Period() != 1) return;
    // Only the last bar searches; every earlier bar, and a last bar at index 20 or below, sets
    // FError and returns.
    if (!FIsLast || Index <= 20) {
        FError = true;
        return;
    }
    // The closes and their 5-day average (0 where it lacks history), read
    // where the search looks.
    const routines::TColumnView c(FC->Data(), FC->Count());
    const auto close = [&c](int s) { return c[s]; };
    const auto average = [&c](int s) {
        bool shortHistory = false;
        // The short-history flag is discarded on each call.
        return routines::Ma(&c, s, 5, shortHistory);
    };
    const struct {
        int Line;
        bool Average, Low;
    } levels[] = {{kMaLow, true, true}, {kMaHigh, true, false}, {kCloseLow, false, true}, {kCloseHigh, false, false}};
    for (const auto& l : levels) {
        int first = 0, last = 0;
        // Count is Index + 1 and T is Index, so the walk can reach every bar up to the current
        // one.
        const bool found = l.Average ? FindTurnsIn(average, Index + 1, Index, l.Low, first, last)
                                     : FindTurnsIn(close, Index + 1, Index, l.Low, first, last);
        PlaceLevel(FLines[l.Line], found, first, last, Index, l.Low);
    }
}

std::string THighLowFunction::Label(int i) const
{
    // An index outside 0..3 or a line not placed gives empty text.
    if (i < 0 || i > 3 || !Placed(FLines[i])) return {};
    const TQuoteGroup* group = FQuoteValue ? FQuoteValue->Group() : nullptr;
    // Without a quote group the price is formatted with 0 as the first argument.
    return kLabels[i] + FormatNumberText(group ? group->Float() : 0, FLines[i]->Y0());
}

void THighLowFunction::Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                            QPoint& RightTop, QPoint& RightBottom)
{
    TInterFunction::Draw(Top, Bottom, Left, Right, TopLeft, BottomLeft, RightTop, RightBottom);
    TFunctionCanvas* canvas = PaintCanvas();
    if (canvas == nullptr) return;
    for (int i : {kCloseHigh, kMaHigh}) LabelAbove(*canvas, FLines[i], {Label(i)}, clRed, 1);
    for (int i : {kCloseLow, kMaLow}) LabelBelow(*canvas, FLines[i], {Label(i)}, clBlue);
}
