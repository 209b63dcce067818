#pragma once
// Builds the visible objects of a chart: a pane's value axis, and for each
// indicator or signal system its parent series and its function object,
// created from the catalogue entry's class and bound to the store, the
// series and the pane.
#include <functional>
#include <memory>

#include "KitAxis.h"
#include "UKivChartQuote.h"
#include "UKivLegendTool.h"
#include "UKivColorLineTool.h"

class TKivChart;
class TKivChartQuote;
class TKivChartSetup;
class TChartItem;
class TSubChartItem;
class TSetupChartItem;

class TChartFactory {
public:
    explicit TChartFactory(TKivChart* AOwner);

    TKivChartSetup* Setup() const { return FSetup; }
    void SetSetup(TKivChartSetup* Value) { FSetup = Value; }
    TKivChartQuote* Quote() const { return FQuote; }
    void SetQuote(TKivChartQuote* Value) { FQuote = Value; }
    const TQuoteValuePtr& QuoteValue() const { return FQuoteValue; }
    void SetQuoteValue(TQuoteValuePtr Value) { FQuoteValue = std::move(Value); }

    // The indicators' menu commands (bound by the mouse modes).
    std::function<void(TSubChartItem* Item, int Tag)> OnMenuClick;
    // Clicks and double clicks on the functions' legends (bound by the mouse
    // modes).
    TLegendClick OnLegendClick, OnLegendDblClick;
    // The separator lines' drag start and end (bound by the mouse modes).
    TColorLineToolExOnDrag OnBeginDragLine;
    TColorLineToolExOnDrag OnEndDragLine;

    // A new vertical axis of the chart on its right side, for one pane.
    kit::Axis* AddAxis();
    // A new separator line for pane Item, owned by the caller: the settings'
    // separator colour, width and wide flag, dragged within limits and
    // repainted on release, reporting its drags through this factory.
    std::unique_ptr<TColorLineToolEx> AddColorLine(TChartItem* Item);
    // The indicator of the band's entry SetupItem in pane Item; nullptr
    // without a catalogue.
    TSubChartItem* AddChart(TChartItem* Item, TSetupChartItem* SetupItem);

private:
    TKivChart* FOwner;
    TKivChartSetup* FSetup = nullptr;
    TKivChartQuote* FQuote = nullptr;
    TQuoteValuePtr FQuoteValue;
};
