#pragma once
// "HIGHLOW": four dotted levels on the price pane of a daily chart, ending
// at the last bar: a resistance and a support found from the turning points
// of the closes ("종가선") and from those of their 5-day average ("5일선"),
// each labelled with its price.
#include <string>
#include <vector>

#include "UKivFuncInter.h"

class THighLowFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Initialize() override;
    void Reset() override;
    void Execute(int Index) override;
    void Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft, QPoint& RightTop,
              QPoint& RightBottom) override;

    // The turning-point search over V (one value per bar, up to bar T):
    // walking back from T, troughs (Low) or peaks (High) at s + 1, the walk
    // ending at the first older one beyond the newer (higher trough, lower
    // peak). First is the newest, Last the oldest one found; false when none.
    static bool FindTurns(const std::vector<double>& V, int T, bool Low, int& First, int& Last);

    // The four lines, in the order close high, close low, 5-day high, 5-day low.
    TFunctionShape* Line(int i) const { return FLines[i]; }
    // Their label texts; empty for a line not placed.
    std::string Label(int i) const;

private:
    // The line over the lows (highs) from bar Last to First, ending at T;
    // hidden when the search Found no turn.
    void PlaceLevel(TFunctionShape* Line, bool Found, int First, int Last, int T, bool Low);

    TFunctionShape* FLines[4] = {nullptr, nullptr, nullptr, nullptr};
};
