/*
 * Shared helpers of the price sub-lines. They wrap the script's drawn base lines, the setup item's
 * base-line settings, the parent's signal sound, a counter that limits how often a near-level
 * sound repeats, a test for an unfinished day bar, and the four-line band that the 마틴게일 lines
 * draw.
 */
#include "UKivSubLineFrame.h"

#include "UKivChartUtil.h"
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

void TSubLineFunction::SetLine(const std::string& Name, TColor Color, double Value)
{
    // Only the name, value and colour vary; every other SetBaseLine argument is fixed here.
    SetBaseLine(Name, Value, Color, -1, -1, false);
}

TSetupChartBaseLine* TSubLineFunction::SetupLine(const std::string& Name) const
{
    return FSetupItem ? FSetupItem->Bases.Find(Name) : nullptr;
}

bool TSubLineFunction::LineValue(const std::string& Name, double& Value) const
{
    // Without a script, BaseLineValue is not called and Value keeps whatever the caller put in it.
    return Script() != nullptr && Script()->BaseLineValue(Name, Value);
}

void TSubLineFunction::BlinkLine(const std::string& Name, bool Blink, TColor InvertColor)
{
    if (Script()) Script()->SetBaseLineBlink(Name, Blink, InvertColor);
}

void TSubLineFunction::LineCaption(const std::string& Name, const std::string& Text, TLineCorner Corner,
                                   int FontSize)
{
    if (Script()) Script()->SetBaseLineCaption(Name, Text, Corner, FontSize, true);
}

void TSubLineFunction::Sound(int Kind)
{
    if (FParent) FParent->SignalSound(Kind, 0);
}

bool TSubLineFunction::CountSound(bool Near, int& Count) const
{
    if (!Near) {
        // Leaving the level resets the run, so the next approach can sound up to NearSounds times
        // again.
        Count = 0;
        return false;
    }
    // Bars of history never sound. Example: Count 9 sounds and becomes 10; at Count 10 nothing
    // sounds until the price moves away.
    if (!FIsLast || Count >= NearSounds) return false;
    ++Count;
    return true;
}

bool TSubLineFunction::DayForming() const
{
    const long long t = TimeNumber();
    // Per the header, 16000000 is 16:00:00.00. Examples: t 14302500 is forming; t 15000000 and t 0
    // are not.
    return t != 0 && t < 16000000 && t != 15000000;
}

void TSubLineFunction::BandLines(const std::string& MainName, double B)
{
    // Example: B 1000 gives 1000, 1050, 900 and 800. B 1234.5 puts the main line at 1234 (half to
    // even). B 0 puts all four lines at 0.
    SetLine(MainName, clSignalBlue, roundHalfEven(B));
    SetLine("마틴게일5%", clSignalRed, roundHalfEven(B * 1.05));
    SetLine("마틴게일-10%", clSignalRed, roundHalfEven(B * 0.9));
    SetLine("마틴게일-20%", clSignalRed, roundHalfEven(B * 0.8));
}

void TSubLineFunction::RegBandLines(TSetupChartItem& Item)
{
    using namespace kivreg;
    Legend(Item.AddPlot("마틴게일5%", "LINE", 1), {});
    SubLineBase(Item, "마틴게일5%", 1, 1);
    Legend(Item.AddPlot("마틴게일-10%", "LINE", 1), {});
    SubLineBase(Item, "마틴게일-10%", 1, 1);
    Legend(Item.AddPlot("마틴게일-20%", "LINE", 1), {});
    SubLineBase(Item, "마틴게일-20%", 1, 1);
}
