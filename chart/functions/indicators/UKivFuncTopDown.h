#pragma once
// "탑다운": on daily and 30-minute charts, the buy picture ("BUY_NARA") or
// the sell picture ("SELL_NARA") in the price pane's top-right corner, by
// the candle against a rising or falling 5-bar average (daily), or by the
// candle-body event against it and the minute traffic light (30-minute).
#include <QRect>

#include "UKivFuncInter.h"

class TTopDownFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal);

    void Reset() override;
    void Execute(int Index) override;
    void Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft, QPoint& RightTop,
              QPoint& RightBottom) override;

    // Red (buy picture), blue (sell picture) or yellow (none).
    TColor Judgement() const { return FColor; }
    TColor SignalColor() const { return FSignalColor; }
    // The picture's square left of the corner point at the pane top.
    QRect PictureRect(const QPoint& RightTop, int Top) const;

private:
    void CalcDay(int i);
    void CalcMin(int i);

    int FSize = 60;
    TColor FColor = clSignalYellow;
    int FBC5 = 0;     // standing state of the body event against MA5
    int FOldBC5 = 0;  // this bar's event
    TColor FSignalColor = clSignalYellow;
};
