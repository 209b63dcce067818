#pragma once
// Bands: the stored form of a chart's panes for one period (vertical extent
// and catalogue entries), and the ordered list of a period's bands with the
// positions of the price and volume panes.
#include <vector>

#include <pugixml.hpp>

#include "UKivSetupItem.h"

class TSetupChartGroup;
class TChartSetupBands;
class TChartSetupPropItem;

// The live pane that shows a band, as the band sees it.
class TChartSetupBandPane {
public:
    virtual ~TChartSetupBandPane() = default;
    virtual void SetVertStart(double Value) = 0;
    virtual void SetVertEnd(double Value) = 0;
    // Whether the pane's value axis is drawn upside down.
    virtual bool IsInverted() const = 0;
};

class TChartSetupBand {
public:
    // Takes the list's period; the caller places the band in the list.
    explicit TChartSetupBand(TChartSetupBands* AOwner);
    // Frees both entry lists and takes the band out of its list, which
    // renumbers the remaining bands.
    ~TChartSetupBand();
    TChartSetupBand(const TChartSetupBand&) = delete;
    TChartSetupBand& operator=(const TChartSetupBand&) = delete;

    TChartSetupBands* SetupBands() const { return FSetupBands; }
    int BandIndex() const { return FBandIndex; }
    // Sets the index of the band and of every entry of both lists.
    void SetBandIndex(int Value);
    TSetupChartGroup* SetupGroup = nullptr;
    int Period = 0;
    double VertStart() const { return FVertStart; }
    double VertEnd() const { return FVertEnd; }
    // Store the value and move the showing pane with it.
    void SetVertStart(double Value);
    void SetVertEnd(double Value);
    TSetupChartItems& ChartSetup() { return FChartSetup; }
    const TSetupChartItems& ChartSetup() const { return FChartSetup; }
    TSetupChartItems& SignalSetup() { return FSignalSetup; }
    const TSetupChartItems& SignalSetup() const { return FSignalSetup; }
    TChartSetupBandPane* ChartItem = nullptr;

    // Appends a copy of the catalogue group's entry of the same chart type
    // and strategy; nullptr when the group has none or for another chart type.
    TSetupChartItem* Add(const TSetupChartItem& SetupItem);

    void Assign(const TChartSetupBand& Source);
    void Save(pugi::xml_node aNode) const;
    void Load(pugi::xml_node aNode);

private:
    friend class TChartSetupBands;
    TChartSetupBands* FSetupBands;
    int FBandIndex = 0;
    double FVertStart = 0;
    double FVertEnd = 0;
    TSetupChartItems FChartSetup;
    TSetupChartItems FSignalSetup;
};

class TChartSetupBands {
public:
    explicit TChartSetupBands(TChartSetupPropItem* AOwner = nullptr);
    ~TChartSetupBands();
    TChartSetupBands(const TChartSetupBands&) = delete;
    TChartSetupBands& operator=(const TChartSetupBands&) = delete;

    TChartSetupPropItem* Owner() const { return FOwner; }
    int Period() const { return FPeriod; }
    // The list's own period only; bands keep theirs.
    void SetPeriod(int Value) { FPeriod = Value; }
    TSetupChartGroup* SetupGroup() const { return FSetupGroup; }
    // The list's group and every band's group.
    void SetSetupGroup(TSetupChartGroup* Value);
    int CandlePos = -1;
    int VolumePos = -1;

    // A new band with the list's period and group: appended, or with
    // FirstAdd inserted at the top (the price and volume positions follow).
    TChartSetupBand* Add(bool FirstAdd);
    // Frees every band; the price and volume positions stay.
    void Clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    TChartSetupBand* Items(int i) const;
    // The first band whose list of the item's chart type holds its strategy.
    TChartSetupBand* Find(const TSetupChartItem* SetupItem) const;
    // Frees SetupItem when the band found for it holds this very entry.
    void Delete(TSetupChartItem* SetupItem);
    // Takes the band out without freeing it.
    void Remove(TChartSetupBand* aBand);
    // Lays the bands out from top to bottom; the price band takes three shares.
    void ResetSize();

    void Assign(const TChartSetupBands& Source);
    void Save(pugi::xml_node aNode) const;
    // Loads into an empty list (the caller clears it first).
    void Load(pugi::xml_node aNode);

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    void Renumber();

    TChartSetupPropItem* FOwner;
    int FPeriod = 0;
    TSetupChartGroup* FSetupGroup = nullptr;
    std::vector<TChartSetupBand*> FItems; // owned
};
