#pragma once
#include "UKivSignalHoneyBee.h"

class THoneyBeeStabSignal : public THoneyBeeSignal {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Execute(int Index) override
    {
        FSellConfirmed = -1;
        THoneyBeeSignal::Execute(Index);
    }

protected:
    // The sell confirmation, worked out once per execution: a lower high of
    // the 20-bar average, a turn of the monthly averages, or a bearish month
    // after a bullish one under an earlier bearish month's open.
    bool SellConfirmed() override;
    // The 6-month average rising with the month's close above it.
    bool BuyConfirmed() override { return MonthSignal(LastMonth(), 2) == 2; }
    std::span<const honeybee::TTransition> Table() const override { return honeybee::StableTable; }
    std::string MarkName(int) const override { return "꿀벌"; }

    int MonthSignal(int Month, int Desc);
    int MonthPosition(int Month);
    int DayHighPoint(int Bar);

private:
    int FSellConfirmed = -1;  // -1 not worked out yet on this execution
};
