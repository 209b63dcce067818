#pragma once
// "포캐스팅": today's expected high and low from today's open, high and low
// and the average range of the five days before, brought onto the market's
// price steps and written in the price pane's top-right corner ("포" and
// the width, the high, the low; on futures charts the inner levels too).
#include <string>
#include <vector>

#include "UKivFuncInter.h"

class TForeCastingFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal);

    void Reset() override;
    void Execute(int Index) override;
    void Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft, QPoint& RightTop,
              QPoint& RightBottom) override;

    // The price grid of a market at the price Close: index and futures
    // markets ("2", "3", "4") 0.05; stocks by the price's tier. X is taken
    // up (down) to the next grid value; a value on the grid stays. Where the
    // tier has no step, X goes to the nearest whole unit.
    static double CeilToTick(const std::string& Market, double Close, double X);
    static double FloorToTick(const std::string& Market, double Close, double X);

    double HighFC() const { return FHighFC; }
    double LowFC() const { return FLowFC; }
    // The corner texts from right to left, with colour, weight and the gap
    // left of the corner point; empty before the last bar was computed.
    struct TText {
        std::string Text;
        TColor Color = 0;
        bool Bold = true;
        int Gap = 5;
        bool operator==(const TText&) const = default;
    };
    std::vector<TText> CornerTexts() const;

private:
    // The expected range from today's open, high and low and the average
    // range R of the days before.
    void Project(double O, double H, double L, double R);

    double FHighFC = 0, FLowFC = 0, FGap = 0;
    bool FPlaced = false;  // computed in this run
};
