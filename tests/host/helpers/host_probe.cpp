// A host program for the chart library: it loads libZELCHART.so by path,
// binds the 30 exports by name, embeds a chart form into its own window,
// answers the form's data requests with history and real-time bars through
// the exports, and checks the notices it receives byte for byte. It unloads
// and loads the library again in the same process, and writes pictures of
// its 2x2 grid of live charts.
//
//   host_probe <libZELCHART.so> <layout.xml> <output folder>
//
// Exit code 0 when every check held; each failed check is printed.
#include <dlfcn.h>

#include <QApplication>
#include <QDate>
#include <QImage>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ZELCHART.h"
#include "platform/qt.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "platform/window.h"

namespace fs = std::filesystem;

namespace {

// Counts the checks that did not hold; main prints it at the end and exits 1 unless it is still
// zero.
int g_failures = 0;

// A failed check is printed and counted but never stops the run, so one bad answer still lets
// every later check report.
void Check(bool ok, const std::string& what)
{
    if (!ok) {
        ++g_failures;
        std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    }
}

// The library's texts are CP949 bytes, so expected notice texts and file names written as UTF-8
// literals pass through this before they are compared or handed over.
std::string Cp(const std::string& utf8)
{
    return platform::text::utf8ToCp949(utf8);
}

// One function-pointer field per name in ZC_EXPORT_NAMES, typed ZC_<name>_fn; each stays null
// until Open finds its symbol.
struct Exports {
#define ZC_FIELD(name) ZC_##name##_fn name = nullptr;
    ZC_EXPORT_NAMES(ZC_FIELD)
#undef ZC_FIELD
};

// Holds one dlopen handle and the exports bound from it; main opens, closes and reopens the same
// object, so Open resets the count and Close clears the pointers.
struct Library {
    void* handle = nullptr;
    Exports x;
    int bound = 0;

    // RTLD_NOW resolves every undefined symbol at load time, so a missing dependency fails here
    // rather than on a first call; RTLD_LOCAL keeps the library's symbols out of the global
    // namespace. The result is true only when all 30 names resolved, and each missing name is its
    // own failed check.
    bool Open(const std::string& path)
    {
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            std::fprintf(stderr, "dlopen: %s\n", dlerror());
            return false;
        }
        // Reset because Open runs once per load, and a stale count from the first load would hide
        // a missing export on the second.
        bound = 0;
#define ZC_BIND(name)                                                                  \
    x.name = reinterpret_cast<ZC_##name##_fn>(dlsym(handle, #name));                   \
    bound += x.name != nullptr ? 1 : 0;                                                 \
    Check(x.name != nullptr, "export bound by name: " #name);
        ZC_EXPORT_NAMES(ZC_BIND)
#undef ZC_BIND
        return bound == 30;
    }
    // Clearing the pointers after dlclose leaves no address into the unloaded image for a later
    // call to reach.
    void Close()
    {
        if (handle)
            dlclose(handle);
        handle = nullptr;
        x = Exports{};
    }
};

// One notice as the host window got it.
struct Notice {
    int code = 0;
    std::string text;        // the bytes up to the terminating zero
    // Starts true and is only cleared by a nonzero byte after the text, so posted notices and
    // notices without a buffer count as zero-filled.
    bool zeroFilled = true;  // every byte after the text is zero
    bool posted = false;
    // Taken from lParam; only view-count notices arrive this way rather than as a buffer.
    long value = 0;          // the view count of a posted notice
};

// date is YYYYMMDD; time is HHMMSS followed by two more digits, and 0 for daily bars.
struct Bar {
    int date, time;
    double o, h, l, c, v;
};

// Deterministic for a given seed. Period 5 uses a per-bar spread of 0.4% instead of 1.7%, and
// every price is rounded to a 50-won step with a floor of 50: 52012 becomes round(1040.24)*50 =
// 52000.
std::vector<Bar> MakeBars(unsigned seed, int period, int count, double start)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> move(0.0003, period == 5 ? 0.004 : 0.017), wick(0, 0.005), noise(0, 0.3);
    auto tick = [](double p) { return std::max(50.0, std::round(p / 50) * 50); };
    std::vector<Bar> bars;
    double close = start;
    // Trading days ending on the day of the 5-minute bars.
    std::vector<QDate> days;
    // Walks back from the last day, skipping Saturday and Sunday (dayOfWeek 6 and 7), and inserts
    // at the front so the list runs oldest first.
    for (QDate d(2025, 12, 12); static_cast<int>(days.size()) < count; d = d.addDays(-1))
        if (d.dayOfWeek() <= 5)
            days.insert(days.begin(), d);
    // 5-minute bars start at 09:00; 70 of them end at 09:00 + 69*5 minutes = 14:45.
    int minute = 9 * 60;
    for (int i = 0; i < count; ++i) {
        Bar b{};
        if (period == 5) {
            b.date = 20251212;
            // For 09:05 (minute 545): (9*10000 + 5*100)*100 = 9050000.
            b.time = ((minute / 60) * 10000 + (minute % 60) * 100) * 100;
            minute += 5;
        } else {
            const QDate day = days[static_cast<std::size_t>(i)];
            b.date = day.year() * 10000 + day.month() * 100 + day.day();
            b.time = 0;
        }
        // The open is the previous unrounded close, so consecutive bars chain even though o and c
        // are rounded on their own.
        const double open = close;
        const double next = open * (1 + move(rng));
        b.o = tick(open);
        b.c = tick(next);
        b.h = tick(std::max(b.o, b.c) * (1 + std::fabs(wick(rng))));
        b.l = tick(std::min(b.o, b.c) * (1 - std::fabs(wick(rng))));
        // Volume is lognormal around 150000, raised with the size of the move: a 1% move
        // multiplies it by 1 + 20*0.01 = 1.2.
        b.v = std::round(150000 * std::exp(noise(rng)) * (1 + 20 * std::fabs(next / open - 1)));
        close = next;
        bars.push_back(b);
    }
    return bars;
}

// The days of a code, and its 5-minute bars of the last day starting at the
// last daily close, so that one price tick fits both.
std::vector<Bar> BarsOf(const std::string& code, int period)
{
    // std::hash is stable within one process, so both library loads get identical bars for a code;
    // the 5-minute series uses seed+5 so its path differs from the daily one.
    const unsigned seed = static_cast<unsigned>(std::hash<std::string>{}(code) % 100000);
    const std::vector<Bar> days = MakeBars(seed, 1, 160, code == "000660" ? 120000 : 52000);
    if (period != 5)
        return days;
    return MakeBars(seed + 5, 5, 70, days.back().c);
}

// Keeps empty pieces, and a trailing dot adds a final empty one: "1.005930.1.0..800." gives 7
// parts, "1", "005930", "1", "0", "", "800", "".
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            return parts;
        start = dot + 1;
    }
}

// Stands in for a host program: the form is embedded in panel_, notices arrive at window_ through
// Handle, history requests queue up in requests, and AnswerRequests feeds them back through the
// exports, remembering each series' last bar for Ticks.
class Host {
public:
    Host(Library& lib) : lib_(lib)
    {
        // Matches the SizeForm(form, 0, 0, 1000, 720) calls in main, so the embedded form fills
        // the window.
        main_.resize(1000, 720);
        main_.setWindowTitle(QStringLiteral("종합차트"));
        panel_ = new QWidget(&main_);
        panel_->setGeometry(0, 0, 1000, 720);
        window_ = platform::qt::createWindowFor(&main_, {"Tfrm9140", "종합차트", false},
                                                [this](const platform::Message& m) { return Handle(m); });
        main_.show();
    }

    // Records every chart notice and answers 0 to all messages. The view count is read from
    // lParam; any other notice points at a ZC_NOTIFY_BUFFER_SIZE buffer, read with strnlen so a
    // buffer lacking its zero is never read past its end.
    std::intptr_t Handle(const platform::Message& m)
    {
        if (m.msg != ZC_WM_CHART_NOTIFY)
            return 0;
        Notice n;
        n.code = static_cast<int>(m.wParam);
        if (n.code == ZC_CHN_VIEW_COUNT) {
            n.posted = true;
            n.value = static_cast<long>(m.lParam);
        } else if (const char* buf = m.pointer<const char>()) {
            const std::size_t len = strnlen(buf, ZC_NOTIFY_BUFFER_SIZE);
            // len equal to the buffer size means no terminating zero was found in it.
            Check(len < ZC_NOTIFY_BUFFER_SIZE, "notice text ends inside its 100-byte buffer");
            n.text.assign(buf, len);
            for (std::size_t i = len; i < ZC_NOTIFY_BUFFER_SIZE; ++i)
                n.zeroFilled = n.zeroFilled && buf[i] == 0;
        }
        notices.push_back(n);
        // History requests are queued in arrival order for AnswerRequests.
        if (n.code == ZC_CHN_VALUE_ADD)
            requests.push_back(n.text);
        return 0;
    }

    std::int32_t HostWindow() const { return window_.handle(); }
    // The panel's native handle becomes the form's parent in LoadForm.
    std::int32_t Panel() { return platform::qt::handleOf(panel_); }
    QWidget& Main() { return main_; }

    // Answers every waiting history request with bars, then redraws.
    int AnswerRequests(zc_int form)
    {
        int answered = 0;
        while (!requests.empty()) {
            // Copied before the erase, which would otherwise leave the reference dangling.
            const std::string text = requests.front();
            requests.erase(requests.begin());
            const std::vector<std::string> p = Split(text);
            if (p.size() != 7)
                continue;
            const std::string market = p[0], code = p[1];
            // For "1.005930.5.5..800." this gives period 5 and step 5; the trade amount passed
            // below is volume times close.
            const int period = std::atoi(p[2].c_str()), step = std::atoi(p[3].c_str());
            const std::vector<Bar> bars = BarsOf(code, period);
            for (const Bar& b : bars)
                lib_.x.AddOHLC(form, market.c_str(), code.c_str(), period, step, b.date, b.time, b.o, b.h, b.l, b.c, b.v,
                               b.v * b.c, 0);
            // Keyed as market.code.period.step, the same form as the keys main passes to Ticks.
            lastBars_[market + "." + code + "." + std::to_string(period) + "." + std::to_string(step)] = bars.back();
            // Every answered series checks that an UpdateChart with an empty field list answers
            // -1.
            Check(lib_.x.UpdateChart(form, market.c_str(), code.c_str(), period, step, "") == -1,
                  "UpdateChart without fields answers -1");
            ++answered;
        }
        return answered;
    }

    const Bar* LastBar(const std::string& key) const
    {
        auto it = lastBars_.find(key);
        return it == lastBars_.end() ? nullptr : &it->second;
    }

    std::vector<Notice> notices;
    std::vector<std::string> requests;

private:
    Library& lib_;
    QWidget main_;
    QWidget* panel_ = nullptr;
    platform::Window window_;
    std::map<std::string, Bar> lastBars_;
};

// Several passes, so messages posted while earlier ones were being handled are delivered too.
void Pump()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Swapping returns everything collected since the last Take and leaves the host's list empty.
std::vector<Notice> Take(Host& host)
{
    std::vector<Notice> out;
    out.swap(host.notices);
    return out;
}

int Count(const std::vector<Notice>& ns, int code)
{
    int n = 0;
    for (const Notice& x : ns)
        n += x.code == code ? 1 : 0;
    return n;
}

// The latest matching notice, as a pointer into ns, valid only while ns is left unchanged.
const Notice* Last(const std::vector<Notice>& ns, int code)
{
    for (auto it = ns.rbegin(); it != ns.rend(); ++it)
        if (it->code == code)
            return &*it;
    return nullptr;
}

// Run on each load with the same sub-folder, so the second load finds the files the first one
// saved. SetPropOpt is expected to answer 1 even for indices 100 and -1.
void Configure(Library& lib, const std::string& sub)
{
    Check(lib.x.SetMaxChart(4) == 1, "SetMaxChart is True");
    Check(lib.x.SetPropOpt(2, 0) == 1 && lib.x.SetPropOpt(100, 5) == 1 && lib.x.SetPropOpt(-1, 5) == 1,
          "SetPropOpt is True for any index");
    Check(lib.x.SetFileSave("ZOLCHART.XML", Cp("기본설정_V2.XML").c_str(), Cp("자동저장_V2.XML").c_str(), "XMS",
                            "DMS") == 1,
          "SetFileSave is True");
    Check(lib.x.SetSubPath(sub.c_str()) == 1, "SetSubPath is True");
}

// Pumps first so pending paints reach the widget before it is grabbed; a null image and a failed
// save both count as a failure.
void SaveShot(QWidget& w, const fs::path& file)
{
    Pump();
    const QImage img = w.grab().toImage();
    Check(!img.isNull() && img.save(QString::fromStdString(file.string())), "picture written: " + file.string());
}

// A tick on every series of the probe: real-time bars through the exports.
void Ticks(Library& lib, Host& host, zc_int form, const std::vector<std::string>& keys, int rounds)
{
    for (int r = 0; r < rounds; ++r)
        for (const std::string& key : keys) {
            const std::vector<std::string> p = Split(key);
            const Bar* last = host.LastBar(key);
            if (last == nullptr)
                continue;
            const int period = std::atoi(p[2].c_str()), step = std::atoi(p[3].c_str());
            const double price = last->c + 50 * (r % 3 - 1);
            const int result = lib.x.RealOHLC(form, p[0].c_str(), p[1].c_str(), period, step, 0,
                                              period == 5 ? last->time : 15300000, last->o, std::max(last->h, price),
                                              std::min(last->l, price), price, last->v + 100 * (r + 1), 0, 0);
            Check(result >= 0, "RealOHLC on a known series: " + key);
            lib.x.UpdateChartLast(form, p[0].c_str(), p[1].c_str(), period, step, "");
        }
}

}  // namespace

int main(int argc, char** argv)
{
    // Exit code 2 is kept for wrong usage, 1 for failed checks.
    if (argc < 4) {
        std::fprintf(stderr, "usage: host_probe <lib> <layout.xml> <out folder>\n");
        return 2;
    }
    QApplication app(argc, argv);
    platform::qt::install();
    const std::string libPath = argv[1];
    const fs::path layout = argv[2];
    const fs::path out = argv[3];
    // The later file checks look for the library's files under exeDir/sub; the pid in the name
    // keeps runs in parallel apart.
    const fs::path exeDir = fs::read_symlink("/proc/self/exe").parent_path();
    const std::string sub = "probe-INF-" + std::to_string(getpid());
    const fs::path data = exeDir / sub;
    // Starts from an empty folder so the existence checks further down only see files written by
    // this run.
    fs::remove_all(data);

    // ---- First load: no sharing -------------------------------------------------------
    Library lib;
    if (!lib.Open(libPath)) {
        std::fprintf(stderr, "library not bound (%d of 30)\n", lib.bound);
        return 1;
    }
    {
        // Host lives in this block, so its windows are destroyed before lib.Close unloads the
        // library.
        Host host(lib);
        // Configuration that cannot be kept fails, and says so to the log
        // viewer: a sub-folder where a file stands, an empty file name.
        const std::string blocked = "probe-file-" + std::to_string(getpid());
        // An empty file with the folder's name leaves no way to make the folder; it is removed
        // right after the check.
        std::fclose(std::fopen((exeDir / blocked).c_str(), "w"));
        Check(lib.x.SetSubPath(blocked.c_str()) == 0, "SetSubPath where a file stands answers False");
        fs::remove(exeDir / blocked);
        Check(lib.x.SetFileSave("ZOLCHART.XML", "", Cp("자동저장_V2.XML").c_str(), "XMS", "DMS") == 0,
              "SetFileSave with an empty name answers False");
        Configure(lib, sub);
        // Unknown handles: the constant answers.
        Check(lib.x.FreeForm(12345) == 0 && lib.x.SizeForm(12345, 0, 0, 1, 1) == 0, "unknown form: 0");
        Check(lib.x.AddOHLC(12345, "1", "005930", 1, 0, 20250101, 0, 1, 1, 1, 1, 1, 1, 0) == -1, "unknown form: -1");
        Check(lib.x.UpdateGroupValue(12345, "1", "005930", 0, 0, 1, 1, 1, 0) == 0, "unknown form: False");
        Check(lib.x.GetMaxCount(12345) == 400, "GetMaxCount is 400");

        // The form is parented in the panel, and its notices go to the host window.
        const zc_int form = lib.x.LoadForm(host.Panel(), host.HostWindow(), "");
        Check(form > 0, "LoadForm gives a handle");
        lib.x.SizeForm(form, 0, 0, 1000, 720);
        // The left panel, toolbar and price strip out of the way: the grid fills the form.
        for (int key = 0; key < 3; ++key)
            Check(lib.x.ChangeAttr(form, 0, key, 0) == 0, "ChangeAttr answers 0");
        Check(lib.x.ChangeAttr(12345, 0, 0, 0) == -1, "ChangeAttr of an unknown form: -1");
        Pump();   // the start message: no layout yet
        // copy_file throws if data does not exist, so this relies on the SetSubPath inside
        // Configure having made the folder.
        fs::copy_file(layout, data / "기본설정_V2.XML", fs::copy_options::overwrite_existing);
        lib.x.Load(form, Cp((data / "기본설정_V2.XML").string()).c_str());
        Pump();
        std::vector<Notice> ns = Take(host);
        // One group notice per code and one history request per series.
        Check(Count(ns, ZC_CHN_GROUP_ADD) == 2, "two group notices");
        Check(Count(ns, ZC_CHN_VALUE_ADD) == 4, "four history requests");
        bool sawPlainGroup = false;
        for (const Notice& n : ns) {
            Check(n.zeroFilled, "notice buffer zero-filled after its text");
            if (n.code == ZC_CHN_GROUP_ADD && n.text == "1.005930.0.0..0.")
                sawPlainGroup = true;
        }
        Check(sawPlainGroup, "group notice text 1.005930.0.0..0.");
        // Two codes times two period/step pairs (1/0 and 5/5), each asking for 800 bars.
        const std::set<std::string> want = {"1.005930.1.0..800.", "1.005930.5.5..800.", "1.000660.1.0..800.",
                                            "1.000660.5.5..800."};
        Check(std::set<std::string>(host.requests.begin(), host.requests.end()) == want, "history request texts");
        const Notice* active = Last(ns, ZC_CHN_ACTIVE_CHART);
        // The cell's total count is told before its bars arrive.
        Check(active && active->text == Cp("1.005930.1.0.삼성전자.800."), "active-cell notice after the load");
        const Notice* view = Last(ns, ZC_CHN_VIEW_COUNT);
        Check(view && view->posted, "view count posted after the active-cell notice");

        Check(host.AnswerRequests(form) == 4, "four series answered");
        Pump();
        ns = Take(host);
        active = Last(ns, ZC_CHN_ACTIVE_CHART);
        Check(active && active->text == Cp("1.005930.1.0.삼성전자.800."),
              "active cell reports its total count, not the 160 bars it got");
        Check(Count(ns, ZC_CHN_VALUE_ADD) == 0, "no request repeated");

        const std::vector<std::string> keys = {"1.005930.1.0", "1.005930.5.5", "1.000660.1.0", "1.000660.5.5"};
        Ticks(lib, host, form, keys, 3);
        // 500 won above the last 5-minute close of 000660, a value the later GetGroupValue must
        // return unchanged.
        const double groupPrice = BarsOf("000660", 5).back().c + 500;
        Check(lib.x.UpdateGroupValue(form, "1", "000660", 20251212, 15300000, groupPrice, 900000, 0, 0) == 1,
              "UpdateGroupValue on a known group");
        const zc_int keysArr[] = {3, 20};
        const double valuesArr[] = {groupPrice, 1};
        Check(lib.x.SetGroupValue(form, "1", "000660", 5, keysArr, 1, valuesArr, 1) == 1,
              "SetGroupValue with a count beyond the arrays");
        // got[0] must equal the price stored just before.
        double got[2] = {0, 0};
        Check(lib.x.GetGroupValue(form, "1", "000660", 2, keysArr, 1, got, 1) == 1 && got[0] == groupPrice,
              "GetGroupValue reads the stored close");
        Check(lib.x.AddOHLC(form, nullptr, "005930", 1, 0, 20250101, 0, 1, 1, 1, 1, 1, 1, 0) == -1,
              "AddOHLC without a market: -1");
        Check(lib.x.UpdateChart(form, "1", "999999", 1, 0, "") == -1, "UpdateChart of an unknown series: -1");
        Pump();
        SaveShot(host.Main(), out / "host_grid_2x2.png");

        // A layout that cannot be read, loaded through the interface: one
        // message names it, and the grid stays as it was.
        {
            // The message-box handler is replaced so the box neither blocks nor shows; its text is
            // kept and it answers Ok. The empty handler set at the end of the block removes it.
            std::vector<std::string> said;
            platform::ui::setMessageBoxHandler([&](const platform::ui::MbRequest& r) {
                said.push_back(r.text);
                return platform::ui::MbResult::Ok;
            });
            const fs::path broken = data / "broken.GSV";
            FILE* f = std::fopen(broken.c_str(), "w");
            // The last element is never closed, so the file cannot be parsed.
            std::fputs("<?xml version=\"1.0\"?>\n<root><ChartMgr ColCount=\"1\" RowCount=\"1\"/><Chart0X0 ", f);
            std::fclose(f);
            // Notices and requests are cleared so anything seen after the load comes from it.
            Take(host);
            host.requests.clear();
            const QImage before = host.Main().grab().toImage();
            lib.x.Load(form, Cp(broken.string()).c_str());
            Pump();
            Check(said.size() == 1 && said[0].find(broken.string()) != std::string::npos,
                  "one message names the layout that cannot be read");
            Check(Take(host).empty() && host.requests.empty(), "a layout that cannot be read changes nothing");
            Check(host.Main().grab().toImage() == before, "the grid looks as it did");
            platform::ui::setMessageBoxHandler({});
        }

        // No sharing: a code change reaches the active cell only.
        Take(host);
        host.requests.clear();
        lib.x.ChangeCode(form, 3, "1", "035720", 1, 0, 0, 800, Cp("카카오").c_str(), "");
        Pump();
        ns = Take(host);
        Check(host.requests == std::vector<std::string>{"1.035720.1.0..800."}, "one request for the new code");
        host.AnswerRequests(form);
        Pump();
        ns = Take(host);
        active = Last(ns, ZC_CHN_ACTIVE_CHART);
        Check(active && active->text == Cp("1.035720.1.0.카카오.800."), "the active cell shows the new code");

        // A code and a name too long for the buffer: cut on a whole character.
        const std::string longCode(61, '7');
        std::string longName;
        for (int i = 0; i < 30; ++i)
            longName += "가";
        lib.x.ChangeCode(form, 3, "1", longCode.c_str(), 1, 0, 0, 800, Cp(longName).c_str(), "");
        Pump();
        host.AnswerRequests(form);
        Pump();
        ns = Take(host);
        active = Last(ns, ZC_CHN_ACTIVE_CHART);
        const std::string full = "1." + longCode + ".1.0." + Cp(longName) + ".800.";
        // "1." + 61 + ".1.0." = 68 bytes, then 15 whole characters (30 bytes):
        // the 99th byte would be half a character, so the text ends at 98.
        Check(active && active->text == full.substr(0, 98), "long notice cut to 98 bytes on a whole character");
        Check(active && active->zeroFilled, "cut notice zero-filled to the end of its buffer");
        // Back to a short code and name before the form is freed.
        lib.x.ChangeCode(form, 3, "1", "035720", 1, 0, 0, 800, Cp("카카오").c_str(), "");
        Pump();
        host.AnswerRequests(form);
        Pump();

        // Freeing the form is what writes the auto-saved layout and the main settings checked just
        // below.
        Check(lib.x.FreeForm(form) == 0, "FreeForm answers 0");
        Check(fs::exists(data / "자동저장_V2.XML"), "the form saved its layout when freed");
        Check(fs::exists(data / "ZOLCHART.XML"), "the last form saved the main settings");
    }
    lib.Close();

    // ---- Second load in the same process: code sharing --------------------------------
    if (!lib.Open(libPath))
        return 1;
    {
        // Code sharing from the main settings.
        {
            // Written before Configure and LoadForm, so the new form starts with sharing on and
            // the side panels off.
            FILE* f = std::fopen((data / "ZOLCHART.XML").c_str(), "w");
            std::fputs("<?xml version=\"1.0\"?>\n<root><MAIN PROP=\"0\" TOOL=\"0\" PRICE=\"0\" ALARM=\"0\" "
                       "SHARE=\"1\"/></root>\n",
                       f);
            std::fclose(f);
        }
        Host host(lib);
        Configure(lib, sub);
        const zc_int form = lib.x.LoadForm(host.Panel(), host.HostWindow(), "");
        Check(form > 0, "LoadForm after a reload");
        lib.x.SizeForm(form, 0, 0, 1000, 720);
        Pump();   // the start message: the auto-saved layout, the defaults, sharing
        std::vector<Notice> ns = Take(host);
        // At least one, since the start may restore more than one cell from the auto-saved layout.
        Check(Count(ns, ZC_CHN_ACTIVE_CHART) >= 1, "active-cell notice after the start");
        host.AnswerRequests(form);
        Pump();
        Take(host);
        host.requests.clear();
        // A code change now reaches every cell; each keeps its period.
        lib.x.ChangeCode(form, 3, "1", "000660", 1, 0, 0, 800, Cp("SK하이닉스").c_str(), "");
        Pump();
        ns = Take(host);
        // A set smaller than the list means some series was requested twice.
        const std::set<std::string> reqs(host.requests.begin(), host.requests.end());
        Check(reqs.size() == host.requests.size(), "no series requested twice");
        // Several cells take the new code, but only two period/step pairs exist, so exactly two
        // distinct requests may come.
        Check(reqs == std::set<std::string>{"1.000660.1.0..800.", "1.000660.5.5..800."},
              "shared code change requests the new code's two periods");
        host.AnswerRequests(form);
        // Only the new code's series get ticks; the others were answered before the change.
        Ticks(lib, host, form, {"1.000660.1.0", "1.000660.5.5"}, 2);
        Pump();
        SaveShot(host.Main(), out / "host_grid_2x2_shared.png");
        lib.x.FreeForm(form);
    }
    lib.Close();
    // The data folder is removed only at the end, since the second load reads what the first one
    // saved.
    fs::remove_all(data);
    std::fprintf(stderr, "%d failure(s)\n", g_failures);
    return g_failures == 0 ? 0 : 1;
}
