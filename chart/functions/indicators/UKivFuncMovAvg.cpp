#include "UKivFuncMovAvg.h"

#include <algorithm>

#include "UKivChartUtil.h"
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TMovAvgFunction = MakeFunctionClass<::TMovAvgFunction>("TMovAvgFunction");
}  // namespace kivclass

namespace {
constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kBlack = 0x000000;
// Colours of a fresh change of direction, and what they blink against.
constexpr TColor kChangeUp = 0x0A0AFF;
constexpr TColor kChangeDown = 0xFF0101;
constexpr TColor kChangeUpInvert = 0xFFC8FF;
constexpr TColor kChangeDownInvert = 0xFFFF80;

TColor SignColor(double v, TColor zero) { return v > 0 ? kRed : (v < 0 ? kBlue : zero); }

// The names of the two marks, made once rather than on every bar.
const std::string kTPMark = "TP";
const std::string kBCMark = "BC";
}  // namespace

TMovAvgFunction::TMovAvgFunction() = default;
TMovAvgFunction::~TMovAvgFunction() = default;

// ---- registration -----------------------------------------------------------------

void TMovAvgFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "가격 지표", "MA", ctChart, csCandle, false);
    Item.AddMode("박스 표시없음", "");
    Item.AddMode("박스1        ", "");
    Item.AddMode("박스2        ", "");
    Item.AddMode("박스선       ", "");
}

void TMovAvgFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("MA1", "LINE", 1), {ltTitle});
    Legend(Item.AddPlot("MA2", "LINE", 1), {});
    Legend(Item.AddPlot("TP", "SELLBUY", 1), {});
    Item.AddBase("MA", 0.0, 0, 2, 0, false);
    Item.AddVar("PERIOD", N(5));
    Item.AddVar("TC", V(false));
    Item.AddVar("GD", V(false));
    Item.AddVar("UD", V(false));
    Item.AddVar("BX_WIDTH", N(2));
    Item.AddVar("UD_BLINK", N(0));
    Item.AddVar("CV_BLINK", N(0));  // saved with the layout; nothing reads it
    Item.AddVar("TP_CHECK", N(0));
    Item.AddVar("BC_CHECK", N(0));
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

// ---- the run ------------------------------------------------------------------------

void TMovAvgFunction::Initialize()
{
    // The box and its label are made before the run, so that the run's
    // Reset gives the box the BX_WIDTH pen; the user drags the box, which
    // moves it to the bar under the mouse.
    if (FBox == nullptr) FBox = AddShape(this);
    if (FBoxLabel == nullptr) FBoxLabel = AddLabel();
    TInterFunction::Initialize();
}

void TMovAvgFunction::Reset()
{
    FPeriod = GetVarToInt("PERIOD", 1);
    FTC = Flag("TC");
    FGD = Flag("GD");
    const int n = FPeriod;
    const int mode = FSetupItem ? FSetupItem->Mode() : 0;
    // The long TC level reads the monthly closes of a day chart; without the
    // TC lines nothing shows it, so the months are built only for them (a
    // change of TC resets the function, which builds them then).
    FUseMon = Period() == 1 && FTC;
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
        FLinePlot = FindPlot(FPlot1);
        FShortPlot = FindPlot(FPlot2);
        FMarkPlot = FindPlot(FStrPeriod);
        // The n - 1 line is computed for the GD level but not shown; the
        // arrows of the mark plot take the line's direction colours.
        TPlotOptions hidden, arrows;
        hidden.Visible = false;
        arrows.MarkColors = {FUpColor, FDownColor};
        SetPlotOptions(FShortPlot, hidden);
        SetPlotOptions(FMarkPlot, arrows);
    }
    if (FBox) FBox->SetPen(FBox->PenColor(), GetVarToInt("BX_WIDTH", 2), FBox->PenStyle());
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
    // Read after the blink settings, which may switch the colouring on.
    FUD = GetVarToBln("UD", false);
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
    const int n = FPeriod;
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
    // (A look-up, not a branch: the average turns up and down at random.)
    const TColor colours[3] = {FDownColor, FCenterColor, FUpColor};
    const TColor k = colours[move + 1];
    FOldColor1 = k;
    const double close = FC->GetValue(i);
    const double open = FO->GetValue(i);

    // TP: the close against the average. The rules' states show only in
    // their marks: a rule whose marks are off is not worked out.
    const bool tpOn = FTPCheck >= 1 && FTPCheck <= 3;
    FTPSB1_2 = 0;
    bool marked = false;
    if (tpOn && k == FDownColor && a > close && FTPSB1 != 1) {
        FTPSB1_2 = 1;
        if (FTPCheck == 1 || FTPCheck == 3) {
            Sell(kTPMark, 0, FStrPeriod);
            marked = true;
        }
    } else if (tpOn && k == FUpColor && a < close && FTPSB1 != 2) {
        FTPSB1_2 = 2;
        if (FTPCheck == 1 || FTPCheck == 2) {
            Buy(kTPMark, 0, FStrPeriod);
            marked = true;
        }
    }
    if (!marked) NotSellBuy(kTPMark, -1);

    // BC: the point a third of the way from the open to the close against
    // the average.
    FTPSB2_2 = 0;
    marked = false;
    const bool bcOn = FBCCheck >= 1 && FBCCheck <= 3;
    const double p = open + (close - open) / 3;
    if (bcOn && p < a && FTPSB2 != 1 && close < open) {
        FTPSB2_2 = 1;
        if (FBCCheck == 1 || FBCCheck == 3) {
            Sell(kBCMark, 1, FStrPeriod);
            marked = true;
        }
    } else if (bcOn && p > a && FTPSB2 != 2 && close > open) {
        FTPSB2_2 = 2;
        if (FBCCheck == 1 || FBCCheck == 2) {
            Buy(kBCMark, 1, FStrPeriod);
            marked = true;
        }
    }
    if (!marked) NotSellBuy(kBCMark, -1);

    UndoDirectionChange();
    if (FUD)
        PlotEx(a, FLinePlot, k);
    else
        Plot(a, FLinePlot, -1);
    if (FBlink == 3 && i == FO->Count() - 1 && k != FCenterColor && k != FOldColor2) MarkDirectionChange(k);

    // An average of n - 1 closes exists only from a period of 2 on.
    if (n >= 2) Plot(Ma(FC, n - 1), FShortPlot, -1);

    if (i == FO->Count() - 1) {
        CalcTC(i);
        CalcBox();
    }
}

void TMovAvgFunction::CalcTC(int i)
{
    const int n = FPeriod;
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
    if (!FQuoteValue || FBox == nullptr) return;
    const int n = FPeriod;
    const int mode = FSetupItem ? FSetupItem->Mode() : 0;
    const int last = FC->Count() - 1;
    const int e = FBoxPos > n + 1 ? FBoxPos : last;
    const int s = e - n;
    if (s < 0) return;
    const double cs = FC->GetValue(s), ce = FC->GetValue(e), cn = FC->GetValue(s + 1);
    FBoxGap = ce - cs;
    // Line-style codes: 0 solid, 3 dash-dot.
    int style = 0;
    TColor color = cs < ce ? kRed : (cs > ce ? kBlue : kBlack);
    if (color == kRed && cn > ce) {
        color = kBlue;
        style = 3;
    } else if (color == kBlue && cn < ce) {
        color = kRed;
        style = 3;
    }
    FBox->SetPen(color, FBox->PenWidth(), style);
    double high = FH->GetValue(s), low = FL->GetValue(s);
    for (int k = s + 1; k <= e; ++k) {
        high = std::max(high, FH->GetValue(k));
        low = std::min(low, FL->GetValue(k));
    }
    if (mode == 2)
        FBox->SetPoints(e + 0.55, cs, s - 0.5, ce);
    else
        FBox->SetPoints(e + 0.55, high, s - 0.5, low);
    FBox->SetVisible(mode == 1 || mode == 2);
    if (mode == 3) {
        FBaseText = std::string("[")
                        .append(std::to_string(n))
                        .append("] ")
                        .append(FormatNumberTextA(2, cs))
                        .append("(")
                        .append(FormatNumberTextA(2, FC->GetValue(FIndex) - cs))
                        .append(")");
        SetBaseLine("MA", cs, color, -1, style, false);
    } else {
        FBaseText.clear();
    }
    // The base line shows only in the box-line mode, with its text.
    SetBaseLineText("MA", mode == 3, FBaseText, mode == 3);
}

void TMovAvgFunction::MarkDirectionChange(TColor K)
{
    const int count = PointCount(FLinePlot);
    if (count <= 4) return;
    const TColor v = K == FUpColor ? kChangeUp : kChangeDown;
    for (int j = 0; j < 4; ++j) {
        FCVColor[static_cast<std::size_t>(j)] = PointColor(FLinePlot, count - 1 - j);
        SetPointColor(FLinePlot, count - 1 - j, v);
    }
    FCVPos = count - 1;
    FCVChecked = true;
    SetBlinkColors(FLinePlot, v, v == kChangeUp ? kChangeUpInvert : kChangeDownInvert);
}

void TMovAvgFunction::RestoreDirectionColors()
{
    FCVChecked = false;
    for (int j = 0; j < 4; ++j) SetPointColor(FLinePlot, FCVPos - j, FCVColor[static_cast<std::size_t>(j)]);
}

void TMovAvgFunction::MoveBox(int XValue)
{
    FBoxPos = XValue + FPeriod - 1;
    if (!FQuoteValue || FBoxPos + 1 >= FC->Count() || FBoxPos < 0) FBoxPos = 0;
    CalcBox();
}

std::vector<TMovAvgFunction::TTextLine> TMovAvgFunction::TCLines() const
{
    std::vector<TTextLine> lines;
    if (!FQuoteValue || !FTC) return lines;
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
    if (!FQuoteValue || !FHasGC || !FGD) return {};
    const int d = Digits();
    return FormatNumberText(d, FGC) + "(" + FormatNumberText(d, FGCDiff) + ") ";
}

// ---- drawing ----------------------------------------------------------------------

void TMovAvgFunction::Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                           QPoint& RightTop, QPoint& RightBottom)
{
    TInterFunction::Draw(Top, Bottom, Left, Right, TopLeft, BottomLeft, RightTop, RightBottom);
    TFunctionCanvas* canvas = PaintCanvas();
    if (canvas == nullptr || !FQuoteValue) return;
    const int mode = FSetupItem ? FSetupItem->Mode() : 0;

    // The box's change, ending at its right edge just above its top.
    int x0 = 0, y0 = 0;
    if ((mode == 1 || mode == 2) && FBox != nullptr && FBox->FirstCornerPixel(x0, y0)) {
        const std::string text = FormatNumberText(Digits(), FBoxGap);
        TTextStyle style;
        style.Color = FBoxGap >= 0 ? kRed : kBlue;
        canvas->TextOut(x0 - canvas->TextWidth(text, style), y0 - canvas->TextHeight(text, style) - 2, text, style);
    }

    // The TC levels, one under the other, starting left of the pane's right
    // edge by the first line's width, in the chart's font.
    const std::vector<TTextLine> lines = TCLines();
    if (!lines.empty()) {
        TTextStyle style;
        style.ChartFont = true;
        const int x = Right - canvas->TextWidth(lines.front().Text, style) - 10;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            style.Color = lines[k].Color;
            canvas->TextOut(x, RightTop.y(), lines[k].Text, style);
            RightTop.ry() += canvas->TextHeight(lines[k].Text, style) + 3;
            // The middle-term line is the second last.
            if (k + 2 == lines.size() && x < RightTop.x()) RightTop.setX(x);
        }
    }
}

void TMovAvgFunction::DrawReverse(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                                  QPoint& RightTop, QPoint& RightBottom)
{
    TInterFunction::DrawReverse(Top, Bottom, Left, Right, TopLeft, BottomLeft, RightTop, RightBottom);
    TFunctionCanvas* canvas = PaintCanvas();
    if (canvas == nullptr || !FQuoteValue) return;
    const std::string gd = GDText();
    if (gd.empty()) return;
    // Bold 10 points, in the colour of the average's line.
    TTextStyle style;
    style.SizePt = 10;
    style.Bold = true;
    const TColor line = PlotColor(FLinePlot);
    style.Color = line == clNone ? kBlack : line;
    RightBottom.rx() -= canvas->TextWidth(gd, style);
    canvas->TextOut(RightBottom.x(), Bottom, gd, style);
}
