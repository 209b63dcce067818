#pragma once
// Enumerations shared by the catalogue, the chart and the functions. The
// numbers are the stored values.
#include <cstdint>

enum TChartType : int {
    ctChart = 0,  // indicator or price sub-line
    ctSignal = 1, // signal system
};

enum TBandType : int {
    csChart = 0,  // a pane of its own
    csCandle = 1, // the price pane
    csVolume = 2, // the volume pane
};

// What a plot's legend shows: a set of these bits in one byte.
enum TLegendKind : std::uint8_t {
    ltStrategy = 0,
    ltTitle = 1,
    ltMode = 2,
    ltValue = 3,
    ltColorValue = 4,
};
using TLegendType = std::uint8_t;
constexpr TLegendType LegendBit(TLegendKind Kind) { return static_cast<TLegendType>(1u << Kind); }

enum TChartMode : int {
    cmActive = 0,
    cmDebug = 1,
};
