#pragma once
// "육이오": the bar on which the 5-bar average turns in the direction of a
// settled alignment of the averages, with the sub-signal "625" (the 5-bar
// average across the 20-bar one against the 60-bar average). Its variants
// are "해선육이오" (with the 60-bar trend sub-signal "625TP" and, on minute
// charts, the light changes "Min30") and "온리1" (the 60/240 alignment too,
// without "625").
#include "UKivSignalFrame.h"

class TSixTwoFiveSignal : public TSignalFunction {
public:
    TSixTwoFiveSignal() = default;

    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

protected:
    enum class TVariant { SixTwoFive, Futures, OnlyOne };
    explicit TSixTwoFiveSignal(TVariant Variant) : FVariant(Variant) {}

private:
    void Min30();

    TVariant FVariant = TVariant::SixTwoFive;
    int FSignal1 = 0, FSignal1_1 = 0, FSignal2 = 0, FSignal2_1 = 0;
    int FTP60 = 0, FOldTP60 = 0;
    TColor FMin30Color = clSignalYellow, FOldMin30Color = clSignalYellow;
};
