/*
 * Extends the kit line series with blinking and sparse marks. SetBlink starts or stops the timer.
 * Each BlinkTick flips BlinkMode, switches the next interval between 1 s and 3 s, and repaints.
 * resolveColor then swaps the target colour and InvertColor by phase for each point.
 * SetTargetColor and BlinkTick fill InvertColor from ContrastColor while it is unset.
 */
#include "UKivLineSeries.h"

#include "KitChart.h"

TLineExSeries::TLineExSeries(kit::Chart* chart)
    : kit::LineSeries(chart)
{
    // The first phase lasts 3000 ms. The timer only runs after SetBlink(true).
    FTimer.setInterval(3000);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { BlinkTick(); });
}

TLineExSeries::~TLineExSeries() = default;

kit::Color TLineExSeries::ContrastColor(kit::Color Value)
{
    kit::Color out = 0;
    // For example, parts 0xFF, 0x80 and 0x20 map to 0, 0xFF and 0xFF. Bits above the low 24 are
    // dropped.
    for (int shift = 0; shift <= 16; shift += 8) {
        const kit::Color part = (Value >> shift) & 0xFF;
        if (part <= 128)
            out |= kit::Color(0xFF) << shift;
    }
    return out;
}

void TLineExSeries::SetBlink(bool Value)
{
    FBlink = Value;
    if (Value)
        FTimer.start();
    else
        FTimer.stop();
}

void TLineExSeries::SetTargetColor(kit::Color Value)
{
    FTargetColor = Value;
    // An InvertColor that is already set is kept, even when the target changes later.
    if (InvertColor == kit::clNone)
        InvertColor = ContrastColor(Value);
}

void TLineExSeries::BlinkTick()
{
    // Without a target the timer stops, while Blink stays on.
    if (FTargetColor == kit::clNone) {
        FTimer.stop();
        return;
    }
    BlinkMode = !BlinkMode;
    // The contrast phase just entered lasts 1000 ms, and the return to the target lasts 3000 ms.
    FTimer.setInterval(BlinkMode ? 1000 : 3000);
    if (InvertColor == kit::clNone)
        InvertColor = ContrastColor(FTargetColor);
    if (chart())
        chart()->repaintChart();
}

kit::Color TLineExSeries::resolveColor(int i) const
{
    const kit::Color c = kit::LineSeries::resolveColor(i);
    if (!FBlink || FTargetColor == kit::clNone)
        return c;
    // The swap works both ways, so points whose own colour is InvertColor show the target colour
    // during the contrast phase.
    if (BlinkMode && c == FTargetColor)
        return InvertColor;
    if (!BlinkMode && c == InvertColor)
        return FTargetColor;
    return c;
}

// The first point always gets a mark; each later point gets one only when its value differs from
// the one before.
bool TLineExSeries::markVisible(int i) const { return i == 0 || y(i) != y(i - 1); }
