/*
 * Draws the price candles and the price pane's annotations. In the alarm mode, Execute passes bars
 * through ProcHighLow, which tracks the last swing high and swing low of the closes and flags a
 * close that breaks one so its candle can blink. In the plain mode, Execute plots the candle as it
 * is. When the parent's visible lock is set and the group market is "1", it also labels the event
 * coded in FK. Draw adds the price box and the highest and lowest labels. DrawReverse writes the
 * pending breakout level from the state that Execute leaves.
 */
#include "UKivFuncCandle.h"

#include <algorithm>
#include <cmath>

#include "UKivChartUtil.h"
#include "UKivFuncLabels.h"
#include "UKivSetupItem.h"

namespace kivclass {
extern const TFunctionClassInfo TCandleFunction = MakeFunctionClass<::TCandleFunction>("TCandleFunction");
}  // namespace kivclass

namespace {
const char* const kPlot = "가격";
constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kGrey = 0x808080;
constexpr TColor kWhite = 0xFFFFFF;
}  // namespace

TCandleFunction::TCandleFunction() = default;
TCandleFunction::~TCandleFunction() = default;

void TCandleFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Item.Section = "가격 지표";
    Item.Strategy = "가격";
    Item.ChartType = ctChart;
    Item.BandType = csCandle;
    Item.Single = true;
    // Mode 0 is the plain candle and mode 1 the alarm; Reset and Execute test Mode() against these
    // values.
    Item.AddMode("일반", "일반 캔들");
    Item.AddMode("경보", "캔들 깜박이 경보");
}

void TCandleFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot(kPlot, "CANDLE", 1)->LegendType = {ltStrategy, ltMode};
    // Saved with the layout and shown in the setup dialog; nothing reads them.
    Item.AddVar("경보주기1", TSetupValue::Const(5));
    Item.AddVar("경보주기2", TSetupValue::Const(20));
}

// Maps an event code to its label. Several codes share one label, and an unknown code gives an
// empty string.
std::string TCandleFunction::EventText(int K)
{
    switch (K) {
    case 10: return "권리락";
    case 20:
    case 91: return "배당락";
    case 30: return "권배락";
    case 40: return "액면분할";
    case 50: return "액면병합";
    case 60: return "중간배당";
    case 61:
    case 71: return "감자";
    case 70: return "권중배락";
    case 80: return "분배락";
    case 81: return "기업분할";
    default: return {};
    }
}

void TCandleFunction::Reset()
{
    FPlot = FindPlot(kPlot);
    FVisibleLock = FParent != nullptr && FParent->VisibleLock();
    FHighLowPos = FLastHighLow = FHighLow = 0;
    FCheckHigh = FCheckLow = 0;
    FPreHigh = FPreLow = 0;
    // The alarm mode lets the breakout candles blink.
    TPlotOptions options;
    options.CandleEffect = FSetupItem != nullptr && FSetupItem->Mode() != 0;
    SetPlotOptions(FPlot, options);
    TInterFunction::Reset();
}

void TCandleFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (!FQuoteValue) return;
    const int mode = FSetupItem ? FSetupItem->Mode() : 0;
    if (mode == 1)
        ProcHighLow(Index);
    else
        PlotCandle(FO->GetValue(Index), FH->GetValue(Index), FL->GetValue(Index), FC->GetValue(Index), FPlot, -1);

    const TQuoteGroup* group = FQuoteValue->Group();
    if (FVisibleLock && group != nullptr && group->Market() == "1") {
        // FK is rounded to the nearest integer; with no FK column, the code is 0.
        const int k = static_cast<int>(std::lround(FK ? FK->GetValue(Index) : 0.0));
        const std::string text = EventText(k);
        // A code with a label calls Sell, code 0 calls NotSellBuy, and any other code calls
        // neither.
        if (!text.empty())
            Sell(text, 0, text);
        else if (k == 0)
            NotSellBuy("", -1);
    }
}

void TCandleFunction::ProcHighLow(int Index)
{
    const int i = Index;
    auto c = [this](int k) { return FC->GetValue(k); };
    int effect = 0;
    // Bars before index 5 draw with no effect and leave the breakout state untouched.
    if (i >= 5) {
        // The breakout the finished bar showed is committed when the next bar
        // starts; a repeat of the same bar only recomputes it.
        if (FHighLowPos > 0 && FIsAdd) FHighLow = FLastHighLow;
        FHighLowPos = 0;
        // Bar i - 2 is a swing high when its close is strictly above both neighbours, so closes
        // 10, 12, 11 set FPreHigh to 12. A flat top does not count.
        if (c(i - 3) < c(i - 2) && c(i - 2) > c(i - 1)) {
            FPreHigh = c(i - 2);
            FCheckHigh = 1;
        }
        if (c(i - 3) > c(i - 2) && c(i - 2) < c(i - 1)) {
            FPreLow = c(i - 2);
            FCheckLow = 1;
        }
        // FHighLow blocks a second breakout in the same direction until the opposite one is
        // committed. While the high check is open and not blocked, the low check is not tested on
        // that bar. With FPreHigh 12, a close of 13 gives effect 2.
        if (FCheckHigh == 1 && FHighLow != 2) {
            if (c(i) > FPreHigh) {
                FHighLowPos = i;
                FLastHighLow = 2;
                effect = 2;
            }
        } else if (FCheckLow == 1 && FHighLow != 1) {
            if (c(i) < FPreLow) {
                FHighLowPos = i;
                FLastHighLow = 1;
                effect = 1;
            }
        }
    }
    // effect is 0 for none, 1 for a downward break and 2 for an upward break.
    PlotCandleEx(FO->GetValue(i), FH->GetValue(i), FL->GetValue(i), c(i), 0, effect, FPlot);
}

int TCandleFunction::Digits() const
{
    const TQuoteGroup* group = FQuoteValue ? FQuoteValue->Group() : nullptr;
    return group ? group->Float() : 0;
}

TCandleFunction::TLevelText TCandleFunction::LevelText() const
{
    TLevelText r;
    // Text appears only in the alarm mode and only under the same condition ProcHighLow tests
    // next, so it shows the level still to be broken. The distance is the level minus the current
    // close: FPreHigh 12.5 with a close of 12 gives 0.5.
    if (!FQuoteValue || FSetupItem == nullptr || FSetupItem->Mode() != 1) return r;
    const int d = Digits();
    const double close = FC->GetValue(FIndex);
    auto text = [d](const char* prefix, double level, double distance) {
        return prefix + FormatNumberText(d, level) + "(" + FormatNumberText(d, distance) + ")";
    };
    if (FCheckHigh == 1 && FHighLow != 2) {
        r.Text = text("H ", FPreHigh, FPreHigh - close);
        r.Color = kRed;
    } else if (FCheckLow == 1 && FHighLow != 1) {
        r.Text = text("L ", FPreLow, FPreLow - close);
        r.Color = kBlue;
    }
    return r;
}

TCandleFunction::TPriceBox TCandleFunction::PriceBox() const
{
    TPriceBox box;
    if (!FQuoteValue) return box;
    const int last = FC->Count() - 1;
    // Fewer than two closes leave the box invalid, and nothing is drawn.
    if (last < 1) return box;
    const TQuoteGroup* group = FQuoteValue->Group();
    const double c = FC->GetValue(FIndex);
    const int period = Period();
    // Periods 2, 3 and 4 measure the change from the previous close. Any other period measures it
    // from the group's PrePrice, or from 0 without a group.
    if (period == 2 || period == 3 || period == 4)
        box.Change = FIndex > 0 ? FC->GetValue(last) - FC->GetValue(last - 1) : 0;
    else
        box.Change = FC->GetValue(last) - (group ? group->PrePrice() : 0);
    const double delta = box.Change;
    box.Color = delta > 0 ? kRed : (delta < 0 ? kBlue : kGrey);
    const int digits = group ? group->Float() : 0;
    const int base = group ? group->Base() : 0;
    const int baseLen = group ? group->BaseLen() : 0;
    box.Price = PriceToText(digits, base, baseLen, c);
    const bool moved = delta > 0 || delta < 0;
    box.Delta = moved ? std::string(delta > 0 ? "▲" : "▼").append(PriceToText(digits, base, baseLen, std::fabs(delta)))
                      : std::string("0");
    // The rate is relative to the earlier price c - delta: a close of 110 with a change of 10
    // gives 10 / 100 * 100 = 10%. The rate stays empty when the close is not positive or the
    // earlier price is 0.
    if (c > 0 && c != delta) {
        const double rate = delta / (c - delta) * 100;
        box.Rate = rate > 0 || rate < 0
                       ? std::string(rate > 0 ? "(" : "(-").append(FormatNumberText(2, std::fabs(rate))).append("%)")
                       : std::string("0");
    }
    box.Valid = true;
    return box;
}

std::string TCandleFunction::ExtremeLabel(const char* Title, double Price, int Pos) const
{
    const TQuoteGroup* group = FQuoteValue ? FQuoteValue->Group() : nullptr;
    const int period = FQuoteValue ? FQuoteValue->Period() : 0;
    // Periods 5 and 6 label the bar with its time and any other period with its date. A group with
    // BaseLen above 0 formats the price through PriceToText; otherwise it uses plain digits.
    const std::string date =
        period == 5 || period == 6 ? FormatTimeText(TimeAt(Pos)) : FormatDateText(DateAt(Pos));
    if (group != nullptr && group->BaseLen() > 0)
        return Title + PriceToText(group->Float(), group->Base(), group->BaseLen(), Price) + " (" + date + ") ";
    return Title + FormatNumberText(Digits(), Price) + " (" + date + ") ";
}

std::string TCandleFunction::HighLabel(int Pos) const
{
    return ExtremeLabel(" 최고가 ", FH ? FH->GetValue(Pos) : 0, Pos);
}

std::string TCandleFunction::LowLabel(int Pos) const
{
    return ExtremeLabel(" 최저가 ", FL ? FL->GetValue(Pos) : 0, Pos);
}

void TCandleFunction::Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                           QPoint& RightTop, QPoint& RightBottom)
{
    TInterFunction::Draw(Top, Bottom, Left, Right, TopLeft, BottomLeft, RightTop, RightBottom);
    TFunctionCanvas* canvas = PaintCanvas();
    if (canvas == nullptr || !FQuoteValue) return;
    DrawPriceBox(*canvas);
    DrawHighLowLabels(*canvas);
}

void TCandleFunction::DrawPriceBox(TFunctionCanvas& Canvas)
{
    const TPriceBox box = PriceBox();
    if (!box.Valid || !Canvas.HasPaneAxis()) return;
    const int rowHeight = 14;
    const int x = Canvas.BottomEnd() + 6;
    int y = Canvas.ValuePixel(FC->GetValue(FIndex)) - 6;
    const int right = Canvas.ChartWidth();
    const int top = std::min(Canvas.PaneStart(), Canvas.PaneEnd());
    const int bottom = std::max(Canvas.PaneStart(), Canvas.PaneEnd());
    // The box is skipped when the close's row is above the pane or less than 24 pixels from its
    // bottom.
    if (y < top || y + 24 > bottom)
        return;
    // Every row inside the pane, and none under the pane's close box.
    const int height = (box.Rate.empty() ? 2 : 3) * rowHeight;
    // Example: with a pane bottom of 200, y at 170 and three rows (42 px), y moves up to 158.
    y = std::max(top, std::min(y, bottom - height));
    const QRect button = Canvas.PaneButton();
    if (button.isValid() && button.intersects(QRect(x, y, right - x, height)))
        y = button.bottom() + 2;
    TTextStyle style;
    style.SizePt = 8;
    auto row = [&](int Row, TColor Fill, TColor Text, const std::string& Value) {
        const QRect r(QPoint(x, y + Row * rowHeight), QPoint(right, y + (Row + 1) * rowHeight - 1));
        Canvas.FillRect(r, Fill);
        style.Color = Text;
        Canvas.TextOutCentered(r, Value, style);
    };
    // The price row has the direction colour as its fill and white text; the change and rate rows
    // reverse those colours.
    row(0, box.Color, kWhite, box.Price);
    row(1, kWhite, box.Color, box.Delta);
    if (!box.Rate.empty()) row(2, kWhite, box.Color, box.Rate);
}

void TCandleFunction::DrawHighLowLabels(TFunctionCanvas& Canvas)
{
    int maxPos = -1, minPos = -1;
    double hi = 0, lo = 0;
    // Nothing is drawn unless CandleExtremes finds both extremes and the date and time columns
    // exist. Both extremes must also lie at index 1 or later and within the bar count.
    if (!CandleExtremes(FPlot, maxPos, hi, minPos, lo) || FDate == nullptr || FTime == nullptr) return;
    if (maxPos < 1 || minPos < 1) return;
    if (BarCount() <= std::max(maxPos, minPos)) return;
    if (!Canvas.HasPaneAxis()) return;

    DrawExtremeLabels(Canvas, maxPos, hi, ExtremeLabel(" 최고가 ", hi, maxPos), minPos, lo,
                      ExtremeLabel(" 최저가 ", lo, minPos));
}

void TCandleFunction::DrawReverse(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                                  QPoint& RightTop, QPoint& RightBottom)
{
    TInterFunction::DrawReverse(Top, Bottom, Left, Right, TopLeft, BottomLeft, RightTop, RightBottom);
    TFunctionCanvas* canvas = PaintCanvas();
    if (canvas == nullptr) return;
    const TLevelText level = LevelText();
    if (level.Text.empty()) return;
    TTextStyle style;
    style.Color = level.Color;
    canvas->TextOut(BottomLeft.x(), Bottom, level.Text, style);
    // BottomLeft moves right by the text width so the next bottom-left text follows it.
    BottomLeft.rx() += canvas->TextWidth(level.Text, style);
}
