#pragma once
// What the price sub-lines share: each draws horizontal base lines over the
// prices at levels computed from the bars, the day or month aggregates or the
// price board. A base line has one value, so each execution overwrites it and
// the line shows the level of the last bar executed. Some lines blink and
// sound the chart's buy or sell sound while the price stands near them.
#include <string>

#include "UKivSignalFrame.h"

class TSetupChartBaseLine;

// The colours a base line blinks to: light pink for a line drawn red, aqua
// for one drawn blue.
inline constexpr TColor clBlinkPink = 0xFFB9FF;
inline constexpr TColor clBlinkAqua = 0xFFFF00;

class TSubLineFunction : public TSignalFunction {
protected:
    // Sets base line Name to Value in Color, keeping its width and style.
    void SetLine(const std::string& Name, TColor Color, double Value);
    // The base line of that name in the catalogue item's settings; nullptr
    // when there is none.
    TSetupChartBaseLine* SetupLine(const std::string& Name) const;
    // The value of the drawn base line Name; false while it does not exist.
    bool LineValue(const std::string& Name, double& Value) const;
    // Starts or stops the blinking of base line Name (InvertColor: the colour
    // it blinks to, clNone keeps it).
    void BlinkLine(const std::string& Name, bool Blink, TColor InvertColor = clNone);
    // The caption of base line Name.
    void LineCaption(const std::string& Name, const std::string& Text, TLineCorner Corner, int FontSize);
    // The chart's buy (2) or sell (1) sound, where the chart's sound switch
    // is on.
    void Sound(int Kind);

    // Counts the sounds given in a row while the price stays near a level:
    // at most NearSounds, and only for the last bar, whose executions follow
    // the real-time updates (the bars of history stay silent). A price away
    // from the level starts the count again. Answers whether to sound.
    static constexpr int NearSounds = 10;
    bool CountSound(bool Near, int& Count) const;

    // The current day's bar is still forming: its time is set and before the
    // close of the trading day (16:00:00.00, 15:00:00.00 counting as closed).
    bool DayForming() const;

    // The band of a rising long average from its base level B: the main
    // line MainName at B in blue, and "마틴게일5%", "마틴게일-10%" and
    // "마틴게일-20%" at 105 %, 90 % and 80 % of B in red, each rounded to a
    // whole number (halves to even).
    void BandLines(const std::string& MainName, double B);
    // Registers the three band lines after the main line: plots without a
    // legend and dotted lines of width 1.
    static void RegBandLines(TSetupChartItem& Item);
};
