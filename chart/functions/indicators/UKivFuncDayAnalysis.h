#pragma once
// "종합분석": the summary of the analysis family in a pane of its own: the
// stock's name and a pattern label, three pictures for the long-, mid- and
// short-term states, and a paragraph of commentary chosen by a commentary
// number (daily charts: the long-term value with the alignment of the close
// and its 5-, 20- and 60-day averages, else the signs of the three states;
// 30-minute charts: the close against the day's open, the candle and the
// turn of the 5-bar average).
#include <string>

#include "UKivFuncInter.h"
#include "UKivFuncStampRules.h"

class TDayAnalysisFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    // Day charts and 30-minute charts only.
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal);

    void Reset() override;
    void Execute(int Index) override;
    void Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft, QPoint& RightTop,
              QPoint& RightBottom) override;

    // The commentary texts: the daily one for keys 1-78 and 101-124, the
    // intraday one for keys 1-16; empty for any other number.
    static std::string GetAnalysis(int No);
    static std::string GetMinAnalysis(int No);

    // The daily commentary number of a bar from the long-term value T, the
    // mid- and short-term values, the close C, the previous close C1 and the
    // 5-, 20- and 60-day averages; 0 for none.
    static int DailyCommentary(int T, int Supply, int Pattern, double C, double C1, double M5, double M20,
                               double M60);
    // The intraday commentary number from whether the close is at or above
    // the day's open, whether the candle is white, the body-cross state, the
    // wave code E of the 5-bar average and its direction U; 0 for none.
    static int MinuteCommentary(bool Above, bool White, int State, int E, int U);

    int Analysis() const { return FState->Analysis; }
    int Trend() const { return FState->Trend; }
    int Supply() const { return FState->Supply; }
    int Pattern() const { return FState->Pattern; }
    const std::string& Signal() const { return FState->Signal; }
    TColor FontColor() const { return FState->FontColor; }
    // The commentary of the last bar executed.
    std::string Commentary() const;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlot;
    void CalcPattern(int Index);
    void CalcSignal(int Index);
    void CalcAnalysis(int Index);
    void CalcMinAnalysis(int Index);

    struct TState {
        std::string Signal;
        TColor FontColor = clNone;
        double SignalMonHigh = 0;
        int Analysis = 0;
        int Trend = 0, Supply = 0, Pattern = 0;
        int OldBC20 = 0, BC20 = 0, OldBC5 = 0, BC5 = 0;
        TColor StampColor = clSignalYellow, OldStampColor = clSignalYellow;
        TColor PatternColor = clSignalYellow, OldPatternColor = clSignalYellow;
    };
    stamprules::TBarState<TState> FState;
};
