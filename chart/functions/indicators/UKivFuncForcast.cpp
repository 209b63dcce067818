/*
 * Initialize creates the red high line and the blue low line once, and Reset hides both and reads
 * the mode. Execute runs on periods 1, 3 and 5 once the day series has at least seven buckets. It
 * takes the newest day's open, high and low and builds the band with Band from a five-bucket
 * average range. It then snaps the ends with LowCut and HighCut and places both lines. Draw writes
 * the rows from HighLabel and LowLabel next to whichever lines are placed.
 */
#include "UKivFuncForcast.h"

#include "UKivChartUtil.h"
#include "UKivFuncLevelLines.h"
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace levellines;

namespace kivclass {
extern const TFunctionClassInfo TForcastFunction = MakeFunctionClass<::TForcastFunction>("TForcastFunction");
}  // namespace kivclass

void TForcastFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "FORECASTING", ctChart, csCandle, true);
    Item.SingleLegend = true;
    Item.AddMode("FORCAST", "현재");
    Item.AddMode("FORCAST2", "과거");
}

void TForcastFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("FORCAST", "LINE", 1), {ltStrategy});
    Item.AddPlot("FCAST_H", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Legend(Item.AddPlot("FCAST_L", "LINE", 1), {ltStrategy})->PlotVars.AddVar("COLOR", V(0xFF0000));
    if (Item.Period > 0) {
        Item.AddVar("기간", N(5));
    }
}

void TForcastFunction::Initialize()
{
    // The null checks stop a repeated Initialize from adding more shapes; Reset only hides the
    // existing ones.
    if (FHigh == nullptr) {
        FHigh = AddShape(nullptr);
        MakeLine(FHigh, clRed);
    }
    if (FLow == nullptr) {
        FLow = AddShape(nullptr);
        MakeLine(FLow, clBlue);
    }
    TInterFunction::Initialize();
}

void TForcastFunction::Reset()
{
    // The day and month aggregates are on before the bars run, so that the
    // lines show as soon as the indicator is added.
    FUseDay = true;
    FUseMon = true;
    FLimitRange = 0;
    FCheckTime = false;
    FMode = FSetupItem ? FSetupItem->Mode() : 0;
    // Hiding on every reset means a run that returns early shows no lines left over from an
    // earlier run.
    HideLine(FHigh);
    HideLine(FLow);
    TInterFunction::Reset();
}

double TForcastFunction::SmallRange(const TValueListPtr& High, const TValueListPtr& Low)
{
    const int newest = High->Count() - 1;
    double sum = 0;
    // Only the five buckets before the newest are read, and the newest is left out; ranges of 10,
    // 12, 8, 11 and 9 average 10.
    for (int k = 1; k <= 5; ++k) sum += High->GetValue(newest - k) - Low->GetValue(newest - k);
    return sum / 5;
}

void TForcastFunction::Band(double Open, double High, double Low, double F, bool Strict, double& Lo, double& Hi)
{
    Lo = High - F;
    Hi = Low + F;
    // Take open 100, high 106, low 98 and F 4, which give Lo = Hi = 102. The loose rule rebuilds
    // the band as 96..104 around the open. The strict rule keeps it, then lowers Lo to 96 because
    // 102 lies above the open.
    if (Strict ? Lo > Hi : Lo >= Hi) {
        Lo = Open - F;
        Hi = Open + F;
    } else if (Hi < Open) {
        Hi = Open + F;
    } else if (Lo > Open) {
        Lo = Open - F;
    }
}

void TForcastFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    const int period = Period();
    if (!FQuoteValue || (period != 1 && period != 5 && period != 3)) return;
    const TQuoteGroup* group = FQuoteValue->Group();
    const int grid = MarketGrid(group ? group->Market() : std::string());
    if (FDayL->Count() - 1 < 6) {
        FError = true;
        return;
    }
    const int day = FDayO->Count() - 1;
    const double open = FDayO->GetValue(day), high = FDayH->GetValue(day), low = FDayL->GetValue(day);
    double lo = 0, hi = 0;
    if (FMode == 0) {
        // Mode 0 computes only on the last bar. Mode 1 computes only on period 1, but on every
        // bar, and each bar moves the same two lines.
        if (!FIsLast) return;
        FCheckTime = false;
        Band(open, high, low, SmallRange(FDayH, FDayL), false, lo, hi);
    } else {
        if (period != 1) return;
        FCheckTime = true;
        Band(open, high, low, SmallRange(FMonH, FMonL), true, lo, hi);
    }
    const double close = FC->GetValue(Index);
    lo = LowCut(lo, close, grid);
    hi = HighCut(hi, close, grid);
    // The amplitude is the width between the snapped ends, and it is the value the labels show.
    FLimitRange = hi - lo;
    PlaceLine(FLow, Index - 20 + 0.5, Index + 0.5, lo);
    PlaceLine(FHigh, Index - 20 + 0.5, Index + 0.5, hi);
}

std::string TForcastFunction::Price(double Value) const
{
    const TQuoteGroup* group = FQuoteValue ? FQuoteValue->Group() : nullptr;
    return FormatNumberText(group ? group->Float() : 0, Value);
}

std::vector<std::string> TForcastFunction::HighLabel() const
{
    if (!Placed(FHigh)) return {};
    const std::string amplitude = "진폭(" + Price(FLimitRange) + ")";
    // Month mode puts the price and the amplitude on one row; the other mode gives the amplitude a
    // row of its own.
    if (FCheckTime) return {"월 예상 고점 " + Price(FHigh->Y0()) + amplitude};
    return {"예상 고점1 " + Price(FHigh->Y0()), amplitude};
}

std::vector<std::string> TForcastFunction::LowLabel() const
{
    if (!Placed(FLow)) return {};
    return {(FCheckTime ? "월 예상 저점 " : "예상 저점 ") + Price(FLow->Y0())};
}

void TForcastFunction::Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                            QPoint& RightTop, QPoint& RightBottom)
{
    TInterFunction::Draw(Top, Bottom, Left, Right, TopLeft, BottomLeft, RightTop, RightBottom);
    TFunctionCanvas* canvas = PaintCanvas();
    if (canvas == nullptr) return;
    // The high label stands two text rows above its line.
    LabelAbove(*canvas, FHigh, HighLabel(), clRed, 2);
    LabelBelow(*canvas, FLow, LowLabel(), clBlue);
}
