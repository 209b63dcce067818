#pragma once
// The embedded form's companions that are built beside it (toolbar with its
// quick strategy buttons and data view, price strip, left panel), as the
// form, the grid and the exported interface call them. A companion that is
// not attached is simply not called.
#include <functional>
#include <string>
#include <vector>

#include <pugixml.hpp>

class TKivChart;
class TQuoteGroup;

class IHostToolbar {
public:
    virtual ~IHostToolbar() = default;
    // The active cell's chart changed: data view, quick buttons, toolbar state.
    virtual void ChangeActiveChart(TKivChart* Chart) = 0;
    // The quick buttons are made for the first active chart at show.
    virtual void InitializeQuickButtons(TKivChart* Chart) = 0;
    // The quick buttons follow a changed strategy list of the active chart.
    virtual void ChangeChart(TKivChart* Chart) = 0;
    // The grid label after a layout load.
    virtual void ChangeCellCount() = 0;
    virtual bool Alarm() const = 0;
    virtual void SetAlarm(bool Value) = 0;
    // Presses the code-share (4) or period-share (5) button and runs its handler.
    virtual void PressShare(int ShareType) = 0;
    // Releases the drawing buttons.
    virtual void ReleaseDrawButtons() = 0;
    // The layout buttons.
    virtual void LoadLayoutClick() = 0;
    virtual void SaveLayoutClick() = 0;
    // The data view window.
    virtual bool DataViewVisible() const = 0;
    virtual void PressDataView() = 0;
    // Ends the chart's own mouse mode: normal, or the data view for the
    // chart the shown data view window follows.
    virtual void EndMode(TKivChart* Chart) = 0;
    // The hidden quick buttons in the main settings file.
    virtual void SaveXml(pugi::xml_node Node) const = 0;
    virtual void LoadXml(pugi::xml_node Node) = 0;
};

// Ends the chart's mouse mode through the toolbar, which keeps the chart the
// shown data view window follows in data view; without a toolbar, normal.
void EndChartMode(IHostToolbar* Toolbar, TKivChart* Chart);

class IHostPriceStrip {
public:
    virtual ~IHostPriceStrip() = default;
    virtual void Update(TQuoteGroup* Group) = 0;
    virtual void UpdateTrader() = 0;
    // What the strip shows now (market as its decimal text).
    virtual std::string Market() const = 0;
    virtual std::string Code() const = 0;
};

// The setup dialogs that the menus open (built beside the form).
class IHostDialogs {
public:
    virtual ~IHostDialogs() = default;
    virtual void ChartSetup(TKivChart* Chart, const std::string& Path) = 0;
    virtual void RightMargin(TKivChart* Chart) = 0;
    virtual void AxesSetup(TKivChart* Chart) = 0;
};

// The lists the host fills through the exports: the interest page (2) and
// the code-search page (3) of the left panel. The panel shows them and is
// told after every change.
struct THostLists {
    std::vector<std::string> InterestGroups;   // cb_Interest
    std::vector<std::string> InterestRows;     // lt_Interest: "code=name"
    std::vector<int> FloatList;                // per interest row: decimal digits
    std::vector<std::string> MarketList;       // per interest row: market
    std::vector<std::string> SearchGroups;     // cb_Search
    std::vector<std::string> SearchRows;       // lt_Search
    std::string SearchTime;                    // lb_SearchTime: HH:MM:SS of the answer shown
    // The search page asked the host for a search whose answer has not come.
    bool SearchWaiting = false;
    std::function<void(int Type)> OnChanged;

    // The rows of the interest (2) or search (3) list go; the search list's
    // time goes with its rows, and an answer to a search begins so.
    void Clear(int Type);
    // A stock of the search answer, at the answer's time. A row with
    // neither code nor name is no stock: it brings only the time of an
    // answer that found none.
    void AddSearchRow(const std::string& Code, const std::string& Name, const std::string& Time);
    // The search page sent a search: it waits for the answer.
    void SearchSent();
    // The list of an answer that found no stock.
    bool SearchFoundNone() const { return !SearchWaiting && SearchRows.empty() && !SearchTime.empty(); }
};
