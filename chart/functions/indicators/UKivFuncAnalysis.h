#pragma once
// "종목분석": the state of a stock on its daily chart as the name of one of
// about twenty patterns (the monthly stamp combined with the close and its
// 5-, 20-, 120- and 240-day averages), written in red, blue or black in the
// top-right corner of the price pane. Below 241 bars only the month candle
// is named.
#include <string>

#include "UKivFuncInter.h"
#include "UKivFuncStampRules.h"

class TAnalysisFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    // Day charts only.
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal);

    void Reset() override;
    void Execute(int Index) override;
    void Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft, QPoint& RightTop,
              QPoint& RightBottom) override;

    // The pattern name of the last bar and its colour (clNone: not shown).
    const std::string& Signal() const { return FSignal; }
    TColor FontColor() const { return FFontColor; }
    TColor StampColor() const { return FState->Color; }

private:
    void CalcAnalysis(int Index);

    struct TState {
        TColor Color = clSignalYellow;     // this bar's stamp
        TColor OldColor = clSignalYellow;  // last red or blue stamp of an earlier bar
        double SignalMonHigh = 0;
    };
    stamprules::TBarState<TState> FState;
    std::string FSignal;
    TColor FFontColor = clNone;
};
