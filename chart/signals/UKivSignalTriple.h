#pragma once
// "3중2필": a tick-chart system on the 20-, 60- and 240-bar averages of the
// closes, their turns and the 30-minute trend. Modes "1" and "2" keep one
// position and mark its entries ("3", with the cluster entry "뭉"); mode "2"
// adds the clear mark "청산" of a profitable position; mode "3" marks the
// two- and three-average turns ("2", "3") as independent signals.
// TAttackTripleSignal ("공격3중2필") is the same system with an early entry
// "공" that follows the 240-bar trend and the candle state.
#include "UKivSignalFrame.h"

class TTripleSignal : public TThreeModeSignal {
public:
    TTripleSignal() = default;

    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;

protected:
    explicit TTripleSignal(bool Attack) : FAttack(Attack) {}

private:
    // The values of the bar that both methods read.
    struct TValues {
        int S30 = 0;
        int E20 = 0, E60 = 0, E240 = 0, W60 = 0;
        double MA20 = 0, MA60 = 0, MA240 = 0;
        bool T20 = false, T60 = false, T240 = false;
        int D20 = 0, D60 = 0, D240 = 0;
        int N = 0;
    };
    TValues Compute();
    void CommitDirection();
    // The candidate direction G and strength of the bar (0 when none);
    // Position is the committed position (modes 1-2) or 0 (mode 3).
    int Candidate(const TValues& V, bool Stated, bool& Strong) const;
    int PriceFilter(const TValues& V, int G, bool& Strong) const;
    // The early entry of the attack system; 0 when it does not fire.
    int AttackEntry(const TValues& V) const;
    bool WorksOn(int Period) const override { return Period == 6; }
    void CalcVip1() override;
    void CalcVip2() override;

    bool FAttack = false;
    int FBC20 = 0, FOldBC20 = 0;
    int FSignal2 = 0, FSignal2_1 = 0;
    int FSignal3 = 0, FSignal3_1 = 0;
    int FSignal4 = 0, FSignal4_1 = 0;
    int FPos2 = 0, FPos3 = 0, FPos4 = 0;
    int FMa20UD = 0, FMa20UD_1 = 0, FMa20UDCnt = 0;
    double FEnterPrice = 0, FClearPrice1 = 0, FClearPrice1_1 = 0, FClearPrice2 = 0, FClearPrice2_1 = 0;
};
