/*
 * Registers "탑다운" and limits it to charts of period 1 or period 5 with step 30. Each bar judges
 * FColor: CalcDay works from the candle against the 5-bar average, and CalcMin works from the
 * candle-body event and SignalMinute. Draw then shows the picture for a red or blue judgement in a
 * FSize square at the pane's top-right corner. It moves RightTop left past that square, so
 * whatever draws after it starts further left.
 */
#include "UKivFuncTopDown.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TTopDownFunction = MakeFunctionClass<::TTopDownFunction>("TTopDownFunction");
}  // namespace kivclass

void TTopDownFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "탑다운", ctChart, csCandle, true);
}

void TTopDownFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("탑다운", "LINE", 1), {ltStrategy});
    Item.AddVar("SIZE", N(60));
}

bool TTopDownFunction::CheckStrategy(TQuoteValue*, int iPeriod, int iStep, std::string& Refusal)
{
    if (iPeriod == 1 || (iPeriod == 5 && iStep == 30)) return true;
    return RefuseChart(Refusal, "일봉, 30분 봉에서만 사용 가능합니다.");
}

void TTopDownFunction::Reset()
{
    FSize = GetVarToInt("SIZE", 60);
    // An input below 1 falls back to 60, so PictureRect always has a positive size.
    if (FSize < 1) FSize = 60;
    // Yellow means no picture until a bar judges otherwise.
    FColor = FSignalColor = clSignalYellow;
    FBC5 = FOldBC5 = 0;
    TInterFunction::Reset();
}

void TTopDownFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (FQuoteValue && Period() == 1)
        CalcDay(Index);
    else if (FQuoteValue && Period() == 5)
        CalcMin(Index);
    else
        FError = true;
}

void TTopDownFunction::CalcDay(int i)
{
    if (i <= 9) {
        FError = true;
        return;
    }
    const double o = FO->GetValue(i), c = FC->GetValue(i);
    const double ma5 = Ma(FC, i, 5);
    const int move = MaUpDown(FC, i, 5);
    // Red needs a rising candle, a close above the average and a rising average. Blue needs a
    // close at or below the open, a close below the average and a falling average. Anything else
    // is yellow.
    if (c > o && c > ma5 && move == 1)
        FColor = clSignalRed;
    else if (c <= o && c < ma5 && move == -1)
        FColor = clSignalBlue;
    else
        FColor = clSignalYellow;
}

void TTopDownFunction::CalcMin(int i)
{
    // The step is checked again here, since Execute only routes by period.
    if (i < 5 || Step() != 30) {
        FError = true;
        return;
    }
    // On an added run, a nonzero event of the last bar becomes the standing state passed to
    // CandleBodyEvent.
    if (FIsAdd && FOldBC5 > 0) FBC5 = FOldBC5;
    const double o = FO->GetValue(i), c = FC->GetValue(i);
    const double ma5 = Ma(FC, i, 5);
    FOldBC5 = CandleBodyEvent(o, c, ma5, FBC5);
    FSignalColor = SignalMinute(i, false);
    // Red is tested first, so a red traffic light wins over a blue body event.
    if ((c > ma5 && FOldBC5 == 2) || FSignalColor == clSignalRed)
        FColor = clSignalRed;
    else if ((c < ma5 && FOldBC5 == 1) || FSignalColor == clSignalBlue)
        FColor = clSignalBlue;
    else
        FColor = clSignalYellow;
}

QRect TTopDownFunction::PictureRect(const QPoint& RightTop, int Top) const
{
    // For example, a corner at x 500, Top 10 and FSize 60 give the square from (438, 10) to (498,
    // 70).
    return QRect(QPoint(RightTop.x() - FSize - 2, Top), QPoint(RightTop.x() - 2, Top + FSize));
}

void TTopDownFunction::Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                            QPoint& RightTop, QPoint& RightBottom)
{
    TInterFunction::Draw(Top, Bottom, Left, Right, TopLeft, BottomLeft, RightTop, RightBottom);
    const int period = Period();
    // On period 3, Execute only sets FError, so FColor keeps the yellow from Reset. No picture is
    // drawn, but the corner still moves.
    if (period != 1 && period != 3 && period != 5) return;
    const QRect r = PictureRect(RightTop, Top);
    if (TFunctionCanvas* canvas = PaintCanvas()) {
        if (FColor == clSignalRed) canvas->DrawPicture(r, "BUY_NARA");
        if (FColor == clSignalBlue) canvas->DrawPicture(r, "SELL_NARA");
    }
    // The corner moves also when no picture is drawn.
    RightTop.setX(r.left());
}
