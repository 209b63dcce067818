#include "UKivFuncStamp.h"

#include "UKivFuncRegister.h"
#include "UKivFuncStampRules.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace stamprules;

namespace kivclass {
extern const TFunctionClassInfo TStampFunction = MakeFunctionClass<::TStampFunction>("TStampFunction");
}  // namespace kivclass

void TStampFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "합격불합격", ctChart, csCandle, true);
}

void TStampFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("합격불합격", "LINE", 1), {ltStrategy});
    Item.AddVar("SIZE", N(60));
}

bool TStampFunction::CheckStrategy(TQuoteValue*, int iPeriod, int iStep, std::string& Refusal)
{
    if (iPeriod == 1 || iPeriod == 3 || (iPeriod == 5 && iStep == 30)) return true;
    return RefuseChart(Refusal, "일봉, 월봉, 30분 봉에서만 사용 가능합니다.");
}

void TStampFunction::Reset()
{
    // The month aggregate is on before the bars run, so that the stamp shows
    // as soon as the indicator is added.
    FUseMon = true;
    FState.Clear();
    FSize = GetVarToInt("SIZE", 60);
    if (FSize < 1) FSize = 60;
    TInterFunction::Reset();
}

void TStampFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    // The peak close and the colour move once per bar: a repeat of the bar
    // starts again from what the bar before left.
    FState.Begin(FIsAdd);
    if (!FQuoteValue) {
        FError = true;
        return;
    }
    switch (Period()) {
    case 1:
        FState->Color = DayStamp(ViewOf(FMonO), ViewOf(FMonC), FState->SignalMonHigh, FError);
        break;
    case 3:
        FState->Color = MonthChartStamp(ViewOf(FO), ViewOf(FC), FIndex, FState->Color, FState->SignalMonHigh, FError);
        break;
    case 5:
        FState->Color = MinuteStamp(ViewOf(FC), FIndex, FState->Color, FError);
        break;
    default:
        FError = true;
        break;
    }
}

std::string TStampFunction::PictureName() const
{
    const int period = Period();
    if (period != 1 && period != 3 && period != 5) return {};
    if (FState->Color == clSignalRed) return period == 5 ? "BUY_NARA" : "STAMP_SUCC";
    if (FState->Color == clSignalBlue) return period == 5 ? "SELL_NARA" : "STAMP_FAIL";
    return {};
}

void TStampFunction::Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                          QPoint& RightTop, QPoint& RightBottom)
{
    TInterFunction::Draw(Top, Bottom, Left, Right, TopLeft, BottomLeft, RightTop, RightBottom);
    const int period = Period();
    if (period != 1 && period != 3 && period != 5) return;
    const QRect box(RightTop.x() - FSize - 2, Top, FSize, FSize);
    // The corner moves even for a yellow stamp, which draws nothing.
    RightTop.setX(box.left());
    const std::string picture = PictureName();
    if (picture.empty()) return;
    if (TFunctionCanvas* canvas = PaintCanvas()) canvas->DrawPicture(box, picture);
}
