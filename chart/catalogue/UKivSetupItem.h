#pragma once
// A catalogue entry: one chart function (indicator, price sub-line or signal
// system) with its identity, pane, modes, parameters, plots, base lines,
// trade settings and class; and the ordered list that owns such entries.
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "UKivChartDef.h"
#include "UKivSetupObject.h"
#include "UKivSetupTrade.h"

class TSetupChartItems;
class TChartSetupBand;

class TSetupChartItem {
public:
    // An entry created by a list takes the list as owner and the list's
    // period; an entry created without a list has neither (period 0).
    explicit TSetupChartItem(TSetupChartItems* AOwner = nullptr);
    virtual ~TSetupChartItem();
    TSetupChartItem(const TSetupChartItem&) = delete;
    TSetupChartItem& operator=(const TSetupChartItem&) = delete;

    bool Active = false;
    bool Single = false;
    bool SingleLegend = false;
    int BandIndex = -1;
    int Period = 0;
    int Step = 0;
    TChartMode ChartMode = cmActive;
    TChartType ChartType = ctChart;
    TBandType BandType = csChart;
    std::string Section;
    std::string Strategy;
    std::string Legend;
    int Tag = 0;
    int Multiplier = 0;
    TChartFunction* Func = nullptr;
    TFunctionClass FuncClass = nullptr;
    TSetupChartVars Vars;
    TSetupChartPlots Plots;
    TSetupChartBaseLines Bases;
    TTradeSetup TradeSetup;
    TChartSetupBand* SetupBand = nullptr;
    std::vector<std::string> ModeTitle;
    std::vector<std::string> ModeMemo;
    std::vector<std::string> Source;

    TSetupChartItems* Owner() const { return FOwner; }
    // Index in the owner list; -1 without owner.
    int Pos() const;
    int Mode() const { return FMode; }
    // A valid index selects that mode (legend := its trimmed title); any
    // other value selects mode 0 (legend := its trimmed title when a mode exists).
    void SetMode(int Value);
    int ModeCount() const { return static_cast<int>(ModeTitle.size()); }

    // Appends a mode; returns the new number of modes.
    int AddMode(std::string_view Title, std::string_view Memo);
    TSetupChartVar* AddVar(std::string_view VarName, const TSetupValue& Value);
    TSetupChartPlot* AddPlot(std::string_view PlotName, std::string_view SeriesName, int Period);
    TSetupChartBaseLine* AddBase(std::string_view BaseLineName, double Value, int Color, int Width, int Style,
        bool ValueVisible);
    // The parameter's value; the integer 0 when there is none.
    TSetupValue GetVar(std::string_view VarName) const;
    // Sets an existing parameter; nullptr (and nothing created) when absent.
    TSetupChartVar* SetVar(std::string_view VarName, const TSetupValue& Value);

    // "BAND<period>_<band>_<pos>" for a pane entry, otherwise
    // "<strategy>_<period>" followed by "_<pos>" when the entry is in a list.
    std::string DespSection() const;
    // The parameter values joined by ",": numbers in the shortest form,
    // the first value (and text values) as text.
    virtual std::string DespSetup() const;

    void Assign(const TSetupChartItem& Source);
    void Save(pugi::xml_node aNode) const;
    void Load(pugi::xml_node aNode);

private:
    friend class TSetupChartItems;
    TSetupChartItems* FOwner = nullptr;
    int FMode = 0;
};

class TSetupChartItems {
public:
    TSetupChartItems(void* AOwner, TChartType ChartType, int Period);
    virtual ~TSetupChartItems();
    TSetupChartItems(const TSetupChartItems&) = delete;
    TSetupChartItems& operator=(const TSetupChartItems&) = delete;

    // A new entry registered by the class (RegClass, then RegSetup).
    TSetupChartItem* Add(TFunctionClass aClass);
    // A new empty entry with this list's band index and period.
    TSetupChartItem* Add(std::string_view Section, std::string_view Strategy);
    // A new entry copied from SetupItem; a signal always goes on the price pane.
    TSetupChartItem* Add(const TSetupChartItem& SetupItem);

    // Match number Pos (from 0; a negative Pos means the first) among the
    // entries whose strategy equals Strategy exactly.
    TSetupChartItem* Find(std::string_view Strategy, int Pos = -1) const;
    // Frees SetupItem when this list holds it.
    void Delete(TSetupChartItem* SetupItem);
    void Clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    TSetupChartItem* Items(int i) const;
    int IndexOf(const TSetupChartItem* Item) const;
    // Re-creates this list from the classes of Source, in Source's order.
    void Registry(const TSetupChartItems& Source);
    // Takes the entry out without freeing it.
    void RemoveItem(TSetupChartItem* Item);

    void* Owner() const { return FOwner; }
    int BandIndex() const { return FBandIndex; }
    void SetBandIndex(int Value);
    int Period() const { return FPeriod; }
    void SetPeriod(int Value);

    void Assign(const TSetupChartItems& Source);

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    TSetupChartItem* Append();

    void* FOwner;
    int FBandIndex = -1;
    int FPeriod = 0;
    std::vector<TSetupChartItem*> FItems; // owned
};
