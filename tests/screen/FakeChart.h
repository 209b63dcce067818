/*
 * Keeps one process-wide list of recorded chart calls, plus the shared state behind the host
 * notices. lookup() hands the loader one function pointer for each export name. Each export
 * formats its arguments with t, n and join and appends them through record, and tests then read
 * calls() or filter it with of(). ChangeCode and UpdateChart share active() and notices():
 * ChangeCode stores its arguments and sends a notice only while a receiver is set, and UpdateChart
 * repeats that notice for the same market, code and period, so ChangeCode has to come first.
 * Nothing here clears the list, so each test clears calls() itself.
 */
#pragma once
// A stand-in export table of the chart library: every export records its
// call as one line of text ("AddOHLC 1|005930|1|0|..."), texts turned from
// code page 949 into UTF-8, numbers as %g. Bound through the loader's
// lookup, so the tests see exactly what the library would be given.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ZELCHART_bind.h"
#include "platform/text.h"

namespace fakechart {

// A function-local static, so one list survives across all tests in the process and is emptied
// only by callers.
inline std::vector<std::string>& calls()
{
    static std::vector<std::string> list;
    return list;
}
// Returned by LoadForm and seen as the first field of SetGroupValue lines. It is 4242 unless a
// test assigns through the reference.
inline int& formHandle()
{
    static int handle = 4242;
    return handle;
}

// A null pointer is recorded as "<null>", so it stays distinguishable from an empty text.
inline std::string t(const char* s) { return s ? platform::text::cp949ToUtf8(s) : std::string("<null>"); }
// %.15g keeps 15 significant digits and drops trailing zeros: 1234.56 prints as 1234.56, 71000 as
// 71000 and 10373040000000 whole. Values of 16 digits or more switch to exponent form.
inline std::string n(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}
// Integers print exactly, so 20240105 never goes through the floating-point format.
inline std::string n(int v) { return std::to_string(v); }

template <class... A>
std::string join(const A&... parts)
{
    std::string out;
    ((out += (out.empty() ? "" : "|") + parts), ...);
    return out;
}
// One line per call: the export name, a space, then the joined arguments. The given result is
// passed back so each export chooses its own return value.
inline zc_int record(const std::string& name, const std::string& args, zc_int result = 0)
{
    calls().push_back(name + " " + args);
    return result;
}

// The calls whose name is `name`, arguments only.
inline std::vector<std::string> of(const std::string& name)
{
    std::vector<std::string> out;
    for (const std::string& c : calls())
        if (c.compare(0, name.size() + 1, name + " ") == 0)
            out.push_back(c.substr(name.size() + 1));
    return out;
}

// The notices the library sends its host: a test that sets a receiver gets
// the active-chart notice the library sends when the active chart's code or
// period changes, and again when that chart's series has been redrawn with
// the data that arrived for it. The notice tells the chart's total count,
// here the count the host gave with the code.
inline std::function<void(int code, const std::string& text)>& notices()
{
    static std::function<void(int, const std::string&)> receiver;
    return receiver;
}
// Holds the arguments of the latest ChangeCode made while a receiver was set; count is its mx
// argument.
struct ActiveChart {
    std::string market, code, name, sub;
    int period = 0, step = 0, count = 0;
    std::string text() const
    {
        return market + "." + code + "." + std::to_string(period) + "." + std::to_string(step) + "." + name + "." +
               std::to_string(count) + "." + sub;
    }
};
inline ActiveChart& active()
{
    static ActiveChart chart;
    return chart;
}

// Each comma expression records the call and then returns 1 as the zc_bool result.
inline zc_bool SetSubPath(const char* p) { return record("SetSubPath", t(p)), 1; }
inline zc_bool SetMaxChart(zc_int i) { return record("SetMaxChart", n(i)), 1; }
inline zc_bool SetFileSave(const char* a, const char* b, const char* c, const char* d, const char* e)
{
    return record("SetFileSave", join(t(a), t(b), t(c), t(d), t(e))), 1;
}
inline zc_bool SetPropOpt(zc_int a, zc_int b) { return record("SetPropOpt", join(n(a), n(b))), 1; }
inline zc_int LoadForm(zc_int p, zc_int w, const char* s) { return record("LoadForm", join(n(p), n(w), t(s)), formHandle()); }
inline zc_int FreeForm(zc_int f) { return record("FreeForm", n(f)); }
inline zc_int SizeForm(zc_int f, zc_int a, zc_int b, zc_int c, zc_int d)
{
    return record("SizeForm", join(n(f), n(a), n(b), n(c), n(d)));
}
// Save always returns -1 and Load always returns 7, whatever the path.
inline zc_int Save(zc_int f, const char* s) { return record("Save", join(n(f), t(s)), -1); }
inline zc_int Load(zc_int f, const char* s) { return record("Load", join(n(f), t(s)), 7); }
inline zc_int ChangeMaxCount(zc_int f, zc_int i) { return record("ChangeMaxCount", join(n(f), n(i))); }
inline zc_int ChangeViewCount(zc_int f, zc_int i) { return record("ChangeViewCount", join(n(f), n(i))); }
inline zc_int ChangeCode(zc_int f, zc_int ty, const char* m, const char* c, zc_int p, zc_int s, zc_int fl, zc_int mx,
                         const char* nm, const char* sub)
{
    const zc_int result = record("ChangeCode", join(n(f), n(ty), t(m), t(c), n(p), n(s), n(fl), n(mx), t(nm), t(sub)));
    if (notices()) {
        // The member order of ActiveChart puts p, s and mx into period, step and count.
        active() = {t(m), t(c), t(nm), t(sub), p, s, mx};
        notices()(ZC_CHN_ACTIVE_CHART, active().text());
    }
    return result;
}
inline zc_int ChangeAttr(zc_int f, zc_int g, zc_int k, double v) { return record("ChangeAttr", join(n(f), n(g), n(k), n(v))); }
inline zc_int AddOHLC(zc_int f, const char* m, const char* c, zc_int p, zc_int s, zc_int d, zc_int ti, double o,
                      double h, double l, double cl, double v, double mo, double lk)
{
    (void)f;
    // The form handle is not recorded, so AddOHLC lines begin with the market.
    return record("AddOHLC", join(t(m), t(c), n(p), n(s), n(d), n(ti), n(o), n(h), n(l), n(cl), n(v), n(mo), n(lk)));
}
inline zc_int AddValue(zc_int, const char* m, const char* c, zc_int p, zc_int s, const char* fd, zc_int d, zc_int ti,
                       double v)
{
    return record("AddValue", join(t(m), t(c), n(p), n(s), t(fd), n(d), n(ti), n(v)));
}
inline zc_int UpdateChart(zc_int, const char* m, const char* c, zc_int p, zc_int s, const char* fd)
{
    const zc_int result = record("UpdateChart", join(t(m), t(c), n(p), n(s), t(fd)));
    const ActiveChart& chart = active();
    // The step is not compared, so an update of another step of the active chart still repeats its
    // notice.
    if (notices() && chart.market == t(m) && chart.code == t(c) && chart.period == p)
        notices()(ZC_CHN_ACTIVE_CHART, chart.text());
    return result;
}
inline zc_int UpdateChartLast(zc_int, const char* m, const char* c, zc_int p, zc_int s, const char* fd)
{
    return record("UpdateChartLast", join(t(m), t(c), n(p), n(s), t(fd)));
}
inline zc_bool UpdateGroupValue(zc_int, const char* m, const char* c, zc_int d, zc_int ti, double p, double v,
                                double mo, double ex)
{
    return record("UpdateGroupValue", join(t(m), t(c), n(d), n(ti), n(p), n(v), n(mo), n(ex))), 1;
}
// The pairs the library would apply: iCount of them, each "key=value".
inline zc_bool SetGroupValue(zc_int f, const char* m, const char* c, zc_int count, const zc_int* keys, zc_int keysHigh,
                             const double* values, zc_int valuesHigh)
{
    std::string pairs;
    // Stops at count or at the last index either array allows, so count 17 with both highs at 22
    // records 17 pairs.
    for (int i = 0; i < count && i <= keysHigh && i <= valuesHigh; ++i) {
        if (!pairs.empty())
            pairs += ',';
        pairs += n(keys[i]) + "=" + n(values[i]);
    }
    return record("SetGroupValue", join(n(f), t(m), t(c), n(count), n(keysHigh), n(valuesHigh), pairs)), 1;
}
inline zc_int ClearGroup(zc_int, zc_int ty, const char* g) { return record("ClearGroup", join(n(ty), t(g))); }
inline zc_int AddGroupName(zc_int, zc_int ty, const char* g) { return record("AddGroupName", join(n(ty), t(g))); }
inline zc_int AddGroupList(zc_int, zc_int ty, zc_int fl, zc_int ti, const char* g, const char* m, const char* c,
                           const char* nm, const char* sub)
{
    return record("AddGroupList", join(n(ty), n(fl), n(ti), t(g), t(m), t(c), t(nm), t(sub)));
}

// The lookup of the loader: every export above, minus those in `missing`.
inline std::function<void*(const char*)> lookup(std::vector<std::string> missing = {})
{
    // missing is captured by value, and a listed name returns null before any export is matched,
    // so the loader sees that export as absent.
    return [missing](const char* name) -> void* {
        for (const std::string& m : missing)
            if (m == name)
                return nullptr;
// Stringizes the export name for the comparison and returns its function address as void*.
#define FAKE_EXPORT(x)                                                                                                 \
    if (std::strcmp(name, #x) == 0)                                                                                    \
        return reinterpret_cast<void*>(&x);
        FAKE_EXPORT(SetSubPath) FAKE_EXPORT(SetMaxChart) FAKE_EXPORT(SetFileSave) FAKE_EXPORT(SetPropOpt)
        FAKE_EXPORT(LoadForm) FAKE_EXPORT(FreeForm) FAKE_EXPORT(SizeForm) FAKE_EXPORT(Save) FAKE_EXPORT(Load)
        FAKE_EXPORT(ChangeMaxCount) FAKE_EXPORT(ChangeViewCount) FAKE_EXPORT(ChangeCode) FAKE_EXPORT(ChangeAttr)
        FAKE_EXPORT(AddOHLC) FAKE_EXPORT(AddValue) FAKE_EXPORT(UpdateChart) FAKE_EXPORT(UpdateChartLast)
        FAKE_EXPORT(UpdateGroupValue) FAKE_EXPORT(SetGroupValue) FAKE_EXPORT(ClearGroup) FAKE_EXPORT(AddGroupName)
        FAKE_EXPORT(AddGroupList)
#undef FAKE_EXPORT
        return nullptr;
    };
}

} // namespace fakechart
