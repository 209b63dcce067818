#pragma once
// "시5": one word in the top-right corner of the price pane of a minute or
// tick chart: whether the close stands on the side of today's opening price
// that a short average is moving to ("상승동방향 " rising together,
// "하락동방향 " falling together) or not ("엇박자 "). When the word changes
// within a bar it blinks (shown 3 s, hidden 0.2 s) until the next bar.
#include <string>

#include "UKivFuncInter.h"
#include "UKivFuncStampRules.h"

class TOpenFiveFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    // Minute and tick charts only.
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal);

    void Reset() override;
    void Execute(int Index) override;
    void Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft, QPoint& RightTop,
              QPoint& RightBottom) override;

    TColor Color() const { return FState->Color; }
    // The word of the state; empty for none.
    std::string Word() const;
    // Whether the word blinks, and whether it is in its hidden phase.
    bool Blinking() const;
    bool Hidden() const;

private:
    void CalcMin(int Index);
    void CalcTick(int Index);
    void StopBlink();

    struct TState {
        TColor Color = clNone;
        int DayUpDown = 0;
        TColor Signal = 0;     // the state at the end of the previous bar
        TColor OldSignal = 0;  // the state last computed
    };
    stamprules::TBarState<TState> FState;
};
