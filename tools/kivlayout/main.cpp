// kivlayout: writes chart layouts with the chart engine.
//   kivlayout default <file>
//       the installation's default layout: four charts of two stocks, day
//       and 5-minute bars, each with its price, moving average and volume
//       and the golden/dead-cross signal system.
// Exit status 0 when the file was written. The build writes the default
// layout into the installation's chart data folder (INF/).
#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "UKivChart.h"
#include "UKivChartQuote.h"
#include "UKivChartSetup.h"

namespace {

struct Cell {
    const char* code;
    const char* name;
    int period, step;
};

// A layout cell as the chart writes it: the chart of the code and period
// with the given indicators and signal systems, in the engine's own settings
// format.
bool writeCell(pugi::xml_node node, const Cell& cell, const std::vector<std::string>& indicators,
               const std::vector<std::string>& systems)
{
    TKivChartSetup setup;
    TKivChartQuote store;
    TKivChart chart;
    chart.SetQuote(&store);
    chart.SetSetup(&setup);
    chart.Prop().FirstAdd = false;
    // A chart keeps its panes per period: every period gets the same ones,
    // so a period change shows them too. The cell's own period goes last.
    std::vector<int> periods;
    for (int period = kPeriodDay; period <= kPeriodTick; ++period)
        if (period != cell.period)
            periods.push_back(period);
    periods.push_back(cell.period);
    for (const int period : periods) {
        const int step = period == cell.period ? cell.step : period == kPeriodMinute || period == kPeriodTick ? 1 : 0;
        chart.SetQuoteValue(store.AddNoEvent("1", cell.code, period, step, 800));
        for (const std::string& indicator : indicators)
            if (!chart.Add(ctChart, indicator, -1))
                return false;
        for (const std::string& system : systems)
            if (!chart.Add(ctSignal, system, -1))
                return false;
    }
    chart.Prop().CodeName = cell.name;
    chart.Save(node);
    return true;
}

bool save(const pugi::xml_document& xml, const char* file)
{
    return xml.save_file(file, "  ", pugi::format_default, pugi::encoding_utf8);
}

int writeDefault(const char* file)
{
    const std::vector<Cell> cells = {{"005930", "삼성전자", 1, 0}, {"005930", "삼성전자", 5, 5},
                                     {"000660", "SK하이닉스", 1, 0}, {"000660", "SK하이닉스", 5, 5}};
    pugi::xml_document xml;
    pugi::xml_node root = xml.append_child("root");
    pugi::xml_node mgr = root.append_child("ChartMgr");
    mgr.append_attribute("ColCount") = "2";
    mgr.append_attribute("RowCount") = "2";
    for (int i = 0; i < 4; ++i) {
        const std::string name = "Chart" + std::to_string(i % 2) + "X" + std::to_string(i / 2);
        if (!writeCell(root.append_child(name.c_str()), cells[i], {"가격", "MA", "거래량"}, {"골드데드"}))
            return 2;
    }
    return save(xml, file) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The engine's charts are widgets: an application without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string command = argc > 1 ? argv[1] : "";
    int status = 64;
    if (command == "default" && argc == 3)
        status = writeDefault(argv[2]);
    else
        std::fprintf(stderr, "usage: kivlayout default <file>\n");
    return status;
}
