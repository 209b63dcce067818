// A chart library for the process test of the screen program: the 30
// exports by name, one series per key. When its form is loaded it asks the
// host, as a chart of 005930 would, for the price group and 100 day bars;
// it keeps the bars and the ticks and writes what it holds to
// "<exe folder>/fakechart.state" after every change:
//   bars=<n> close=<last bar's close> ticks=<n> price=<last tick> freed=<0|1>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ZELCHART.h"
#include "platform/fs.h"
#include "platform/window.h"

namespace {

// One bar of a series: date and then time set its order, and the close is the only price kept.
struct Bar {
    int date, time;
    double close;
};

// Bars per key as key() builds it; a function-local static, so it is built on first use.
std::map<std::string, std::vector<Bar>>& series()
{
    static std::map<std::string, std::vector<Bar>> s;
    return s;
}
// Counts the calls of UpdateGroupValue; g_price holds the last tick's price, and g_freed is set by
// FreeForm.
int g_ticks = 0;
double g_price = 0;
bool g_freed = false;
// The one series whose bars writeState reports: market 1, code 005930, period 1, step 0, in
// key()'s form.
const std::string kKey = "1.005930.1.0";

// Writes the line to a .part file and renames it over the state file, so the state file is
// replaced in one step; a failed rename is ignored through ec.
void writeState()
{
    // Stands in while kKey has no series, for example before any AddOHLC, which gives bars=0
    // close=0.00.
    static const std::vector<Bar> none;
    const auto it = series().find(kKey);
    const std::vector<Bar>& bars = it == series().end() ? none : it->second;
    const std::filesystem::path file = platform::fs::exeDir() / "fakechart.state";
    const std::filesystem::path part = platform::fs::exeDir() / "fakechart.state.part";
    {
        std::ofstream out(part, std::ios::trunc);
        char line[256];
        std::snprintf(line, sizeof line, "bars=%zu close=%.2f ticks=%d price=%.2f freed=%d\n", bars.size(),
                      bars.empty() ? 0.0 : bars.back().close, g_ticks, g_price, g_freed ? 1 : 0);
        out << line;
    }
    std::error_code ec;
    std::filesystem::rename(part, file, ec);
}

// Market "1", code "005930", period 5, step 3 give "1.005930.5.3"; period 1 with step 3 gives
// "1.005930.1.0", because the step counts only for periods 5 and 6. A null market or code becomes
// empty.
std::string key(const char* market, const char* code, zc_int period, zc_int step)
{
    return std::string(market ? market : "") + "." + (code ? code : "") + "." + std::to_string(period) + "." +
           std::to_string(period == 5 || period == 6 ? step : 0);
}

// Text longer than the buffer is cut, leaving its last byte zero as the terminator.
void notify(zc_int hWnd, int code, const char* text)
{
    char buffer[ZC_NOTIFY_BUFFER_SIZE] = {};
    std::strncpy(buffer, text, sizeof buffer - 1);
    platform::sendMessage(hWnd, ZC_WM_CHART_NOTIFY, code, reinterpret_cast<std::intptr_t>(buffer));
}

} // namespace

extern "C" {

ZC_EXPORT zc_bool SetSubPath(const char*) { return 1; }
ZC_EXPORT zc_bool SetMaxChart(zc_int) { return 1; }
ZC_EXPORT zc_bool SetFileSave(const char*, const char*, const char*, const char*, const char*) { return 1; }
ZC_EXPORT zc_bool SetPropOpt(zc_int, zc_int) { return 1; }
ZC_EXPORT void SetMarketCode(const char*, const char*, const char*) {}
// Writes the state before the notices, so the file exists with bars=0 before the host answers
// them.
ZC_EXPORT zc_int LoadForm(zc_int, zc_int hWnd, const char*)
{
    writeState();
    notify(hWnd, ZC_CHN_GROUP_ADD, "1.005930.0.0..0.");
    notify(hWnd, ZC_CHN_VALUE_ADD, "1.005930.1.0..100.");
    return 777;
}
ZC_EXPORT zc_int FreeForm(zc_int)
{
    // The flag is written out at once, so the state file shows freed=1 after the form is freed.
    g_freed = true;
    writeState();
    return 0;
}
ZC_EXPORT zc_int SizeForm(zc_int, zc_int, zc_int, zc_int, zc_int) { return 0; }
ZC_EXPORT zc_int Save(zc_int, const char*) { return -1; }
ZC_EXPORT zc_int Load(zc_int, const char*) { return -1; }
ZC_EXPORT zc_int ChangeMaxCount(zc_int, zc_int) { return 0; }
ZC_EXPORT zc_int ChangeViewCount(zc_int, zc_int) { return 0; }
ZC_EXPORT zc_int ChangeCode(zc_int, zc_int, const char*, const char*, zc_int, zc_int, zc_int, zc_int, const char*,
                            const char*)
{
    return 0;
}
ZC_EXPORT zc_int ChangeAttr(zc_int, zc_int, zc_int, double) { return 0; }
ZC_EXPORT zc_int AddOHLC(zc_int, const char* m, const char* c, zc_int p, zc_int s, zc_int d, zc_int t, double,
                         double, double, double close, double, double, double)
{
    // A bar not later than the last one by (date, time), such as a second 20240105 0, is dropped.
    // The count is returned either way.
    auto& bars = series()[key(m, c, p, s)];
    if (!bars.empty() && (d < bars.back().date || (d == bars.back().date && t <= bars.back().time)))
        return static_cast<zc_int>(bars.size());
    bars.push_back({d, t, close});
    return static_cast<zc_int>(bars.size());
}
ZC_EXPORT zc_int AddHeadOHLC(zc_int, const char*, const char*, zc_int, zc_int, zc_int, zc_int, double, double,
                             double, double, double, double, double)
{
    return -1;
}
ZC_EXPORT zc_int RealOHLC(zc_int, const char*, const char*, zc_int, zc_int, zc_int, zc_int, double, double, double,
                          double, double, double, double)
{
    return -1;
}
ZC_EXPORT zc_int AddValue(zc_int, const char*, const char*, zc_int, zc_int, const char*, zc_int, zc_int, double)
{
    return -1;
}
ZC_EXPORT zc_int RealValue(zc_int, const char*, const char*, zc_int, zc_int, const char*, zc_int, zc_int, double)
{
    return -1;
}
ZC_EXPORT zc_int UpdateBatch(zc_int) { return -1; }
ZC_EXPORT zc_int UpdateChart(zc_int, const char*, const char*, zc_int, zc_int, const char*)
{
    // Rewrites the state after the host updates the chart.
    writeState();
    return -1;
}
ZC_EXPORT zc_int UpdateChartLast(zc_int, const char*, const char*, zc_int, zc_int, const char*) { return 0; }
// A tick of the group: the last bar of each of its series with bars follows
// it (a new day opens a bar).
ZC_EXPORT zc_bool UpdateGroupValue(zc_int, const char* m, const char* c, zc_int d, zc_int t, double price, double,
                                   double, double)
{
    // With market "1" and code "005930" the prefix "1.005930." matches every period of that code.
    // If the last bar is of 20240104, a tick of 20240105 opens a new bar at the price; a tick of
    // the same day replaces the last close. Series without bars are skipped.
    const std::string prefix = std::string(m ? m : "") + "." + (c ? c : "") + ".";
    for (auto& [k, bars] : series())
        if (k.rfind(prefix, 0) == 0 && !bars.empty()) {
            if (bars.back().date < d)
                bars.push_back({d, t, price});
            else
                bars.back().close = price;
        }
    // The tick is counted and its price kept even when no series matches.
    ++g_ticks;
    g_price = price;
    writeState();
    return 1;
}
ZC_EXPORT zc_int GetMaxCount(zc_int) { return 400; }
ZC_EXPORT zc_bool SetGroupValue(zc_int, const char*, const char*, zc_int, const zc_int*, zc_int, const double*, zc_int)
{
    return 1;
}
ZC_EXPORT zc_bool GetGroupValue(zc_int, const char*, const char*, zc_int, const zc_int*, zc_int, double*, zc_int)
{
    return 0;
}
ZC_EXPORT zc_int SetDigitNum(zc_int, const char*, const char*, zc_int) { return 0; }
ZC_EXPORT zc_int ClearGroup(zc_int, zc_int, const char*) { return 0; }
ZC_EXPORT zc_int AddGroupName(zc_int, zc_int, const char*) { return 0; }
ZC_EXPORT zc_int AddGroupList(zc_int, zc_int, zc_int, zc_int, const char*, const char*, const char*, const char*,
                              const char*)
{
    return 0;
}

} // extern "C"
