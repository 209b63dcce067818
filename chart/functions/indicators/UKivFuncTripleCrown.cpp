/*
 * On daily charts that CheckStrategy accepts, each bar's candle is judged against the 5-bar
 * average of the closes and that average's direction, and against the body event CandleBodyEvent
 * derives. The result is kept as one of three colours. Draw prints the phrase for the colour left
 * by the latest Execute in the price pane's top-right corner.
 */
#include "UKivFuncTripleCrown.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TTripleCrownFunction =
    MakeFunctionClass<::TTripleCrownFunction>("TTripleCrownFunction");
}  // namespace kivclass

void TTripleCrownFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "3크라운", ctChart, csCandle, true);
}

void TTripleCrownFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("3크라운", "LINE", 1), {ltStrategy});
}

bool TTripleCrownFunction::CheckStrategy(TQuoteValue* Value, int iPeriod, int, std::string& Refusal)
{
    const TQuoteGroup* group = Value ? Value->Group() : nullptr;
    // Only period 1 with a quote group whose market code is "4" passes; a missing value or group
    // falls through to the refusal.
    if (iPeriod == 1 && group && group->Market() == "4") return true;
    return RefuseChart(Refusal, "선물 일봉에서만 사용 가능합니다.");
}

void TTripleCrownFunction::Reset()
{
    // clNone makes Phrase return nothing until a bar has been computed.
    FColor = clNone;
    FBC5 = FOldBC5 = 0;
    TInterFunction::Reset();
}

void TTripleCrownFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (FQuoteValue && Period() == 1)
        CalcDay(Index);
    else
        FError = true;
}

void TTripleCrownFunction::CalcDay(int i)
{
    // On an appended bar the previous bar's event becomes the standing state. Recalculating the
    // same bar keeps the old standing state, so the event is not fed back into itself.
    if (FIsAdd && FOldBC5 > 0) FBC5 = FOldBC5;
    const double o = FO->GetValue(i), c = FC->GetValue(i);
    const double ma5 = Ma(FC, i, 5);
    FOldBC5 = CandleBodyEvent(o, c, ma5, FBC5);
    const int move = MaUpDown(FC, i, 5);
    // The event tests sit after the ||, so event 2 gives red and event 1 gives blue even when the
    // candle and the average disagree. Red is tested first.
    if ((move == 1 && c > o && c > ma5) || FOldBC5 == 2)
        FColor = clSignalRed;
    else if ((move == -1 && c < o && c < ma5) || FOldBC5 == 1)
        FColor = clSignalBlue;
    else
        FColor = clGreen;
}

TCornerText TTripleCrownFunction::Phrase() const
{
    if (FColor == clSignalRed) return {"상승트리플크라운", FColor};
    if (FColor == clGreen) return {"트리플엇박자 ", FColor};
    if (FColor == clSignalBlue) return {"하락트리플크라운", FColor};
    return {};
}

void TTripleCrownFunction::Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                                QPoint& RightTop, QPoint& RightBottom)
{
    TInterFunction::Draw(Top, Bottom, Left, Right, TopLeft, BottomLeft, RightTop, RightBottom);
    if (TFunctionCanvas* canvas = PaintCanvas()) CornerTextOut(*canvas, RightTop, Top, 5, Phrase(), 10);
}
