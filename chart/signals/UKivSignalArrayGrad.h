#pragma once
// "배기": judges the arrangement of the 20-, 60- and 240-bar averages, the
// turns of the 20-bar average, the 30-minute trend and double bottoms and
// tops of the 20-bar average, and marks five kinds of entry ("추1" .. "추4",
// "쌍바닥" / "쌍봉"). Modes "1" and "2" keep one position that alternates
// between buys and sells (mode "2" with the clear mark "청산"); in mode "3"
// the five kinds are independent signals "배기1" .. "배기5".
#include "UKivSignalFrame.h"

class TArrayGradSignal : public TThreeModeSignal {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;

private:
    // The five entry tests of one side, in their order 추1, 추2, 추3, 추4,
    // 쌍바닥 (쌍봉).
    struct TTests {
        bool Buy[5] = {};
        bool Sell[5] = {};
    };
    TTests Compute();
    void CalcVip1() override;
    void CalcVip2() override;

    int FSignal = 0, FOldSignal = 0;
    int FSignal3 = 0, FOldSignal3 = 0, FPos3 = 0;
    int FBC20 = 0, FOldBC20 = 0;
    double FEnterPrice = 0, FClearPrice = 0, FClearPrice_1 = 0;
};
