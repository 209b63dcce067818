// A chart layout that holds every class of the catalogue, loaded, run and
// saved, then loaded, run and saved again: a run changes a layout at most
// once, so the second save is the first byte for byte; and where the first
// save differs from the file loaded, a class's own rules changed a setting.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "UKivChart.h"
#include "UKivChartSetup.h"
#include "UKivChartSetupProp.h"
#include "UKivFuncInter.h"
#include "func_harness.h"

using namespace kivtest;

namespace {

std::string Text(const pugi::xml_document& Doc)
{
    std::ostringstream out;
    Doc.save(out, "  ");
    return out.str();
}

// The layout of one chart cell: a day chart whose price pane holds every
// price-pane indicator and every signal, whose volume pane holds the volume
// indicators, and one pane for each other indicator, with the settings every
// entry was registered with.
std::string PristineLayout(TKivChartSetup& Setup)
{
    TChartSetupProp prop;
    prop.SetSetup(&Setup);
    prop.SetKey("1.005930.1.0");
    // The sound files a layout names, as a load fills them.
    prop.SignalBuySound = "매수신호.wav";
    prop.SignalSellSound = "매도신호.wav";
    TChartSetupBands* bands = prop.GetBands(1);
    TSetupChartGroup* day = Setup.GetSetupGroup(1);
    TChartSetupBand* price = bands->Add(false);
    TChartSetupBand* volume = bands->Add(false);
    for (const TSetupChartItem* entry : day->ChartSetup()) {
        TChartSetupBand* band = entry->BandType == csCandle   ? price
                                : entry->BandType == csVolume ? volume
                                                              : bands->Add(false);
        EXPECT_NE(band->Add(*entry), nullptr) << entry->Strategy;
    }
    for (const TSetupChartItem* entry : day->SignalSetup()) EXPECT_NE(price->Add(*entry), nullptr) << entry->Strategy;
    pugi::xml_document doc;
    prop.Save(doc.append_child("Chart0X0"));
    return Text(doc);
}

struct TCell {
    std::unique_ptr<TKivChart> Chart;
    std::string Saved;
    // What broke the function contract, by strategy.
    std::map<std::string, std::vector<std::string>> Breaks;
    // The strategy of each entry element of the layout ("BAND0/CHART3").
    std::map<std::string, std::string> Strategies;
};

// Loads a layout into a new chart of the series, runs every function and
// saves the chart again.
TCell LoadRunSave(TKivChartSetup& Setup, TKivChartQuote& Store, const TQuoteValuePtr& Series,
                  const std::string& Layout)
{
    TCell cell;
    pugi::xml_document in;
    EXPECT_TRUE(in.load_string(Layout.c_str()));
    cell.Chart = std::make_unique<TKivChart>();
    TKivChart& chart = *cell.Chart;
    chart.resize(1200, 900);
    chart.SetQuote(&Store);
    chart.SetSetup(&Setup);
    chart.Load(in.first_child());
    chart.SetQuoteValue(Series);
    chart.Reset();
    chart.ChartUpdate(Series->Key(), {});
    for (TSubChartItem* sub : chart.ChartGroup().SubItems())
        if (auto* f = dynamic_cast<TInterFunction*>(sub->Func()); f && !f->ContractBreaks().empty())
            cell.Breaks[sub->Strategy] = f->ContractBreaks();
    const TChartSetupBands* bands = chart.Prop().GetBands(1);
    for (int b = 0; b < bands->Count(); ++b) {
        const TChartSetupBand* band = bands->Items(b);
        const std::string prefix = "BAND" + std::to_string(b) + "/";
        for (int e = 0; e < band->ChartSetup().Count(); ++e)
            cell.Strategies[prefix + "CHART" + std::to_string(e)] = band->ChartSetup().Items(e)->Strategy;
        for (int e = 0; e < band->SignalSetup().Count(); ++e)
            cell.Strategies[prefix + "SIGNAL" + std::to_string(e)] = band->SignalSetup().Items(e)->Strategy;
    }
    pugi::xml_document out;
    chart.Save(out.append_child("Chart0X0"));
    cell.Saved = Text(out);
    return cell;
}

// Every attribute of a layout as "element path@attribute" -> value.
std::map<std::string, std::string> Attributes(const std::string& Layout)
{
    pugi::xml_document doc;
    doc.load_string(Layout.c_str());
    std::map<std::string, std::string> out;
    std::function<void(pugi::xml_node, const std::string&)> walk = [&](pugi::xml_node node, const std::string& path) {
        const std::string here = path + "/" + node.name();
        for (pugi::xml_attribute a : node.attributes()) out[here + "@" + a.name()] = a.value();
        for (pugi::xml_node child : node.children()) walk(child, here);
    };
    walk(doc.first_child(), "");
    return out;
}

}  // namespace

TEST(CatalogueLayout, ASecondLoadRunAndSaveOfEveryClassChangesNoByte)
{
    TKivChartSetup setup;
    TKivChartQuote store;
    const TQuoteValuePtr series = MakeSeries(store, RandomWalk(60, 320), 1, 0);
    const std::string loaded = PristineLayout(setup);

    const TCell first = LoadRunSave(setup, store, series, loaded);
    EXPECT_EQ(static_cast<int>(first.Chart->ChartGroup().SubItems().size()),
              setup.GetSetupGroup(1)->ChartSetup().Count() + setup.GetSetupGroup(1)->SignalSetup().Count());
    EXPECT_TRUE(first.Breaks.empty()) << "a class wrote to a plot it did not register: "
                                      << (first.Breaks.empty() ? "" : first.Breaks.begin()->first);
    const TCell second = LoadRunSave(setup, store, series, first.Saved);
    EXPECT_EQ(second.Saved, first.Saved);

    // Every difference between the file loaded and the first save, as the
    // strategy and the attribute within its entry; only those the classes'
    // own rules make are allowed: the candle highlights' colours, set at
    // every reset, and the green candle's falling colour, set when it starts.
    const std::set<std::string> allowed{
        "탑캔들 PLOT0@COLOR_DOWN",
        "동캔들 PLOT0@COLOR_UP",
        "동캔들 PLOT0@COLOR_DOWN",
        "녹색캔들 PLOT0@COLOR_DOWN",
    };
    const auto before = Attributes(loaded), after = Attributes(first.Saved);
    std::set<std::string> keys;
    for (const auto& [k, v] : before) keys.insert(k);
    for (const auto& [k, v] : after) keys.insert(k);
    std::string differences;
    for (const std::string& k : keys) {
        const auto b = before.find(k), a = after.find(k);
        const std::string was = b == before.end() ? "(none)" : b->second;
        const std::string is = a == after.end() ? "(none)" : a->second;
        if (was == is) continue;
        // "/Chart0X0/PROP0/BANDS/BAND0/CHART11/PLOT0@COLOR_DOWN"
        std::string entry, within = k;
        const auto bands = k.find("/BANDS/");
        if (bands != std::string::npos) {
            const auto e1 = k.find('/', bands + 7), e2 = k.find_first_of("/@", e1 + 1);
            entry = k.substr(bands + 7, e2 - bands - 7);
            within = k.substr(e2 + 1);
        }
        const auto strategy = first.Strategies.find(entry);
        const std::string what = (strategy == first.Strategies.end() ? k : strategy->second + " " + within);
        if (!allowed.count(what)) differences += what + ": " + was + " -> " + is + "\n";
    }
    EXPECT_EQ(differences, "");
}
