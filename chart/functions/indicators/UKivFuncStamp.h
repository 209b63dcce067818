#pragma once
// "합격불합격": the monthly stamp of a stock as one picture in the top-right
// corner of the price pane: a pass (red) or fail (blue) stamp on day and
// month charts, a buy (red) or sell (blue) picture on 30-minute charts;
// nothing while the stamp is yellow.
#include "UKivFuncInter.h"
#include "UKivFuncStampRules.h"

class TStampFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    // Day, month and 30-minute charts only.
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal);

    void Reset() override;
    void Execute(int Index) override;
    void Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft, QPoint& RightTop,
              QPoint& RightBottom) override;

    // The stamp the last bar executed left.
    TColor Color() const { return FState->Color; }
    double SignalMonHigh() const { return FState->SignalMonHigh; }
    // The picture the stamp shows ("STAMP_SUCC", "STAMP_FAIL", "BUY_NARA",
    // "SELL_NARA"); empty for yellow or a chart of another period.
    std::string PictureName() const;
    // The picture's edge in pixels ("SIZE"; below 1: 60).
    int PictureSize() const { return FSize; }

private:
    struct TState {
        TColor Color = clSignalYellow;
        double SignalMonHigh = 0;
    };
    stamprules::TBarState<TState> FState;
    int FSize = 60;
};
