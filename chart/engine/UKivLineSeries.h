#pragma once
// The line series of the chart functions' line plots: the kit's line series
// whose points of one target colour blink against a contrast colour (3 s in
// the target colour, 1 s in the contrast colour), and whose marks show only
// where the value changes.
#include <QTimer>

#include "KitSeriesKinds.h"

class TLineExSeries : public kit::LineSeries {
public:
    explicit TLineExSeries(kit::Chart* chart = nullptr);
    ~TLineExSeries() override;

    // The contrast of a colour: each of its red, green and blue parts goes
    // to 255 when it is 128 or less, else to 0.
    static kit::Color ContrastColor(kit::Color Value);

    bool BlinkMode = false; // the contrast phase is showing
    bool Blink() const { return FBlink; }
    // The blink timer runs exactly while Blink is on.
    void SetBlink(bool Value);
    kit::Color TargetColor() const { return FTargetColor; }
    // Also sets InvertColor to the contrast of Value while it has none.
    void SetTargetColor(kit::Color Value);
    kit::Color InvertColor = kit::clNone;

    // The blink timer (3000 ms, off at first) and its step.
    QTimer& BlinkTimer() { return FTimer; }
    void BlinkTick();

protected:
    kit::Color resolveColor(int i) const override;
    bool markVisible(int i) const override;

private:
    bool FBlink = false;
    kit::Color FTargetColor = kit::clNone;
    QTimer FTimer;
};
