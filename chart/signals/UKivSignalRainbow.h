#pragma once
// "공격형레인보우": a day and minute chart system on the fan of the 5-, 20-,
// 60- and 240-bar averages. Eight rules (double bottoms and tops of the
// 60-bar average, turns of one average over another, crosses of the 60- and
// 240-bar averages) each label the mark they give ("60-02", "60-01", "60-2",
// "20-4", "20-2", "20-3", "5", "2"). Modes "1" and "2" keep one position
// "레인보우" that may be bought (sold) again while it is under water, mode
// "2" with the clear mark "청산"; in mode "3" every rule is its own signal
// "레인보우1" .. "레인보우8".
// TRainBowSignal2 ("안전형레인보우") is the safe system: four of the rules,
// no adding to a position, and only on 30-minute charts.
#include "UKivSignalFrame.h"

class TRainBowSignal : public TThreeModeSignal {
public:
    TRainBowSignal() = default;

    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;

protected:
    explicit TRainBowSignal(bool Safe) : FSafe(Safe) {}

private:
    struct TValues {
        double MA5 = 0, MA20 = 0, MA60 = 0, MA240 = 0;
        int E20 = 0, E60 = 0, D20 = 0, D60 = 0, TW = 0;
        int UL5 = 0, UL60 = 0, UL240 = 0;
    };
    TValues Compute();
    // Rule n (1..8) on the buy (Side 1) or sell (Side -1) side.
    bool Rule(int n, int Side, const TValues& V) const;
    void Commit();
    bool WorksOn(int Period) const override { return Period == 1 || Period == 5; }
    void CalcVip1() override;
    void CalcVip2() override;

    bool FSafe = false;
    int FSignal1 = 0;
    int FSignal_1[9] = {};  // the bar's state of each rule (1..8); [1] is the position's in modes 1-2
    int FPos1 = 0;
    int FBC20 = 0, FOldBC20 = 0;
    int FUpLow60240 = 0, FOldMD60240 = 0, FMD60240 = 0;
    double FEnterPrice = 0, FClearPrice = 0, FClearPrice_1 = 0;
};
