/*
 * Keeps one process-wide pointer to the installed registration table and builds the catalogue from
 * it. The constructor first fills the master indicator and signal lists in table order, then makes
 * seven period groups and passes each group's two lists the matching master list. Groups are
 * stored in period order, so lookups by period map 1..7 to indices 0..6 and anything else yields
 * nullptr.
 */
#include "UKivChartSetup.h"

namespace {

// A function-local static starts as nullptr on first use, so the pointer is empty before any
// install, whatever the order of static initialisation.
const TChartRegistry*& Installed()
{
    static const TChartRegistry* registry = nullptr;
    return registry;
}

}  // namespace

void InstallChartRegistry(const TChartRegistry* Registry) { Installed() = Registry; }

// With nothing installed, callers get a default table: an empty class span and null CandleMA and
// VolumeMA.
const TChartRegistry& InstalledChartRegistry()
{
    static const TChartRegistry none;
    return Installed() ? *Installed() : none;
}

// ----------------------------------------------------------- TSetupChartGroup

TSetupChartGroup::TSetupChartGroup(TKivChartSetup* AOwner, int Period)
    : FOwner(AOwner)
    , FPeriod(Period)
    , FChartSetup(this, ctChart, Period)
    , FSignalSetup(this, ctSignal, Period)
{
}

TSetupChartItem* TSetupChartGroup::Find(TChartType ChartType, std::string_view Strategy) const
{
    if (ChartType == ctChart)
        return FChartSetup.Find(Strategy, -1);
    if (ChartType == ctSignal)
        return FSignalSetup.Find(Strategy, -1);
    return nullptr;
}

// ------------------------------------------------------------- TKivChartSetup

TKivChartSetup::TKivChartSetup(void* AOwner) : TKivChartSetup(AOwner, InstalledChartRegistry()) {}

TKivChartSetup::TKivChartSetup(void* AOwner, const TChartRegistry& Registry)
    : FOwner(AOwner)
    , FChartSetup(std::make_unique<TSetupChartItems>(this, ctChart, 0))
    , FSignalSetup(std::make_unique<TSetupChartItems>(this, ctSignal, 0))
{
    // Only a List of ctSignal goes to the signal list; any other value lands in the indicator
    // list.
    for (const TChartRegistration& reg : Registry.Classes)
        (reg.List == ctSignal ? *FSignalSetup : *FChartSetup).Add(reg.FuncClass);
    // Periods are pushed 1 to 7 in order, so FItems[i] holds the group of period i+1, which
    // GetSetupGroup relies on.
    for (int period = 1; period <= 7; ++period) {
        auto group = std::make_unique<TSetupChartGroup>(this, period);
        group->ChartSetup().Registry(*FChartSetup);
        group->SignalSetup().Registry(*FSignalSetup);
        FItems.push_back(std::move(group));
    }
}

// Groups are released before the master lists their own lists were handed, so no group outlives
// them.
TKivChartSetup::~TKivChartSetup()
{
    FItems.clear();
    FChartSetup.reset();
    FSignalSetup.reset();
}

TSetupChartGroup* TKivChartSetup::Items(int i) const
{
    // An out-of-range index gives nullptr instead of throwing.
    return i >= 0 && i < Count() ? FItems[static_cast<std::size_t>(i)].get() : nullptr;
}

TSetupChartGroup* TKivChartSetup::GetSetupGroup(int Period) const
{
    // For example Period 5 gives Items(4), the fifth group; Period 0 gives Items(-1), which is
    // nullptr.
    return Items(Period - 1);
}
