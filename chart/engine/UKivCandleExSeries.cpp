/*
 * Draws the chart functions' candles from the kit's OHLC data plus two value columns kept at the
 * same point index: Size (the candle's width in bars) and Effect (a code that recolours it).
 * AddOHLCEx writes a candle and both extra values together and grows FMaxSize, which maxHalfWidth
 * hands to the kit as half the widest candle. drawPoint picks width and colour from the mode and
 * the effect phase, then drawCandleEx paints the wick and body. The timer runs EffectTick, which
 * flips FPhase between 0 and 1, alternates the interval between the two phase lengths, and
 * repaints the chart on each flip.
 */
#include "UKivCandleExSeries.h"

#include "KitAxis.h"
#include "KitChart.h"

#include <algorithm>
#include <cmath>
#include <utility>

TCandleExSeries::TCandleExSeries(kit::Chart* chart)
    : kit::CandleSeries(chart)
{
    // Both lists are made once here; the pointers stay valid for the series' life and are read by
    // point index in AddOHLCEx, SizeWidth and drawPoint.
    FSize = &addValueList(QStringLiteral("Size"));
    FEffectValues = &addValueList(QStringLiteral("Effect"));
    FTimer.setInterval(100);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { EffectTick(); });
}

TCandleExSeries::~TCandleExSeries() = default;

int TCandleExSeries::AddOHLCEx(double ADate, double AOpen, double AHigh, double ALow, double AClose, double ASize,
    double AType)
{
    kit::Chart* ch = chart();
    if (FMode != 0 && ch && ch->seriesCount() >= 3)
        ch->exchangeSeries(ch->seriesIndex(this), 2);
    const int i = addOHLC(ADate, AOpen, AHigh, ALow, AClose);
    FSize->set(i, ASize);
    FEffectValues->set(i, AType);
    // The absolute value is used, so a negative Size widens the half-width reported by
    // maxHalfWidth just as a positive one does.
    FMaxSize = std::max(FMaxSize, std::abs(ASize));
    return i;
}

void TCandleExSeries::FindYMinMax(int StartPos, int EndPos, int& iMinPos, int& iMaxPos, double& dMinValue,
    double& dMaxValue)
{
    MaxXPos = -1;
    MinXPos = -1;
    // Sentinels that any real high or low replaces; when no point falls in range, MaxXPos and
    // MinXPos stay -1.
    double hi = -99999999999999.0, lo = 99999999999999.0;
    // Candles stand on consecutive bars from the first candle's bar, which
    // is bar 0 unless the plot started later.
    const int first = count() > 0 ? static_cast<int>(std::lround(x(0))) : 0;
    // Bar positions become point indices by subtracting the first candle's bar. With first = 10,
    // StartPos 12 and EndPos 15, p runs 2..5, and stops early at count(); the positions stored are
    // point indices, not bars.
    for (int p = std::max(0, StartPos - first); p <= EndPos - first && p < count(); ++p) {
        if (high(p) > hi) {
            hi = high(p);
            MaxXPos = p;
        }
        if (low(p) < lo) {
            lo = low(p);
            MinXPos = p;
        }
    }
    if (hi > dMaxValue) {
        dMaxValue = hi;
        iMaxPos = MaxXPos;
    }
    if (lo < dMinValue) {
        dMinValue = lo;
        iMinPos = MinXPos;
    }
}

void TCandleExSeries::SetMode(int Value)
{
    if (Value == FMode)
        return;
    FMode = Value;
    dataChanged();
}

void TCandleExSeries::SetEffect(bool Value)
{
    FEffect = Value;
    if (Value)
        FTimer.start();
    else
        FTimer.stop();
}

void TCandleExSeries::SetEffectTime(int Value)
{
    FEffectTime = Value;
    if (Value == 0)
        FTimer.stop();
}

void TCandleExSeries::SetEffectKeep(int Value)
{
    FEffectKeep = Value;
    if (Value == 0)
        FTimer.stop();
}

void TCandleExSeries::EffectTick()
{
    // A zero length for either phase ends the cycle and resets the phase to 0, so the effect
    // colours do not stay on screen.
    if (FEffectKeep == 0 || FEffectTime == 0) {
        FTimer.stop();
        FPhase = 0;
        return;
    }
    // From phase 0 the effect shows next, for EffectKeep tenths (default 20, so 2000 ms); from
    // phase 1 the normal look returns for EffectTime tenths (default 1, so 100 ms).
    if (FPhase == 1) {
        FPhase = 0;
        FTimer.setInterval(FEffectTime * 100);
    } else {
        FPhase = 1;
        FTimer.setInterval(FEffectKeep * 100);
    }
    if (chart())
        chart()->repaintChart();
}

int TCandleExSeries::SizeWidth(int i) const
{
    const double size = (*FSize)[i];
    if (size == 0)
        return 5;
    // Pixel span of Size bars centred on the point. With Size 3 and 10 px per bar, w = 30 - 1 =
    // 29, above 20, so 25 is returned. A negative span becomes 1 and then returns 1 through the
    // last branch.
    int w = calcXPosValue(x(i) + size / 2) - calcXPosValue(x(i) - size / 2) - 1;
    if (w < 0)
        w = 1;
    if (w > 20)
        return w - 4;
    if (w >= 3)
        return w - 2;
    return 1;
}

void TCandleExSeries::drawPoint(kit::Canvas& c, int i)
{
    if (FMode >= 3)
        return;
    // Modes 1 and 2 use the per-candle Size width; mode 1 also skips every point except the last.
    const bool sized = FMode == 1 || FMode == 2;
    if (FMode == 1 && i != count() - 1)
        return;
    const int width = std::max(0, sized ? SizeWidth(i) : candleWidth);

    kit::Color up = upColor, down = downColor;
    // On an inverted axis a rise is drawn downward, so the two colours swap to keep the meaning.
    if (vertAxis() && vertAxis()->inverted())
        std::swap(up, down);
    bool widened = false;
    // During the effect phase, code 1 draws the whole candle in EffectDownColor and code 2 in
    // EffectUpColor whatever its direction; any positive code doubles both half widths.
    if (FEffect && FPhase == 1) {
        const double e = std::nearbyint((*FEffectValues)[i]);
        if (e == 1)
            up = down = EffectDownColor;
        else if (e == 2)
            up = down = EffectUpColor;
        widened = e > 0;
    }
    const double o = open(i), cl = close(i);
    kit::Color colour;
    if (o > cl)
        colour = down;
    else if (o < cl)
        colour = up;
    else
        colour = (i > 0 && close(i - 1) > cl) ? down : up;
    setPointColor(i, colour);

    // An odd width puts the extra pixel on the right: width 5 gives 2 left and 3 right of the
    // centre.
    const int w1 = width / 2, w2 = width - w1;
    drawCandleEx(c, i, colour, widened ? 2 * w1 : w1, widened ? 2 * w2 : w2, sized ? 40 : 0);
}

void TCandleExSeries::drawCandleEx(kit::Canvas& c, int i, kit::Color Color, int Left, int Right, int BodyTransparency)
{
    const int px = paintX(x(i));
    const int yo = paintY(open(i)), yc = paintY(close(i));
    const QRect body(QPoint(px - Left, std::min(yo, yc)), QPoint(px + Right, std::max(yo, yc)));
    const int yh = paintY(high(i)), yl = paintY(low(i));
    const int top = std::min(yh, yl), bottom = std::max(yh, yl);
    // the wick in two pieces, never through the body
    if (top < body.top())
        c.fillRect(QRect(QPoint(px, top), QPoint(px, body.top() - 1)), Color);
    if (bottom > body.bottom())
        c.fillRect(QRect(QPoint(px, body.bottom() + 1), QPoint(px, bottom)), Color);
    if (BodyTransparency > 0) {
        // blended on top of whatever transparency the series already has
        QPainter& p = c.painter();
        const qreal old = p.opacity();
        // Opacity multiplies the existing one: at 1.0 with 40 the body draws at 0.6; the old value
        // is put back for the wick and later points.
        p.setOpacity(old * (1.0 - std::clamp(BodyTransparency, 0, 100) / 100.0));
        c.fillRect(body, Color);
        p.setOpacity(old);
    } else {
        c.fillRect(body, Color);
    }
}
