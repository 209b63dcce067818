#include "UKivFuncMovAvg.h"

#include <algorithm>

#include "KitChart.h"
#include "KitSeriesKinds.h"
#include "UKivAnnotationTool.h"
#include "UKivChartRegistry.h"
#include "UKivChartUtil.h"
#include "UKivColorLineTool.h"
#include "UKivLineSeries.h"
#include "UKivScriptObject.h"
#include "UKivSellBuySeries.h"
#include "UKivSetupItem.h"

const TFunctionClassInfo kivclass::TMovAvgFunction = MakeFunctionClass<::TMovAvgFunction>("TMovAvgFunction");

namespace {
constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kBlack = 0x000000;
// Colours of a fresh change of direction, and what they blink against.
constexpr kit::Color kChangeUp = 0x0A0AFF;
constexpr kit::Color kChangeDown = 0xFF0101;
constexpr kit::Color kChangeUpInvert = 0xFFC8FF;
constexpr kit::Color kChangeDownInvert = 0xFFFF80;

TColor SignColor(double v, TColor zero) { return v > 0 ? kRed : (v < 0 ? kBlue : zero); }
}  // namespace

TMovAvgFunction::TMovAvgFunction()
    : FBox(std::make_unique<kit::ShapeSeries>()), FBoxLabel(std::make_unique<TAnnotationExTool>())
{
    FBox->setActive(false);
}

TMovAvgFunction::~TMovAvgFunction() = default;

void TMovAvgFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Item.Section = "가격 지표";
    Item.Strategy = "MA";
    Item.ChartType = ctChart;
    Item.BandType = csCandle;
    Item.Single = false;
    Item.AddMode("박스 표시없음", "");
    Item.AddMode("박스1        ", "");
    Item.AddMode("박스2        ", "");
    Item.AddMode("박스선       ", "");
}

void TMovAvgFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("MA1", "LINE", 1)->LegendType = {ltTitle};
    Item.AddPlot("MA2", "LINE", 1)->LegendType = {};
    Item.AddPlot("TP", "SELLBUY", 1)->LegendType = {};
    Item.AddBase("MA", 0.0, 0, 2, 0, false);
    Item.AddVar("PERIOD", TSetupValue::Const(5));
    Item.AddVar("TC", TSetupValue(false));
    Item.AddVar("GD", TSetupValue(false));
    Item.AddVar("UD", TSetupValue(false));
    Item.AddVar("BX_WIDTH", TSetupValue::Const(2));
    Item.AddVar("UD_BLINK", TSetupValue::Const(0));
    Item.AddVar("CV_BLINK", TSetupValue::Const(0));
    Item.AddVar("TP_CHECK", TSetupValue::Const(0));
    Item.AddVar("BC_CHECK", TSetupValue::Const(0));
}

int TMovAvgFunction::PeriodParam() const
{
    const TSetupChartVar* v = FSetupItem ? FSetupItem->Vars.Find("PERIOD") : nullptr;
    return v ? v->AsInteger() : 1;
}

bool TMovAvgFunction::Flag(const char* Name) const
{
    const TSetupChartVar* v = FSetupItem ? FSetupItem->Vars.Find(Name) : nullptr;
    return v && v->AsBoolean();
}

int TMovAvgFunction::Digits() const
{
    const TQuoteGroup* group = FQuoteValue ? FQuoteValue->Group() : nullptr;
    return group ? group->Float() : 0;
}

void TMovAvgFunction::Initialize()
{
    // The box is prepared before the run so that the run's Reset gives it
    // the BX_WIDTH pen.
    // The drag-point tool finds the function through the box's owner.
    FBox->owner = this;
    FBox->style = kit::ShapeSeries::Style::Rectangle;
    FBox->transparent = true;
    FBox->pen.width = 2;
    FBoxLabel->owner = this;
    FBoxLabel->setActive(true);
    TTextShape& shape = FBoxLabel->Shape();
    shape.cursor = kit::CursorId::HandPoint;
    shape.autoSize = true;
    shape.clipText = true;
    shape.margins = QMargins(0, 0, 0, 0);
    shape.framePen.visible = false;
    shape.visible = false;
    if (kit::Series* parent = FParent ? FParent->ParentSeries() : nullptr) {
        kit::Chart* chart = parent->chart();
        FBox->setChart(chart);
        FBox->setVertAxis(parent->vertAxis());
        FBox->onBeforeDraw = parent->onBeforeDraw;
        FBox->onAfterDraw = parent->onAfterDraw;
        FBoxLabel->setChart(chart);
        if (chart) shape.font = chart->chartFont();
    }
    TInterFunction::Initialize();
}

void TMovAvgFunction::Reset()
{
    const int n = PeriodParam();
    const int mode = FSetupItem ? FSetupItem->Mode() : 0;
    // The long TC level reads the monthly closes of a day chart.
    FUseMon = Period() == 1;
    FTPSB1 = FTPSB1_2 = FTPSB2 = FTPSB2_2 = 0;
    FOldColor1 = FOldColor2 = clNone;
    FTC1 = FTC1Diff = FTC2 = FTC2Diff = FDMTC1 = FDMTCDiff1 = 0;
    FGC = FGCDiff = 0;
    FHasGC = false;
    FTC1Color = FTC2Color = FDM1Color = 0;
    FBoxGap = 0;
    FBaseText.clear();

    FStrPeriod = std::to_string(n);
    FPlot1 = (mode != 0 ? "□MA_" : "MA_") + FStrPeriod;
    FPlot2 = "MA_" + std::to_string(n - 1);
    if (FSetupItem != nullptr) {
        TSetupChartPlots& plots = FSetupItem->Plots;
        plots.SetPlotVar("TP", "LABEL_VISIBLE", TSetupValue(true));
        // The plots and their saved settings carry the period in their names.
        RenamePlot(0, FPlot1);
        RenamePlot(1, FPlot2);
        RenamePlot(2, FStrPeriod);
        FUpColor = plots.GetPlotVarInt(FPlot1, "COLOR_UP");
        FDownColor = plots.GetPlotVarInt(FPlot1, "COLOR_DOWN");
        FCenterColor = plots.GetPlotVarInt(FPlot1, "COLOR_CENTER");
        plots.SetPlotVar(FStrPeriod, "COLOR_UP", TSetupValue(FUpColor));
        plots.SetPlotVar(FStrPeriod, "COLOR_DOWN", TSetupValue(FDownColor));
        // The n - 1 line is computed for the GD level but not shown; the
        // arrows of the mark plot take the line's direction colours.
        if (TPlotItem* hidden = FindPlot(FPlot2))
            if (kit::Series* series = hidden->ChartSeries()) series->setActive(false);
        if (TPlotItem* marks = FindPlot(FStrPeriod))
            if (auto* series = dynamic_cast<TSellBuySeries*>(marks->ChartSeries())) {
                series->SetBuyColor(static_cast<kit::Color>(FUpColor));
                series->SetSellColor(static_cast<kit::Color>(FDownColor));
            }
    }
    FBox->pen.width = GetVarToInt("BX_WIDTH", 2);
    FTPCheck = GetVarToInt("TP_CHECK", 0);
    FBCCheck = GetVarToInt("BC_CHECK", 0);
    FCVChecked = false;
    FBlink = GetVarToInt("UD_BLINK", 0);
    if (FSetupItem != nullptr) {
        TSetupChartPlots& plots = FSetupItem->Plots;
        plots.SetPlotVar(FPlot1, "BLINK", TSetupValue(FBlink > 0));
        if (FBlink > 0) {
            TColor target = 0x0A0AFF, invert = 0xFFC8FF;
            if (FBlink == 1) {
                target = FUpColor;
                invert = 0xFFB9FF;
                SetBlnToVar("UD", true);
            } else if (FBlink == 2) {
                target = FDownColor;
                invert = 0xFFFF00;
                SetBlnToVar("UD", true);
            }
            plots.SetPlotVar(FPlot1, "COLOR_TARGET", TSetupValue(target));
            if (plots.GetPlotVarInt(FPlot1, "COLOR_INVERT") == clNone)
                plots.SetPlotVar(FPlot1, "COLOR_INVERT", TSetupValue(invert));
        }
    }
    TInterFunction::Reset();
}

double TMovAvgFunction::Average(int End, int Count) const
{
    double sum = 0;
    for (int k = 0; k < Count; ++k) sum += FC->GetValue(End - k);
    return sum / Count;
}

void TMovAvgFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (!FQuoteValue) return;
    const int n = PeriodParam();
    const int i = Index;
    if (i < n) return;

    if (FIsAdd) {
        if (FOldColor1 != FCenterColor) FOldColor2 = FOldColor1;
        if (FTPSB1_2 > 0) FTPSB1 = FTPSB1_2;
        if (FTPSB2_2 > 0) FTPSB2 = FTPSB2_2;
        UndoDirectionChange();
    }

    const double a = Ma(FC, n);
    const int move = MaUpDown(FC, i, n);
    const TColor k = move < 0 ? FDownColor : (move > 0 ? FUpColor : FCenterColor);
    FOldColor1 = k;
    const double close = FC->GetValue(i);
    const double open = FO->GetValue(i);

    // TP: the close against the average.
    FTPSB1_2 = 0;
    bool marked = false;
    if (k == FDownColor && a > close && FTPSB1 != 1) {
        FTPSB1_2 = 1;
        if (FTPCheck == 1 || FTPCheck == 3) {
            Sell("TP", 0, FStrPeriod);
            marked = true;
        }
    } else if (k == FUpColor && a < close && FTPSB1 != 2) {
        FTPSB1_2 = 2;
        if (FTPCheck == 1 || FTPCheck == 2) {
            Buy("TP", 0, FStrPeriod);
            marked = true;
        }
    }
    if (!marked) NotSellBuy("TP", -1);

    // BC: the point a third of the way from the open to the close against
    // the average.
    FTPSB2_2 = 0;
    marked = false;
    const double p = open + (close - open) / 3;
    if (p < a && FTPSB2 != 1 && close < open) {
        FTPSB2_2 = 1;
        if (FBCCheck == 1 || FBCCheck == 3) {
            Sell("BC", 1, FStrPeriod);
            marked = true;
        }
    } else if (p > a && FTPSB2 != 2 && close > open) {
        FTPSB2_2 = 2;
        if (FBCCheck == 1 || FBCCheck == 2) {
            Buy("BC", 1, FStrPeriod);
            marked = true;
        }
    }
    if (!marked) NotSellBuy("BC", -1);

    UndoDirectionChange();
    if (GetVarToBln("UD", false))
        PlotEx(a, FPlot1, k);
    else
        Plot(a, FPlot1, -1);
    if (FBlink == 3 && i == FO->Count() - 1 && k != FCenterColor && k != FOldColor2) MarkDirectionChange(k);

    // An average of n - 1 closes exists only from a period of 2 on.
    if (n >= 2) Plot(Ma(FC, n - 1), FPlot2, -1);

    if (i == FO->Count() - 1) {
        CalcTC(i);
        CalcBox();
    }
}

void TMovAvgFunction::CalcTC(int i)
{
    const int n = PeriodParam();
    const int f = (Period() == 3 || !FIsAdd) ? 1 : 0;
    const int last = FC->Count() - 1;
    const double close = FC->GetValue(i);
    if (Period() == 1) {
        const int from = FIsAdd ? i : i - 1;
        FTC1 = Average(from, 19);
        FTC2 = Average(from, 59);
        FTC1Diff = FTC1 - close;
        FTC2Diff = FTC2 - close;
        if (FMonC && FMonC->Count() > 6) {
            FDMTC1 = 0;
            for (int k = 0; k < 5; ++k) FDMTC1 += FMonC->GetValue(FMonC->Count() - 2 - k);
            FDMTC1 /= 5;
            FDMTCDiff1 = FDMTC1 - close;
        }
        FTC1Color = SignColor(FTC1Diff, kBlack);
        FTC2Color = SignColor(FTC2Diff, kBlack);
        FDM1Color = SignColor(FDMTCDiff1, kBlack);
    } else {
        int b = 1;
        for (int j = f; j <= 8; ++j) {
            const double m1 = Average(last - j, n), m0 = Average(last - j - 1, n);
            const double x = FC->GetValue(last - j);
            if (m1 > m0 && m1 < x) {
                b = 1;
                break;
            }
            if (m1 < m0 && m1 > x) {
                b = 2;
                break;
            }
        }
        const double d1 = FC->GetValue(last - f - n + 1);
        const double d2 = FC->GetValue(last - f - n + 2);
        // Without an average of n - 1 closes (period 1) the level is d1 alone.
        const double e = n >= 2 ? Average(last - f, n - 1) : d1;
        FTC1 = b == 1 ? std::min(d1, e) : std::max(d1, e);
        FTC1Diff = FTC1 - close;
        FTC1Color = b == 1 ? kBlue : kRed;
        FTC2 = d2;
        FTC2Diff = d2 - close;
        FTC2Color = SignColor(FTC2Diff, FTC2Color);
    }
    FHasGC = n >= 2;
    if (FHasGC) {
        FGC = Average(last - f, n - 1);
        FGCDiff = FGC - close;
    }
}

void TMovAvgFunction::CalcBox()
{
    if (!FQuoteValue) return;
    const int n = PeriodParam();
    const int mode = FSetupItem ? FSetupItem->Mode() : 0;
    const int last = FC->Count() - 1;
    const int e = FBoxPos > n + 1 ? FBoxPos : last;
    const int s = e - n;
    if (s < 0) return;
    const double cs = FC->GetValue(s), ce = FC->GetValue(e), cn = FC->GetValue(s + 1);
    FBoxGap = ce - cs;
    kit::Pen pen = FBox->pen;
    pen.style = kit::PenStyle::Solid;
    pen.color = cs < ce ? kRed : (cs > ce ? kBlue : kBlack);
    if (pen.color == kRed && cn > ce) {
        pen.color = kBlue;
        pen.style = kit::PenStyle::DashDot;
    } else if (pen.color == kBlue && cn < ce) {
        pen.color = kRed;
        pen.style = kit::PenStyle::DashDot;
    }
    FBox->pen = pen;
    double high = FH->GetValue(s), low = FL->GetValue(s);
    for (int k = s + 1; k <= e; ++k) {
        high = std::max(high, FH->GetValue(k));
        low = std::min(low, FL->GetValue(k));
    }
    if (mode == 2)
        FBox->setPoints(e + 0.55, cs, s - 0.5, ce);
    else
        FBox->setPoints(e + 0.55, high, s - 0.5, low);
    FBox->setActive(mode == 1 || mode == 2);
    if (mode == 3) {
        const int style = pen.style == kit::PenStyle::DashDot ? 3 : 0;
        FBaseText = "[" + std::to_string(n) + "] " + FormatNumberTextA(2, cs) + "(" +
                    FormatNumberTextA(2, FC->GetValue(FIndex) - cs) + ")";
        SetBaseLine("MA", cs, pen.color, -1, style, false);
    } else {
        FBaseText.clear();
    }
    // The base line shows only in the box-line mode, with its text.
    if (TBaseItem* line = BaseLine())
        if (TColorLineToolEx* tool = line->Base()) {
            tool->setActive(mode == 3);
            tool->Text = FBaseText;
            tool->TextVisible = mode == 3;
        }
}

TBaseItem* TMovAvgFunction::BaseLine() const
{
    auto* output = dynamic_cast<TKivScriptObject*>(Script());
    return output ? output->BaseList().Find("MA") : nullptr;
}

TLineExSeries* TMovAvgFunction::Line()
{
    TPlotItem* plot = FindPlot(FPlot1);
    return plot ? dynamic_cast<TLineExSeries*>(plot->ChartSeries()) : nullptr;
}

void TMovAvgFunction::MarkDirectionChange(TColor K)
{
    TLineExSeries* line = Line();
    if (line == nullptr || line->count() <= 4) return;
    const kit::Color v = K == FUpColor ? kChangeUp : kChangeDown;
    const int count = line->count();
    for (int j = 0; j < 4; ++j) {
        FCVColor[static_cast<std::size_t>(j)] = line->pointColor(count - 1 - j);
        line->setPointColor(count - 1 - j, v);
    }
    FCVPos = count - 1;
    FCVChecked = true;
    line->SetTargetColor(v);
    line->InvertColor = v == kChangeUp ? kChangeUpInvert : kChangeDownInvert;
}

void TMovAvgFunction::UndoDirectionChange()
{
    if (!FCVChecked) return;
    FCVChecked = false;
    TLineExSeries* line = Line();
    if (line == nullptr) return;
    for (int j = 0; j < 4; ++j) {
        const int point = FCVPos - j;
        if (point >= 0 && point < line->count()) line->setPointColor(point, FCVColor[static_cast<std::size_t>(j)]);
    }
}

void TMovAvgFunction::MoveBox(int XValue)
{
    FBoxPos = XValue + PeriodParam() - 1;
    if (!FQuoteValue || FBoxPos + 1 >= FC->Count() || FBoxPos < 0) FBoxPos = 0;
    CalcBox();
}

std::vector<TMovAvgFunction::TTextLine> TMovAvgFunction::TCLines() const
{
    std::vector<TTextLine> lines;
    if (!FQuoteValue || !Flag("TC")) return lines;
    const int d = Digits();
    auto text = [d](const char* prefix, double level, double distance) {
        return prefix + FormatNumberText(d, level) + "(" + FormatNumberText(d, distance) + ")";
    };
    if (FQuoteValue->Period() == 1) lines.push_back({text("장기 ", FDMTC1, FDMTCDiff1), FDM1Color});
    lines.push_back({text("중기 ", FTC2, FTC2Diff), FTC2Color});
    lines.push_back({text("단기 ", FTC1, FTC1Diff), FTC1Color});
    return lines;
}

std::string TMovAvgFunction::GDText() const
{
    if (!FQuoteValue || !FHasGC || !Flag("GD")) return {};
    const int d = Digits();
    return FormatNumberText(d, FGC) + "(" + FormatNumberText(d, FGCDiff) + ") ";
}

void TMovAvgFunction::Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                           QPoint& RightTop, QPoint& RightBottom)
{
    TInterFunction::Draw(Top, Bottom, Left, Right, TopLeft, BottomLeft, RightTop, RightBottom);
    kit::Canvas* canvas = PaintCanvas();
    if (canvas == nullptr || !FQuoteValue) return;
    const kit::Font font = canvas->font();
    const kit::HAlign align = canvas->textAlign();
    const int mode = FSetupItem ? FSetupItem->Mode() : 0;

    // The box's change, ending at its right edge just above its top.
    if ((mode == 1 || mode == 2) && FBox->chart() != nullptr && FBox->count() >= 2) {
        const QString text = QString::fromStdString(FormatNumberText(Digits(), FBoxGap));
        kit::Font f = font;
        f.color = static_cast<kit::Color>(FBoxGap >= 0 ? kRed : kBlue);
        canvas->setFont(f);
        canvas->setTextAlign(kit::HAlign::Right);
        const int x0 = FBox->calcXPosValue(FBox->x(0));
        const int y0 = FBox->calcYPosValue(FBox->y(0));
        canvas->textOut(x0, y0 - canvas->textHeight(text) - 2, text);
        canvas->setTextAlign(align);
        canvas->setFont(font);
    }

    // The TC levels, one under the other, starting left of the pane's right
    // edge by the first line's width.
    const std::vector<TTextLine> lines = TCLines();
    if (!lines.empty()) {
        kit::Chart* chart = FParent->ParentSeries()->chart();
        kit::Font f = chart->chartFont();
        canvas->setFont(f);
        canvas->setTextAlign(kit::HAlign::Left);
        const int x = Right - canvas->textWidth(QString::fromStdString(lines.front().Text)) - 10;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const QString text = QString::fromStdString(lines[k].Text);
            f.color = static_cast<kit::Color>(lines[k].Color);
            canvas->setFont(f);
            canvas->textOut(x, RightTop.y(), text);
            RightTop.ry() += canvas->textHeight(text) + 3;
            // The middle-term line is the second last.
            if (k + 2 == lines.size() && x < RightTop.x()) RightTop.setX(x);
        }
        canvas->setTextAlign(align);
        canvas->setFont(font);
    }
}

void TMovAvgFunction::DrawReverse(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                                  QPoint& RightTop, QPoint& RightBottom)
{
    TInterFunction::DrawReverse(Top, Bottom, Left, Right, TopLeft, BottomLeft, RightTop, RightBottom);
    kit::Canvas* canvas = PaintCanvas();
    if (canvas == nullptr || !FQuoteValue) return;
    const std::string gd = GDText();
    if (gd.empty()) return;
    const kit::Font font = canvas->font();
    const kit::HAlign align = canvas->textAlign();
    kit::Font f = font;
    f.sizePt = 10;
    f.bold = true;
    // In the colour of the average's line.
    TPlotItem* plot = FindPlot(FPlot1);
    f.color = plot && plot->ChartSeries() ? plot->ChartSeries()->color : kit::clBlack;
    canvas->setFont(f);
    canvas->setTextAlign(kit::HAlign::Left);
    const QString text = QString::fromStdString(gd);
    RightBottom.rx() -= canvas->textWidth(text);
    canvas->textOut(RightBottom.x(), Bottom, text);
    canvas->setTextAlign(align);
    canvas->setFont(font);
}
