/*
 * Registers "원웨이" and keeps a one-way line. On day charts it is the 5-bar average of the close (4
 * bars with FOver). On 30-minute charts it is the 5-day average from the day aggregate, or the
 * 230-bar average with FOver. Execute draws the line as a base line coloured by the side of the
 * close, and Draw writes its value and its distance from the close in the corner. RegOneWay and
 * RegOneWayLine take the name as a parameter.
 */
#include "UKivSignalOneWay.h"

#include "UKivChartUtil.h"
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TOneWaySignal = MakeFunctionClass<::TOneWaySignal>("TOneWaySignal");
}  // namespace kivclass

void TOneWaySignal::RegClass(TSetupChartItem& Item) { RegOneWay(Item, "원웨이"); }

void TOneWaySignal::RegSetup(TSetupChartItem& Item) { RegOneWayLine(Item, "원웨이"); }

void TOneWaySignal::RegOneWay(TSetupChartItem& Item, const char* Name)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", Name, ctSignal, csCandle, true);
}

void TOneWaySignal::RegOneWayLine(TSetupChartItem& Item, const char* Name)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot(Name, "SELLBUY", 1), {ltStrategy, ltMode});
    // The base line starts at 0; SetBaseLine moves it to the one-way price on each bar.
    Item.Bases.AddBaseLine(0, Name)->Width = 2;
    Item.Bases.Find(Name)->ValueVisible = true;
}

bool TOneWaySignal::CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal)
{
    // Only day charts (period 1) and 30-minute charts (period 5, step 30) are accepted, and a null
    // series is refused.
    if (Value != nullptr && (iPeriod == 1 || (iPeriod == 5 && iStep == 30))) return true;
    // The stored text carries a replacement character between two blanks.
    return RefuseChart(Refusal, "일봉또는 30분봉에서만 \xEF\xBF\xBD 사용 가능합니다.");
}

void TOneWaySignal::Reset()
{
    FOneWay = FOneWayDiff = 0;
    FColorOneWay = FOldColor = 0;
    FHasOneWay = false;
    // Without FOver the line is the 5-day average, which needs the day aggregate.
    if (!FOver) FUseDay = true;
    TInterFunction::Reset();
}

bool TOneWaySignal::OneWayPrice(double& Value)
{
    if (Period() == 1) {
        Value = Ma(FC, FOver ? 4 : 5);
    } else if (FOver) {
        Value = Ma(FC, 230);
    } else {
        const int n = FDayC ? FDayC->Count() : 0;
        if (n < 6) {
            FError = true;
            return false;
        }
        // The average of the five days ending at the latest day of the aggregate; n must be at
        // least 6.
        Value = Ma(FDayC, n - 1, 5);
    }
    return !FError;
}

void TOneWaySignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    if (FIsAdd) FOldColor = FColorOneWay;
    const int period = Period();
    if (period != 1 && period != 5) {
        FError = true;
        return;
    }
    double price = 0;
    if (!OneWayPrice(price)) return;
    FOneWay = price;
    FOneWayDiff = price - C();
    // A line above the close gives red and one below gives blue. An equal value keeps the colour
    // the bar before left: a line at 100.0 with a close of 100.0 repeats the earlier colour.
    FColorOneWay = FOneWayDiff > 0 ? clSignalRed : FOneWayDiff < 0 ? clSignalBlue : FOldColor;
    FHasOneWay = true;
    SetBaseLine(Name(), FOneWay, FColorOneWay, -1, -1, false);
}

void TOneWaySignal::Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                         QPoint& RightTop, QPoint& RightBottom)
{
    TInterFunction::Draw(Top, Bottom, Left, Right, TopLeft, BottomLeft, RightTop, RightBottom);
    // Nothing is written until a bar has computed the line.
    if (!FHasOneWay) return;
    CornerText("1Way:" + FormatNumberTextA(2, FOneWay) + "(" + FormatNumberTextA(2, FOneWayDiff) + ")",
               FColorOneWay, Top, RightTop);
}
