#pragma once
// The catalogue of chart functions: two master lists (indicators and price
// sub-lines, signal systems) and one group of both per period slot, filled by
// letting every registered class describe itself, in the fixed order of the
// registration table that the library hands the catalogue when it starts.
#include <memory>
#include <span>
#include <vector>

#include "UKivSetupItem.h"

// One registration of the order table: a class and the list that receives
// its entries (ctChart: the indicator list, ctSignal: the signal list).
struct TChartRegistration {
    TChartType List;
    TFunctionClass FuncClass;
};

// What the library hands the catalogue when it starts: every chart function
// class in the fixed order of the menus and of stored layouts, and the
// classes of the moving averages that each chart's settings keep for its
// price pane and its volume pane.
struct TChartRegistry {
    std::span<const TChartRegistration> Classes;
    TFunctionClass CandleMA = nullptr;
    TFunctionClass VolumeMA = nullptr;
};

// Hands the order table to the catalogue (nullptr takes it back). The table
// outlives every catalogue and chart settings object made after the call;
// what was registered before keeps its entries.
void InstallChartRegistry(const TChartRegistry* Registry);
// The table handed over; an empty one (no class) before any was.
const TChartRegistry& InstalledChartRegistry();

class TKivChartSetup;

class TSetupChartGroup {
public:
    TSetupChartGroup(TKivChartSetup* AOwner, int Period);

    TKivChartSetup* Owner() const { return FOwner; }
    int Period() const { return FPeriod; }
    TSetupChartItems& ChartSetup() { return FChartSetup; }
    const TSetupChartItems& ChartSetup() const { return FChartSetup; }
    TSetupChartItems& SignalSetup() { return FSignalSetup; }
    const TSetupChartItems& SignalSetup() const { return FSignalSetup; }

    // ctChart searches the indicator list, ctSignal the signal list (exact
    // strategy); nullptr otherwise or when absent.
    TSetupChartItem* Find(TChartType ChartType, std::string_view Strategy) const;
    // Copying a chart's settings keeps the target's own group.
    void Assign(const TSetupChartGroup&) {}

private:
    TKivChartSetup* FOwner;
    int FPeriod;
    TSetupChartItems FChartSetup;
    TSetupChartItems FSignalSetup;
};

class TKivChartSetup {
public:
    // Runs the whole registration of the installed order table: the
    // catalogue is complete on return.
    explicit TKivChartSetup(void* AOwner = nullptr);
    // The same with the order table given.
    TKivChartSetup(void* AOwner, const TChartRegistry& Registry);
    TKivChartSetup(const TKivChartSetup&) = delete;
    TKivChartSetup& operator=(const TKivChartSetup&) = delete;
    ~TKivChartSetup();

    TSetupChartItems& ChartSetup() { return *FChartSetup; }
    const TSetupChartItems& ChartSetup() const { return *FChartSetup; }
    TSetupChartItems& SignalSetup() { return *FSignalSetup; }
    const TSetupChartItems& SignalSetup() const { return *FSignalSetup; }
    int Count() const { return static_cast<int>(FItems.size()); }
    TSetupChartGroup* Items(int i) const;

    // The group of period 1..7 (1 day, 2 week, 3 month, 4 year, 5 minute,
    // 6 tick, 7 quarter); nullptr for any other period.
    TSetupChartGroup* GetSetupGroup(int Period) const;

    void* Owner() const { return FOwner; }

private:
    void* FOwner;
    std::unique_ptr<TSetupChartItems> FChartSetup;
    std::unique_ptr<TSetupChartItems> FSignalSetup;
    std::vector<std::unique_ptr<TSetupChartGroup>> FItems;
};
