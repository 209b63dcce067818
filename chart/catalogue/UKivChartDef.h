#pragma once
// Enumerations shared by the catalogue, the chart and the chart functions, and
// the class reference through which the catalogue describes and creates a
// chart function.
#include <cstdint>
#include <initializer_list>
#include <string>

class TChartFunction;
class TQuoteValue;
class TSetupChartItem;

// The numbers are the values stored in layouts.
enum TChartType : int { ctChart = 0, ctSignal = 1 };
enum TBandType : int { csChart = 0, csCandle = 1, csVolume = 2 };
enum TChartMode : int { cmActive = 0, cmDebug = 1 };

// Members of TLegendType, bits 0 to 4 of one byte.
enum TLegendKind : int { ltStrategy = 0, ltTitle = 1, ltMode = 2, ltValue = 3, ltColorValue = 4 };

// What a plot's legend shows: a set over TLegendKind.
class TLegendType {
public:
    constexpr TLegendType() = default;
    constexpr TLegendType(std::initializer_list<TLegendKind> kinds)
    {
        for (TLegendKind k : kinds)
            FBits = static_cast<std::uint8_t>(FBits | (1u << k));
    }
    constexpr bool Has(TLegendKind k) const { return (FBits >> k) & 1u; }
    constexpr void Include(TLegendKind k) { FBits = static_cast<std::uint8_t>(FBits | (1u << k)); }
    constexpr void Exclude(TLegendKind k) { FBits = static_cast<std::uint8_t>(FBits & ~(1u << k)); }
    constexpr void Set(TLegendKind k, bool on) { on ? Include(k) : Exclude(k); }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr std::uint8_t Bits() const { return FBits; }
    constexpr bool operator==(const TLegendType&) const = default;

private:
    std::uint8_t FBits = 0;
};

// A chart function class as the catalogue sees it: its name, its two
// class-level registration operations, its class-level period check and a
// creator of new instances.
//
// RegClass fills a catalogue entry's identity (section, strategy, chart and
// band type, Single, modes); RegSetup adds its parameters, plots and base lines.
// Both run on an entry whose Period is final. CheckStrategy is asked before the
// chart adds the function (nullptr: every chart is accepted); a class that
// refuses a chart gives the text that tells the user what it accepts, which
// the chart hands to its host. Create returns a new function object that the
// caller owns (the chart hands it to the series it belongs to).
struct TFunctionClassInfo {
    const char* ClassName = "";
    void (*RegClass)(TSetupChartItem& Item) = nullptr;
    void (*RegSetup)(TSetupChartItem& Item) = nullptr;
    bool (*CheckStrategy)(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal) = nullptr;
    TChartFunction* (*Create)() = nullptr;
};

// The class reference of a catalogue entry (nil when none).
using TFunctionClass = const TFunctionClassInfo*;

// A new function object of the class, owned by the caller; nullptr for nil.
inline TChartFunction* CreateFunction(TFunctionClass aClass)
{
    if (aClass == nullptr || aClass->Create == nullptr)
        return nullptr;
    return aClass->Create();
}

// Whether the class accepts a chart of that period and step; Refusal (when
// given) takes the text of a refusal, empty when the class gave none.
inline bool CheckStrategy(TFunctionClass aClass, TQuoteValue* Value, int iPeriod, int iStep,
                          std::string* Refusal = nullptr)
{
    std::string text;
    const bool accepted = aClass == nullptr || aClass->CheckStrategy == nullptr ||
                          aClass->CheckStrategy(Value, iPeriod, iStep, text);
    if (Refusal) *Refusal = accepted ? std::string() : text;
    return accepted;
}

// The class reference of a built function class T, which offers the static
// operations RegClass(TSetupChartItem&) and RegSetup(TSetupChartItem&), an
// optional static CheckStrategy(TQuoteValue*, int, int, std::string&), and a default
// constructor. A class's unit defines its class reference as
//   namespace kivclass {
//   extern const TFunctionClassInfo TMovAvgFunction =
//       MakeFunctionClass<::TMovAvgFunction>("TMovAvgFunction");
//   }
template <class T>
constexpr TFunctionClassInfo MakeFunctionClass(const char* name)
{
    TFunctionClassInfo info;
    info.ClassName = name;
    info.RegClass = &T::RegClass;
    info.RegSetup = &T::RegSetup;
    if constexpr (requires { &T::CheckStrategy; })
        info.CheckStrategy = &T::CheckStrategy;
    info.Create = []() -> TChartFunction* { return new T(); };
    return info;
}
