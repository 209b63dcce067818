/*
 * Names the pattern of a stock on its last daily bar and draws that name in the price pane. Reset
 * sets FUseMon and clears the per-bar stamp state and the text. Execute stamps every bar with a
 * colour from the monthly open and close. Only on the last bar does CalcAnalysis build the text
 * and colour that Draw shows.
 */
#include "UKivFuncAnalysis.h"

#include "UKivFuncRegister.h"
#include "UKivFuncStampRules.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace stamprules;

namespace kivclass {
extern const TFunctionClassInfo TAnalysisFunction = MakeFunctionClass<::TAnalysisFunction>("TAnalysisFunction");
}  // namespace kivclass

void TAnalysisFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "종목분석", ctChart, csCandle, true);
}

void TAnalysisFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("종목분석", "LINE", 1), {ltStrategy});
}

bool TAnalysisFunction::CheckStrategy(TQuoteValue*, int iPeriod, int, std::string& Refusal)
{
    if (iPeriod == 1) return true;
    return RefuseChart(Refusal, "일봉에서만 사용 가능합니다.");
}

void TAnalysisFunction::Reset()
{
    FUseMon = true;
    FState.Clear();
    FSignal.clear();
    FFontColor = clNone;
    TInterFunction::Reset();
}

void TAnalysisFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    FState.Begin(FIsAdd);
    if (!FQuoteValue || Period() != 1) {
        FError = true;
        return;
    }
    // A yellow stamp never replaces OldColor, so the last red or blue stamp survives a run of
    // yellow bars.
    if (FState->Color != clSignalYellow) FState->OldColor = FState->Color;
    FState->Color = DayStamp(ViewOf(FMonO), ViewOf(FMonC), FState->SignalMonHigh, FError);
    if (FIsLast) CalcAnalysis(Index);
}

void TAnalysisFunction::CalcAnalysis(int Index)
{
    FSignal.clear();
    FFontColor = clNone;
    // The default text comes from the latest monthly candle: red rising when its close is above
    // its open, blue falling when it is below, and black otherwise.
    if (FMonC && FMonC->Count() > 0) {
        const double open = FMonO->GetValue(FMonO->Count() - 1), close = FMonC->GetValue(FMonC->Count() - 1);
        if (close > open)
            FSignal = "상승추세형", FFontColor = clSignalRed;
        else if (close < open)
            FSignal = "하락추세", FFontColor = clSignalBlue;
        else
            FSignal = "혼조형", FFontColor = clBlack;
    }
    // Only from index 240 on can a pattern replace the monthly text.
    if (Index < 240) return;
    TAnalysisInputs in;
    in.S = FState->Color;
    in.Old = FState->OldColor;
    in.C = FC->GetValue(Index);
    in.C1 = FC->GetValue(Index - 1);
    in.M5 = Ma(FC, 5);
    in.M20 = Ma(FC, 20);
    in.M120 = Ma(FC, 120);
    in.M240 = Ma(FC, 240);
    in.U5 = MaUpDown(FC, Index, 5);
    in.U20 = MaUpDown(FC, Index, 20);
    in.UL = MaUpLowerEx(FC, Index, 60, 20, 2, 2, 0);
    // Row 0 means no pattern matched, and the monthly text stays.
    if (const int row = AnalysisPattern(in)) {
        FSignal = AnalysisPatternName(row);
        FFontColor = AnalysisPatternColor(row);
    }
}

void TAnalysisFunction::Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                             QPoint& RightTop, QPoint& RightBottom)
{
    TInterFunction::Draw(Top, Bottom, Left, Right, TopLeft, BottomLeft, RightTop, RightBottom);
    if (FSignal.empty() || FFontColor == clNone) return;
    TFunctionCanvas* canvas = PaintCanvas();
    if (canvas == nullptr) return;
    TTextStyle style;
    style.ChartFont = true;
    style.Bold = true;
    style.SizePt = 10;
    style.Color = FFontColor;
    style.Transparent = true;
    // The text ends 5 pixels left of RightTop. RightTop then moves to the text's left edge so
    // later corner text sits beside it rather than on top of it.
    const int x = RightTop.x() - canvas->TextWidth(FSignal, style) - 5;
    canvas->TextOut(x, Top, FSignal, style);
    RightTop.setX(x);
}
