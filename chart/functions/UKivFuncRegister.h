#pragma once
// Helpers of the class registrations (RegClass, RegSetup): the catalogue
// identity of an entry, integer constants, legend contents, the labelled base
// line of a price sub-line and the colours the registrations name. A unit
// that registers a class writes "using namespace kivreg;" and calls them as
// the catalogue's placeholder registrations do, so that a registration moves
// from the placeholder file into its unit unchanged.
#include "UKivChartDef.h"
#include "UKivSetupItem.h"

namespace kivreg {

using V = TSetupValue;

// An integer constant of a registration (kinds 17/19, read and written as
// doubles); colours are passed as plain int (kind 3).
inline V N(long long v) { return TSetupValue::Const(v); }

// Section, strategy name, chart and band type, and whether one chart holds
// at most one entry of the class.
inline void Identity(TSetupChartItem& Item, const char* Section, const char* Strategy, TChartType ChartType,
                     TBandType BandType, bool Single)
{
    Item.Section = Section;
    Item.Strategy = Strategy;
    Item.ChartType = ChartType;
    Item.BandType = BandType;
    Item.Single = Single;
}

// Sets what the plot's legend shows; answers the plot.
inline TSetupChartPlot* Legend(TSetupChartPlot* Plot, TLegendType Legend)
{
    Plot->LegendType = Legend;
    return Plot;
}

// A sub-line's setup base line: value 0, labelled.
inline void SubLineBase(TSetupChartItem& Item, const char* Name, int Width, int Style)
{
    TSetupChartBaseLine* line = Item.Bases.AddBaseLine(0, Name);
    line->Width = Width;
    line->Style = Style;
    line->ValueVisible = true;
}

inline constexpr int clRed = 0x0000FF;
inline constexpr int clBlue = 0xFF0000;
inline constexpr int clYellow = 0x00FFFF;
inline constexpr int clGreen = 0x008000;
inline constexpr int clBlack = 0x000000;
inline constexpr int clWhite = 0xFFFFFF;

} // namespace kivreg
