/*
 * Formats and decorates one chart's drawing. The constructor hooks the time-axis labels, the
 * after-draw pass and the before-render pass to this object. The other handlers clip each series
 * to its pane, rewrite pane-axis labels and size bars from the zoom. FChartGroup is shared by
 * these passes, and every pass that reads it does nothing while it is null. Two caches keep the
 * work per frame small: label texts keyed by text and price format, and the close-button pixmap
 * keyed by the setup image.
 */
#include "UKivChartDraw.h"

#include <QPainter>
#include <cmath>

#include <QPixmap>
#include <QPoint>

#include "KitSeriesKinds.h"
#include "UKivChart.h"
#include "UKivChartGroup.h"
#include "UKivChartItem.h"
#include "UKivChartPen.h"
#include "UKivChartUtil.h"

namespace {

// The label text without "," read as a number; 0 when not numeric.
double LabelValue(const QString& Text)
{
    // Commas go before parsing, so "1,234.5" gives 1234.5; "abc" or an infinite value gives 0.
    QString plain = Text;
    plain.remove(QLatin1Char(','));
    bool ok = false;
    const double v = plain.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

} // namespace

TChartDraw::TChartDraw(TKivChart* AOwner) : FOwner(AOwner)
{
    // The lambdas hold this, so these hooks stay valid only while this object lives.
    FOwner->bottomAxis().onDrawLabel = [this](kit::Axis& a, int& x, int& y, QString& text, bool& draw) {
        HorizAxisDrawLabel(a, x, y, text, draw);
    };
    FOwner->onAfterDraw = [this](kit::Canvas& c) { ChartAfterDraw(c); };
    // Placement runs before rendering, so the tools draw the close buttons at their new places in
    // the same frame.
    FOwner->onBeforeRender = [this] { PlaceCloseButtons(); };
}

void TChartDraw::PlaceCloseButtons()
{
    if (FChartGroup == nullptr)
        return;
    for (int p = 0; p < FChartGroup->Count(); ++p) {
        TChartItem* pane = FChartGroup->Items(p);
        kit::AnnotationTool* close = pane->CloseButton();
        const kit::Axis* axis = pane->RightAxis();
        if (close == nullptr || axis == nullptr)
            continue;
        // Start and end may come in either order, so the button's top is one pixel below the
        // smaller. For an 800-pixel chart and an 11-pixel shape, left is 800 - 11 - 1 = 788.
        const auto [start, end] = axis->iStartEndPos();
        kit::TextShape& shape = close->shape();
        shape.left = FOwner->width() - shape.width - 1;
        shape.top = std::min(start, end) + 1;
    }
}

const QImage& TChartDraw::ChartBmp() const
{
    return FOwner->frame();
}

QString TChartDraw::AlarmLabelText(const std::string& Title, const std::string& Time)
{
    if (!Title.empty())
        return QString::fromStdString(Title);
    // "0930" gives "09:30", "093" gives "09:3" and "9" gives "9:".
    const std::string hh = Time.substr(0, std::min<std::size_t>(2, Time.size()));
    const std::string mm = Time.size() > 2 ? Time.substr(2, 2) : std::string();
    return QString::fromStdString(hh + ":" + mm);
}

void TChartDraw::HorizAxisDrawLabel(kit::Axis&, int& X, int& Y, QString& Text, bool&)
{
    kit::Canvas* canvas = FOwner->canvas();
    const TChartSetupProp& prop = FOwner->Prop();
    const int top = FOwner->chartRect().top();
    if (FOwner->QuoteValue()) {
        // A label matching the i-th alarm name gets a 2-pixel solid line up to the chart top. Its
        // text becomes the setup's i-th alarm title, or that alarm's time.
        static const QString names[3] = {QString::fromUtf8("경보1"), QString::fromUtf8("경보2"),
                                         QString::fromUtf8("경보3")};
        for (int i = 0; i < 3; ++i) {
            if (Text != names[i])
                continue;
            if (canvas) {
                kit::Pen pen = canvas->pen();
                pen.style = kit::PenStyle::Solid;
                pen.width = 2;
                canvas->setPen(pen);
                canvas->line(X, Y, X, top);
            }
            Text = AlarmLabelText(prop.AlarmTitle[static_cast<std::size_t>(i)],
                                  prop.AlarmTime[static_cast<std::size_t>(i)]);
            break;
        }
    }
    if (prop.DateLineVisible && canvas) {
        kit::Pen pen = canvas->pen();
        pen.color = static_cast<kit::Color>(prop.DateLineColor);
        pen.style = LineStyleToKitPen(prop.DateLineStyle);
        pen.width = 1;
        canvas->setPen(pen);
        canvas->line(X, Y, X, top);
        pen.style = kit::PenStyle::Clear;
        canvas->setPen(pen);
    }
}

QString TChartDraw::VertLabelText(const QString& Text, bool PricePane, const TQuoteGroup* Group)
{
    const double v = LabelValue(Text);
    const double m = std::fabs(v);
    // %.0f rounds: 123,456,789 gives "123M  ". 1,234,567 gives "1235K  ", while exactly 900000
    // falls through to the plain forms.
    if (m >= 90000000)
        return QString::asprintf("%.0fM  ", v / 1000000);
    if (m > 900000 && m < 90000000)
        return QString::asprintf("%.0fK  ", v / 1000);
    if (!PricePane) {
        QString plain = Text;
        plain.remove(QLatin1Char(','));
        // A positive field width right-aligns, so "12.5" becomes six blanks, then "12.5", then two
        // blanks.
        return QStringLiteral("%1  ").arg(plain, 10);
    }
    if (Group == nullptr) {
        QString plain = Text;
        plain.remove(QLatin1Char(','));
        return plain;
    }
    // The price text follows the group's Float, Base and BaseLen; the two trailing blanks are
    // added only when BaseLen is positive.
    QString out = QString::fromStdString(PriceToText(Group->Float(), Group->Base(), Group->BaseLen(), v));
    if (Group->BaseLen() > 0)
        out += QStringLiteral("  ");
    return out;
}

const QString& TChartDraw::LabelText(const QString& Text, bool PricePane, const TQuoteGroup* Group)
{
    // The key stores the group's format values, not its pointer, so groups with equal formats
    // share entries. With no group, HasGroup is false and the values are zero.
    TLabelKey key{Text, PricePane, Group != nullptr, Group ? Group->Float() : 0, Group ? Group->Base() : 0,
                  Group ? Group->BaseLen() : 0};
    if (auto it = FLabelTexts.find(key); it != FLabelTexts.end())
        return it->second;
    // A chart scrolled and zoomed all day meets many ranges: start over now
    // and then.
    if (FLabelTexts.size() >= 1024)
        FLabelTexts.clear();
    QString made = VertLabelText(Text, PricePane, Group);
    return FLabelTexts.emplace(std::move(key), std::move(made)).first->second;
}

void TChartDraw::VertAxisDrawLabel(kit::Axis& Sender, int& /*X*/, int& Y, QString& Text, bool& Draw)
{
    const TQuoteValuePtr& series = FOwner->QuoteValue();
    // With no quote series, Draw is left untouched and the text is kept.
    if (!series)
        return;
    Draw = true;
    bool price = false;
    // A pane counts as the price pane when its right axis is this Sender. If several panes match,
    // the last match decides; with no match, the plain form is used.
    if (FChartGroup)
        for (int i = 0; i < FChartGroup->Count(); ++i)
            if (FChartGroup->Items(i)->RightAxis() == &Sender)
                price = FChartGroup->Items(i)->IsPricePane();
    Text = LabelText(Text, price, series->Group());
    const TChartSetupProp& prop = FOwner->Prop();
    kit::Canvas* canvas = FOwner->canvas();
    if (canvas == nullptr)
        return;
    // The tick at x 50–55 sits 21 pixels below Y, and the previous pen is restored afterwards.
    if (prop.LeftLable) {
        const kit::Pen old = canvas->pen();
        canvas->setPen(kit::Pen{0x000000, 1, kit::PenStyle::Solid});
        canvas->line(55, Y + 21, 50, Y + 21);
        canvas->setPen(old);
    }
    // The left copy shows only inside the axis span. For an axis running 100–400, Y must lie from
    // 91 to 369.
    if (Y > Sender.iStartPos() - 10 && Y < Sender.iEndPos() - 30 && prop.LeftLable) {
        canvas->setTextAlign(kit::HAlign::Right);
        canvas->textOut(55, Y + 14, Text);
        canvas->setTextAlign(kit::HAlign::Left);
    }
    // The right-side copy is the kit's own label at (X, Y + 14); the draw flag stays set.
}

void TChartDraw::SeriesBeforeDraw(kit::Series& Sender, kit::Canvas& Canvas)
{
    const kit::Axis* h = Sender.horizAxis();
    const kit::Axis* v = Sender.vertAxis();
    if (h == nullptr || v == nullptr)
        return;
    const auto [left, end] = h->iStartEndPos();
    const auto [start, stop] = v->iStartEndPos();
    // The right edge leaves out the bottom axis's maximum offset, so series stop short of the
    // right-side gap. Min and max handle a reversed vertical axis.
    const int right = end - FOwner->bottomAxis().maximumOffset();
    Canvas.setClipRect(QRect(QPoint(left, std::min(start, stop)), QPoint(right, std::max(start, stop))));
}

void TChartDraw::SeriesAfterDraw(kit::Series&, kit::Canvas& Canvas)
{
    // This undoes the clip set in SeriesBeforeDraw for the same series.
    Canvas.clearClip();
}

void TChartDraw::ChartAfterDraw(kit::Canvas& Canvas)
{
    if (FOwner->QuoteValue())
        DrawLegend(Canvas);
    Canvas.clearClip();
    // The finished frame is the chart's own image (read through ChartBmp).
}

QImage TChartDraw::CloseBitmap()
{
    // The picture has a light grey fill, a grey frame on pixels 0–10 and a black cross from (3,3)
    // to (7,7).
    QImage image(11, 11, QImage::Format_RGB32);
    image.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter p(&image);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(0, 0, 10, 10);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(3, 3, 7, 7);
    p.drawLine(3, 7, 7, 3);
    return image;
}

const QPixmap& TChartDraw::CloseButtonPixmap()
{
    const QImage& image = FOwner->Prop().CloseButton;
    // A null setup image gives a null pixmap, and DrawLegend then skips the buttons. The image's
    // cacheKey tells when the pixmap must be made again.
    if (image.isNull()) {
        FCloseButton = QPixmap();
        FCloseButtonKey = 0;
    } else if (FCloseButton.isNull() || image.cacheKey() != FCloseButtonKey) {
        FCloseButton = QPixmap::fromImage(image);
        FCloseButtonKey = image.cacheKey();
    }
    return FCloseButton;
}

void TChartDraw::DrawLegend(kit::Canvas& Canvas)
{
    if (FChartGroup == nullptr)
        return;
    const QPixmap& button = CloseButtonPixmap();
    for (int p = 0; p < FChartGroup->Count(); ++p) {
        TChartItem* pane = FChartGroup->Items(p);
        kit::Axis* axis = pane->RightAxis();
        if (axis == nullptr)
            continue;
        const auto [first, last] = axis->iStartEndPos();
        const int start = std::min(first, last);
        const int end = std::max(first, last);
        if (const kit::AnnotationTool* close = pane->CloseButton(); close && !button.isNull()) {
            const kit::TextShape& shape = close->shape();
            Canvas.draw(QRect(shape.left, shape.top, shape.width, shape.height), button);
        }
        // The legend area is the pane's span less 3 pixels at the top and 15 at the bottom, from
        // the left margin plus 3 to the bottom axis's end.
        const int Top = start + 3;
        const int Bottom = end - 15;
        const int Left = FOwner->margins().left() + 3;
        const int Right = FOwner->bottomAxis().iEndPos();
        QPoint topLeft(Left, Top), bottomLeft(Left, Top), rightTop(Right, Top), rightBottom(Right, Bottom);
        TSubChartGroup& subs = pane->SubChart();
        for (int j = 0; j < subs.Count(); ++j)
            if (TChartFunction* f = subs.Items(j)->Func())
                f->Draw(Top, Bottom, Left, Right, topLeft, bottomLeft, rightTop, rightBottom);
        // Before the reverse pass, the x of all four points goes back to the edges while their y
        // is kept. DrawReverse then runs from the last function to the first.
        topLeft.setX(Left);
        bottomLeft.setX(Left);
        rightTop.setX(Right);
        rightBottom.setX(Right);
        for (int j = subs.Count() - 1; j >= 0; --j)
            if (TChartFunction* f = subs.Items(j)->Func())
                f->DrawReverse(Top, Bottom, Left, Right, topLeft, bottomLeft, rightTop, rightBottom);
    }
}

int TChartDraw::BarWidth(int w)
{
    // A width of 30 gives 26, 10 gives 8, and 2 or less gives 1.
    if (w > 20)
        return w - 4;
    if (w > 2)
        return w - 2;
    return 1;
}

void TChartDraw::ChangeSize()
{
    const kit::Axis& bottom = FOwner->bottomAxis();
    // The bars in view are the bottom axis's range, rounded.
    ChangeSize(static_cast<int>(std::lround(bottom.maximum() - bottom.minimum())));
}

void TChartDraw::ChangeSize(int n)
{
    if (n <= 0)
        return;
    const QMargins m = FOwner->margins();
    // Each bar also takes one pixel of gap. A chart 1000 wide with margins 60 and 40 and n = 90
    // gives (1000 - 100 - 90) / 90 = 9 pixels per bar, so a bar width of 7.
    const int w = (FOwner->width() - m.right() - m.left() - n) / n;
    FOwner->setTag(w);
    const int width = BarWidth(w);
    bool changed = false;
    for (int i = 0; i < FOwner->seriesCount(); ++i) {
        kit::Series* s = FOwner->series(i);
        if (s == nullptr || !s->active())
            continue;
        // Only candle, volume and bar series take the width, and the chart is repainted only when
        // some width actually changed.
        if (auto* candle = dynamic_cast<kit::CandleSeries*>(s)) {
            changed = changed || candle->candleWidth != width;
            candle->candleWidth = width;
        } else if (auto* volume = dynamic_cast<kit::VolumeSeries*>(s)) {
            changed = changed || volume->pen.width != width;
            volume->pen.width = width;
        } else if (auto* bar = dynamic_cast<kit::BarSeries*>(s)) {
            changed = changed || bar->barWidth != width;
            bar->barWidth = width;
        }
    }
    if (changed)
        FOwner->repaintChart();
}
