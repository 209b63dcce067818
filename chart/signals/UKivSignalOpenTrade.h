#pragma once
// "시가매매", "해선시가매매" and "배열매매": a candle whose body lies two
// thirds beyond the 20-bar average, in the direction of a trend filter: the
// close against the day's open, against the group's open price, or the
// order of the 60- and 240-bar averages. Every bar that meets the rule is
// marked.
#include "UKivSignalFrame.h"

class TOpenTradeSignal : public TSignalFunction {
public:
    TOpenTradeSignal() = default;

    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal);

    void Reset() override;
    void Execute(int Index) override;

protected:
    enum class TFilter { DayOpen, GroupOpen, Array };
    explicit TOpenTradeSignal(TFilter Filter) : FFilter(Filter) {}

private:
    TFilter FFilter = TFilter::DayOpen;
    int FBC20 = 0, FOldBC20 = 0;
};
