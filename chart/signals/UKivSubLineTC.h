#pragma once
// "Turn&Cross": on minute charts, the price at which the next day's 5-day
// average of the daily closes turns or crosses: the close that leaves the
// average's window next (turn) and the close at which the next average
// equals the next close (cross); the lower of the two while the recent days
// trend up, the higher while they trend down. The current day counts only
// once it is finished. TTC20SubLine ("Turn&Cross20") is the same line of the
// 20-day average.
#include "UKivSubLineFrame.h"

class TTCSubLine : public TSubLineFunction {
public:
    TTCSubLine() = default;

    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

protected:
    // K: the average's days; MinDays: the fewest daily closes the line needs.
    TTCSubLine(const char* Name, TColor Color, int K, int MinDays)
        : FName(Name), FColor(Color), FK(K), FMinDays(MinDays)
    {
    }

private:
    const char* FName = "Turn&Cross";
    TColor FColor = 0xFF0000;
    int FK = 5;
    int FMinDays = 11;
};
