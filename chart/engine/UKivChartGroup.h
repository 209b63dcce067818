#pragma once
// The panes of a chart, top to bottom, mirroring the chart settings' bands
// of the current period: where a new indicator goes, the rebuild from the
// bands, and the runs of every function after history and after a tick.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "UKivChartDef.h"
#include "UKivChartItem.h"
#include "UKivSetupObject.h"

class TChartFunction;
class TKivChart;
class TKivChartSetup;
class TChartSetupProp;
class TChartFactory;
class TChartSetupBands;

class TChartGroup {
public:
    explicit TChartGroup(TKivChart* AChart);
    ~TChartGroup();
    TChartGroup(const TChartGroup&) = delete;
    TChartGroup& operator=(const TChartGroup&) = delete;

    TKivChart* Chart() const { return FChart; }
    TKivChartSetup* Setup() const { return FSetup; }
    void SetSetup(TKivChartSetup* Value) { FSetup = Value; }
    int Count() const { return static_cast<int>(FItems.size()); }
    TChartItem* Items(int i) const;
    int IndexOf(const TChartItem* Item) const;

    // A new pane at the top (FirstAdd) or at the bottom, with its axis and close button.
    TChartItem* Add(bool FirstAdd);
    // Adds a strategy from a catalogue entry: its pane, the band's copy of
    // the entry and the indicator; nullptr when refused.
    TSubChartItem* AddChart(const TSetupChartItem& SetupItem);
    // The first indicator of that type whose strategy equals Strategy without regard to case.
    TSubChartItem* Find(TChartType ChartType, const std::string& Strategy) const;
    // The indicator whose entry is Entry (a band's copy); nullptr when none is.
    // The catalogue entries know nothing of the chart: the pairing of entries
    // and indicators is kept here, on the chart's side.
    TSubChartItem* SubItemOf(const TSetupChartItem* Entry) const;
    // The pane of the price (csCandle) or volume (csVolume) band; nullptr otherwise.
    TChartItem* FindChartItem(TBandType csType) const;
    // Removes the indicator and its entry; a pane left empty goes too.
    void DeleteSubItem(TSubChartItem* SubItem);
    // Every indicator of that type and exactly that strategy.
    void DeleteSubItem(TChartType ChartType, const std::string& Strategy);
    // Removes the pane and its band (the chart's OnDelStrategy fires per indicator).
    void DeleteItem(TChartItem* Item);
    // Frees every pane; the bands stay.
    void Clear();
    // Rebuilds the panes from the bands of the settings' current period.
    void Reset();

    // Moves the separator at the top of pane Lower to Percent of the chart
    // height: Lower's band starts there and the band of the pane above it
    // ends there, unless either pane would keep 3 per cent or less. False
    // when nothing moved.
    bool MoveSeparator(TChartItem* Lower, double Percent);
    void FindYMinMax();
    void FindYMinMax(const std::string& Key, const std::vector<std::string>& Fields);
    void ReExecute(const std::string& Key, const std::vector<std::string>& Fields);
    // True when at least one function received a new bar.
    bool LastUpdate(const std::string& Key, const std::vector<std::string>& Fields);
    // Turns the price pane's value axis upside down (or back).
    void Invert();

    TSetupValue GetStrategyValue(TChartType ChartType, const std::string& Strategy,
                                 const std::string& ValueName) const;
    bool SetStrategyValue(TChartType ChartType, const std::string& Strategy, const std::string& ValueName,
                          const TSetupValue& Value);

    // The settings' moving-average lists of the current period <-> the "MA"
    // and "VMA" indicators of the chart.
    void ChangeCandleMA();
    void ChangeVolumeMA();
    void UpdateCandleMA();
    void UpdateVolumeMA();

    // Every indicator, panes and indicators in order.
    std::vector<TSubChartItem*> SubItems() const;

private:
    TChartSetupBands* Bands() const;
    void BuildPaneLine(TChartItem* Item);
    void CandleToFront();
    bool ReadsField(const TChartFunction* Func, const std::string& Key,
                    const std::vector<std::string>& Fields) const;
    void ChangeMA(TSetupChartItems* List, const char* Strategy, int Limit);
    void UpdateMA(TSetupChartItems* List, const char* Strategy);

    TKivChart* FChart;
    TKivChartSetup* FSetup = nullptr;
    std::vector<std::unique_ptr<TChartItem>> FItems;
    // The moving-average list entries and the indicators they were filled
    // from (ChangeMA) or that they added (UpdateMA). An indicator removed
    // since is recognised by its absence from the panes, not reused.
    std::map<const TSetupChartItem*, TSubChartItem*> FListItems;
};

// Executes bar Bar of Func. When Func executed that bar last (a tick on the
// last bar), the bar runs again from what it held before its first
// execution: its output first puts back what the earlier executions wrote,
// and afterwards tells the chart only of what came out different. Every
// path that executes a bar of a function again goes through here.
void ExecuteBar(TChartFunction& Func, int Bar);
