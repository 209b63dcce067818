#pragma once
// The catalogue of chart functions: two master lists (indicators and price
// sub-lines, signal systems) and one group of both per period slot, filled by
// letting every registered class describe itself, in the fixed order of the
// registration table (UKivChartRegistry).
#include <memory>
#include <vector>

#include "UKivSetupItem.h"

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
    // Runs the whole registration: the catalogue is complete on return.
    explicit TKivChartSetup(void* AOwner = nullptr);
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
