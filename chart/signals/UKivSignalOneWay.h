#pragma once
// "원웨이": no marks; one horizontal line, the one-way price, at the 5-bar
// average of the closes (day charts) or of the last five daily closes
// (minute charts), red while the close lies below it and blue while above,
// and its value with its distance from the close at the top right of the
// price pane. For stock day and 30-minute charts.
// TOverOneWaySignal ("해선원웨이") is the line of overseas futures: the
// 4-bar average on day charts, the 230-bar average on minute charts.
// While the average lacks history the line keeps its last price.
#include "UKivSignalFrame.h"

class TOneWaySignal : public TSignalFunction {
public:
    TOneWaySignal() = default;

    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal);

    void Reset() override;
    void Execute(int Index) override;
    void Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft, QPoint& RightTop,
              QPoint& RightBottom) override;

protected:
    explicit TOneWaySignal(bool Over) : FOver(Over) {}
    // The catalogue entry of a one-way line and its plot and base line (width
    // 2, value shown), both named Name.
    static void RegOneWay(TSetupChartItem& Item, const char* Name);
    static void RegOneWayLine(TSetupChartItem& Item, const char* Name);

private:
    // The one-way price of the bar; false where the average lacks history.
    bool OneWayPrice(double& Value);
    const char* Name() const { return FOver ? "해선원웨이" : "원웨이"; }

    bool FOver = false;
    // The line's price, its distance from the close and its colour, as the
    // last executed bar left them; whether a price was computed in this run.
    double FOneWay = 0, FOneWayDiff = 0;
    TColor FColorOneWay = 0;
    bool FHasOneWay = false;
    // The colour the bars before the current one left (a close on the line
    // keeps it).
    TColor FOldColor = 0;
};
