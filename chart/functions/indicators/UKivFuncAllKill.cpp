/*
 * Draws the 올킬 blocks and corner word from how each daily candle's body relates to the 5-day and
 * 20-day averages. Initialize fixes the value axis at -20 to 21, and Reset finds the four block
 * plots and clears the event state. Execute runs once per bar: it takes this bar's body events
 * from CandleBodyEvent and falls back to the standing ones when there are none. It then picks one
 * of three block layouts and a colour in FState. CornerWord turns that colour into the text that
 * Draw writes in the top-right corner.
 */
#include "UKivFuncAllKill.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TAllKillFunction = MakeFunctionClass<::TAllKillFunction>("TAllKillFunction");
}  // namespace kivclass

void TAllKillFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "올킬", ctChart, csChart, true);
}

void TAllKillFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("올킬1", "CANDLE", 1), {ltStrategy});
    Legend(Item.AddPlot("올킬2", "CANDLE", 1), {});
    Legend(Item.AddPlot("올킬3", "CANDLE", 1), {ltStrategy});
    Legend(Item.AddPlot("올킬4", "CANDLE", 1), {});
    Item.AddBase("기준1", 21.0, 0, 1, 0, false);
    Item.AddBase("기준2", -21.0, 0, 1, 0, false);
    Item.AddBase("기준3", 0.0, 0, 1, 0, false);
}

// Accepts only period 1 with a quote value present; every other case is refused with the
// daily-only message.
bool TAllKillFunction::CheckStrategy(TQuoteValue* Value, int iPeriod, int, std::string& Refusal)
{
    if (iPeriod == 1 && Value != nullptr) return true;
    return RefuseChart(Refusal, "일봉에서만 사용 가능합니다.");
}

void TAllKillFunction::Initialize()
{
    FFixedMaxMin = true;
    FMinValue = -20;
    FMaxValue = 21;
    TInterFunction::Initialize();
}

void TAllKillFunction::Reset()
{
    for (int k = 0; k < 4; ++k) FBlocks[k] = FindPlot("올킬" + std::to_string(k + 1));
    FState = clGreen;
    FBC5 = FOldBC5 = FBC20 = FOldBC20 = 0;
    TInterFunction::Reset();
}

void TAllKillFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (!FQuoteValue) {
        FError = true;
        return;
    }
    const int i = Index;
    // Each list gives open, high, low and close of one block, so it must hold four values. The
    // second argument goes to 올킬3 and the third to 올킬2, and the plots are drawn in that order.
    auto blocks = [&](std::initializer_list<double> a1, std::initializer_list<double> a3,
                      std::initializer_list<double> a2, std::initializer_list<double> a4) {
        const std::pair<TPlotHandle, std::initializer_list<double>> plots[] = {
            {FBlocks[0], a1}, {FBlocks[2], a3}, {FBlocks[1], a2}, {FBlocks[3], a4}};
        for (const auto& [plot, v] : plots) {
            const double* p = v.begin();
            PlotCandle(p[0], p[1], p[2], p[3], plot, i);
        }
    };
    // Up to the bar where the 20-bar average first exists: flat blocks.
    if (i <= 20) {
        blocks({0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0});
        return;
    }
    // A non-zero event becomes the standing state only when a new bar starts. A repeated bar
    // therefore compares only with the events of earlier bars.
    if (FIsAdd) {
        if (FBC5 != 0) FOldBC5 = FBC5;
        if (FBC20 != 0) FOldBC20 = FBC20;
    }
    const double o = FO->GetValue(i), c = FC->GetValue(i);
    FBC5 = CandleBodyEvent(o, c, Ma(FC, i, 5), FOldBC5);
    FBC20 = CandleBodyEvent(o, c, Ma(FC, i, 20), FOldBC20);
    // A bar with no event of its own (0) shows the standing one; for example, FBC5 0 and FOldBC5 2
    // give v = 2.
    const int v = FBC5 != 0 ? FBC5 : FOldBC5;
    const int w = FBC20 != 0 ? FBC20 : FOldBC20;
    if (v == 2 && w == 2) {
        blocks({11, 20, 11, 20}, {0, 10, 0, 10}, {0, 0, 0, 0}, {0, 0, 0, 0});
        FState = clSignalRed;
    } else if (v == 1 && w == 1) {
        blocks({0, 0, 0, 0}, {0, 0, 0, 0}, {-11, -11, -20, -20}, {0, 0, -10, -10});
        FState = clSignalBlue;
    } else {
        blocks({0, 10, 0, 10}, {0, 0, 0, 0}, {0, 0, -10, -10}, {0, 0, 0, 0});
        FState = clGreen;
    }
}

TCornerText TAllKillFunction::CornerWord() const
{
    if (FState == clSignalRed) return {"매수올킬", FState};
    if (FState == clSignalBlue) return {"매도올킬", FState};
    if (FState == clGreen) return {"혼조", FState};
    return {};
}

void TAllKillFunction::Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                              QPoint& RightTop, QPoint& RightBottom)
{
    TInterFunction::Draw(Top, Bottom, Left, Right, TopLeft, BottomLeft, RightTop, RightBottom);
    if (TFunctionCanvas* canvas = PaintCanvas())
        CornerTextOut(*canvas, RightTop, Top, canvas->RightMargin(), CornerWord(), 12);
}
