#pragma once
// The candle series of the chart functions' candle plots: the kit's candle
// series with two extra value columns ("Size": a candle's width in bars,
// "Effect": its effect code), drawing modes that draw only the last or every
// candle at its own width, and an effect phase that recolours and widens
// marked candles on a timer.
#include <QTimer>

#include "KitSeriesKinds.h"

class TCandleExSeries : public kit::CandleSeries {
public:
    explicit TCandleExSeries(kit::Chart* chart = nullptr);
    ~TCandleExSeries() override;

    // Adds a candle at X = ADate (the bar index) with its Size and Effect
    // values; in a mode other than 0 the series first takes position 2 of
    // the chart's series list (when the chart has that many). Returns the
    // new point's index.
    int AddOHLCEx(double ADate, double AOpen, double AHigh, double ALow, double AClose, double ASize, double AType);

    // The highest high and lowest low over the points StartPos..EndPos
    // (positions past the last point skipped; the first of equal extremes
    // wins); widens dMinValue / dMaxValue with them.
    void FindYMinMax(int StartPos, int EndPos, int& iMinPos, int& iMaxPos, double& dMinValue, double& dMaxValue);
    int MaxXPos = -1, MinXPos = -1;

    // 0 all candles; 1 only the last, at its Size width; 2 every candle at
    // its Size width; 3 and above nothing.
    int Mode() const { return FMode; }
    void SetMode(int Value);

    // Effect colours on; starts or stops the effect timer.
    bool Effect() const { return FEffect; }
    void SetEffect(bool Value);
    // Normal phase in tenths of a second; 0 stops the timer.
    int EffectTime() const { return FEffectTime; }
    void SetEffectTime(int Value);
    // Effect phase in tenths of a second; 0 stops the timer.
    int EffectKeep() const { return FEffectKeep; }
    void SetEffectKeep(int Value);
    kit::Color EffectUpColor = 0xFF80FF;
    kit::Color EffectDownColor = 0x000000;

    kit::ValueList& SizeValues() { return *FSize; }
    kit::ValueList& EffectValues() { return *FEffectValues; }

    // The effect timer (100 ms, off at first) and its phase: 1 while the
    // effect shows, 0 otherwise. EffectTick is the timer's step.
    QTimer& EffectTimer() { return FTimer; }
    int EffectPhase() const { return FPhase; }
    void EffectTick();

    // The candle width of point i from its Size value: 5 for Size 0;
    // otherwise w = the pixel span of Size bars - 1 (at least 1), then w - 4
    // above 20, w - 2 from 3 to 20, else 1.
    int SizeWidth(int i) const;

protected:
    void drawPoint(kit::Canvas& c, int i) override;
    double maxHalfWidth() const override { return FMaxSize / 2; }
    // Body from x - Left to x + Right (both included), wick around it.
    void drawCandleEx(kit::Canvas& c, int i, kit::Color Color, int Left, int Right, int BodyTransparency);

private:
    kit::ValueList* FSize;
    kit::ValueList* FEffectValues;
    int FMode = 0;
    bool FEffect = false;
    int FEffectTime = 1;
    int FEffectKeep = 20;
    QTimer FTimer;
    int FPhase = 0;
    double FMaxSize = 0;
};
