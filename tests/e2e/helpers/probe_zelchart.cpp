// A see-through chart library for the end-to-end test: installed as
// libZELCHART.so in the test's private installation, it loads the real
// library (libZELCHART_real.so beside it, a link to bin/libZELCHART.so) and
// hands every export on unchanged, counting on the way what the screen
// program feeds the chart: bars per series, price pushes per code.
//
// Once the screen program has loaded its form, a top-level window of class
// "KivE2EProbe" takes the test's commands as WM_COPYDATA (dwData = command,
// bytes = UTF-8 argument) and carries them out on the screen program's GUI
// thread, through the widgets a user works and the screen's own messages:
//   1 shot <png file>                 picture of the chart screen's window
//   3 state <file>                    writes the counts (see writeState)
//   4 save <name> / 5 load <name>     the screen's save/load-setup messages
//   6 times <file>                    per price push since the last call:
//                                     "<market.code> <fed ns> <repainted ns>"
//                                     (steady clock; 0: not repainted yet)
//   7 type <text>                     the text typed into the control bar's
//                                     code box, key by key
//   8 click <caption>                 a click on the visible tool button of
//                                     that caption (the period bars)
//   9 geometry <file>                 where the chart form sits in the
//                                     screen's chart panel
//  10 resize <width> <height>         the screen's window resized
//  11 add <indicator>                 a double click on the indicator's
//                                     entry in the chart's left panel tree
// The state file also holds "marks <n>": the signal marks on the charts.
// Each answers 1 when done. A price push counts as repainted when the
// chart screen's window has finished the first repaint that began after
// the push was fed to the chart.
#include <dlfcn.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QPixmap>
#include <QToolButton>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

#include "KitChart.h"
#include "UKivSignalSeries.h"
#include "ZELCHART.h"
#include "platform/fs.h"
#include "platform/qt.h"
#include "platform/text.h"
#include "platform/window.h"

namespace {

constexpr std::uint32_t kSaveSetup = 7025;   // the screen program's save-setup message
constexpr std::uint32_t kLoadSetup = 8025;   // and its load-setup message

void* real()
{
    static void* lib = [] {
        const std::string path = (platform::fs::exeDir() / "libZELCHART_real.so").string();
        void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h)
            std::fprintf(stderr, "probe: %s\n", ::dlerror());
        return h;
    }();
    return lib;
}

template <class Fn>
Fn bind(const char* name)
{
    void* lib = real();
    return lib ? reinterpret_cast<Fn>(::dlsym(lib, name)) : nullptr;
}

#define PROBE_REAL(Name) static const auto fn = bind<ZC_##Name##_fn>(#Name)

struct Counts {
    std::map<std::string, int> bars;      // "market.code.period.step" -> AddOHLC calls
    std::map<std::string, int> pushes;    // "market.code" -> UpdateGroupValue calls
    std::map<std::string, double> price;  // "market.code" -> last pushed price
};
std::mutex g_lock;
Counts g_counts;
std::vector<std::string> g_fedKey;      // market.code of each price push fed
std::vector<std::int64_t> g_fed;        // steady-clock ns of each price push fed
std::vector<std::int64_t> g_painted;    // when its first repaint ended (0: not yet)
std::size_t g_firstUnpainted = 0;
zc_int g_form = 0;
zc_int g_host = 0;
platform::Window g_window;

// Written beside and renamed over, so the test never reads half a file.
void writeWhole(const std::string& file, const std::string& text)
{
    const std::string part = file + ".part";
    {
        std::ofstream f(part, std::ios::trunc);
        f << text;
    }
    std::rename(part.c_str(), file.c_str());
}

std::int64_t now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Repaints of the chart screen's window: a window repaints on an update
// request; the request is handled here in full (the filter steps aside for
// it) so its end is known, and every push fed before it began is stamped.
class RepaintWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::UpdateRequest || m_inside)
            return false;
        const std::int64_t began = now();
        m_inside = true;
        const bool handled = QCoreApplication::sendEvent(watched, event);
        m_inside = false;
        const std::int64_t ended = now();
        std::lock_guard guard(g_lock);
        while (g_firstUnpainted < g_fed.size() && g_fed[g_firstUnpainted] <= began)
            g_painted[g_firstUnpainted++] = ended;
        return handled;
    }

private:
    bool m_inside = false;
};
RepaintWatch* g_watch = nullptr;

void writeTimes(const std::string& file)
{
    std::ostringstream out;
    {
        std::lock_guard guard(g_lock);
        for (std::size_t i = 0; i < g_fed.size(); ++i)
            out << g_fedKey[i] << ' ' << g_fed[i] << ' ' << g_painted[i] << '\n';
        g_fedKey.clear();
        g_fed.clear();
        g_painted.clear();
        g_firstUnpainted = 0;
    }
    writeWhole(file, out.str());
}

std::string text(const char* s) { return s ? platform::text::cp949ToUtf8(s) : std::string(); }

// Whether an object's dynamic type is the class of that (unqualified) name;
// the classes live in the real library, so only their names are compared.
template <class T>
bool isA(const T& object, std::string_view name)
{
    const std::string mangled = std::to_string(name.size()) + std::string(name);
    return mangled == typeid(object).name();
}

// Signal marks on the charts of the form: every bar's marks in every mark
// series. Member functions of the real library are called through their
// exported symbols.
int signalMarks()
{
    using SeriesAt = kit::Series* (*)(const kit::Chart*, int);
    using ListOf = TSignalList* (*)(const TSignalSeries*, int);
    static const auto seriesAt = reinterpret_cast<SeriesAt>(::dlsym(real(), "_ZNK3kit5Chart6seriesEi"));
    static const auto listOf = reinterpret_cast<ListOf>(::dlsym(real(), "_ZNK13TSignalSeries4ListEi"));
    QWidget* form = platform::qt::widgetOf(g_form);
    if (!form || !seriesAt || !listOf)
        return -1;
    int marks = 0;
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        if (!widget->inherits("kit::Chart"))
            continue;
        const auto* chart = static_cast<const kit::Chart*>(widget);
        for (int s = 0; s < chart->seriesCount(); ++s) {
            kit::Series* series = seriesAt(chart, s);
            if (!series || !isA(*series, "TSignalSeries"))
                continue;
            for (int i = 0; i < series->count(); ++i)
                if (const TSignalList* list = listOf(static_cast<const TSignalSeries*>(series), int(series->x(i))))
                    marks += list->Count();
        }
    }
    return marks;
}

// The control bar's code box of the screen's window.
QLineEdit* codeBox()
{
    QWidget* form = platform::qt::widgetOf(g_form);
    if (!form)
        return nullptr;
    for (QLineEdit* edit : form->window()->findChildren<QLineEdit*>())
        if (isA(*edit, "TKivCodeEdit") && edit->isVisible())
            return edit;
    return nullptr;
}

// Keys pressed and released on the widget as a keyboard sends them.
void typeKey(QWidget* widget, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

bool typeCode(const std::string& code)
{
    QLineEdit* box = codeBox();
    if (!box)
        return false;
    // A click in the box selects its text; the typed code replaces it.
    box->setFocus(Qt::MouseFocusReason);
    box->selectAll();
    for (const QChar ch : QString::fromStdString(code)) {
        const int key = ch.isDigit() ? Qt::Key_0 + ch.digitValue() : ch.toUpper().unicode();
        typeKey(box, key, QString(ch));
    }
    return box->text() == QString::fromStdString(code);
}

bool clickButton(const std::string& caption)
{
    QWidget* form = platform::qt::widgetOf(g_form);
    if (!form)
        return false;
    for (QToolButton* button : form->window()->findChildren<QToolButton*>())
        if (button->isVisible() && button->text() == QString::fromStdString(caption)) {
            button->click();
            return true;
        }
    return false;
}

// Mouse button events at a point of the widget, as the mouse sends them.
void mouse(QWidget* widget, QEvent::Type type, QPoint at)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// The entry of the indicator (its name as the catalogue has it) in the left
// panel's tree, opened and scrolled to, then double-clicked.
bool addIndicator(const std::string& name)
{
    QWidget* form = platform::qt::widgetOf(g_form);
    if (!form)
        return false;
    const QString wanted = QString::fromStdString(name);
    for (QTreeWidget* tree : form->findChildren<QTreeWidget*>()) {
        if (!isA(*tree, "TKivTreeView") || !tree->isVisible())
            continue;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            QTreeWidgetItem* item = *it;
            if (item->childCount() > 0 || item->data(0, Qt::UserRole + 2).toString() != wanted)
                continue;
            for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
                up->setExpanded(true);
            tree->scrollToItem(item);
            QCoreApplication::processEvents();
            const QPoint at = tree->visualItemRect(item).center();
            QWidget* viewport = tree->viewport();
            mouse(viewport, QEvent::MouseButtonPress, at);
            mouse(viewport, QEvent::MouseButtonRelease, at);
            mouse(viewport, QEvent::MouseButtonDblClick, at);
            mouse(viewport, QEvent::MouseButtonRelease, at);
            return tree->currentItem() == item;
        }
    }
    return false;
}

// "<panel width> <panel height> <form x> <form y> <form width> <form height>"
void writeGeometry(const std::string& file)
{
    QWidget* form = platform::qt::widgetOf(g_form);
    QWidget* panel = form ? form->parentWidget() : nullptr;
    std::ostringstream out;
    if (form && panel)
        out << panel->width() << ' ' << panel->height() << ' ' << form->x() << ' ' << form->y() << ' '
            << form->width() << ' ' << form->height() << '\n';
    writeWhole(file, out.str());
}

// The screen's window resized as a user drags its corner.
bool resizeWindow(const std::string& size)
{
    QWidget* form = platform::qt::widgetOf(g_form);
    std::istringstream in(size);
    int width = 0, height = 0;
    if (!form || !(in >> width >> height))
        return false;
    form->window()->resize(width, height);
    QCoreApplication::processEvents();
    return true;
}

void writeState(const std::string& file)
{
    std::ostringstream out;
    out << "marks " << signalMarks() << '\n';
    {
        std::lock_guard guard(g_lock);
        for (const auto& [key, n] : g_counts.bars)
            out << "bars " << key << ' ' << n << '\n';
        for (const auto& [key, n] : g_counts.pushes)
            out << "pushes " << key << ' ' << n << ' ' << g_counts.price[key] << '\n';
    }
    writeWhole(file, out.str());
}

std::intptr_t command(const platform::Message& m)
{
    const platform::CopyData* data = m.copyData();
    if (m.msg != platform::WM_COPYDATA || !data)
        return 0;
    const std::string arg(reinterpret_cast<const char*>(data->bytes.data()), data->bytes.size());
    switch (data->dwData) {
    case 1: {
        QWidget* form = platform::qt::widgetOf(g_form);
        if (!form)
            return 0;
        return form->window()->grab().toImage().save(QString::fromStdString(arg), "PNG") ? 1 : 0;
    }
    case 3:
        writeState(arg);
        return 1;
    case 6:
        writeTimes(arg);
        return 1;
    case 7:
        return typeCode(arg) ? 1 : 0;
    case 8:
        return clickButton(arg) ? 1 : 0;
    case 9:
        writeGeometry(arg);
        return 1;
    case 10:
        return resizeWindow(arg) ? 1 : 0;
    case 11:
        return addIndicator(arg) ? 1 : 0;
    case 4:
    case 5: {
        const std::string name = platform::text::utf8ToCp949(arg);
        platform::sendMessage(g_host, data->dwData == 4 ? kSaveSetup : kLoadSetup, 0,
                              reinterpret_cast<std::intptr_t>(name.c_str()));
        return 1;
    }
    default:
        return 0;
    }
}

std::string series(const char* market, const char* code) { return text(market) + "." + text(code); }

} // namespace

extern "C" {

ZC_EXPORT zc_bool SetSubPath(const char* a) { PROBE_REAL(SetSubPath); return fn ? fn(a) : 0; }
ZC_EXPORT zc_bool SetMaxChart(zc_int a) { PROBE_REAL(SetMaxChart); return fn ? fn(a) : 0; }
ZC_EXPORT zc_bool SetFileSave(const char* a, const char* b, const char* c, const char* d, const char* e)
{
    PROBE_REAL(SetFileSave);
    return fn ? fn(a, b, c, d, e) : 0;
}
ZC_EXPORT zc_bool SetPropOpt(zc_int a, zc_int b) { PROBE_REAL(SetPropOpt); return fn ? fn(a, b) : 0; }
ZC_EXPORT void SetMarketCode(const char* a, const char* b, const char* c)
{
    PROBE_REAL(SetMarketCode);
    if (fn)
        fn(a, b, c);
}
ZC_EXPORT zc_int LoadForm(zc_int parent, zc_int hWnd, const char* setup)
{
    PROBE_REAL(LoadForm);
    g_host = hWnd;
    g_form = fn ? fn(parent, hWnd, setup) : 0;
    if (g_form && !g_window.valid()) {
        g_window = platform::Window::create({"KivE2EProbe", "probe", true}, command);
        if (QWidget* form = platform::qt::widgetOf(g_form)) {
            g_watch = new RepaintWatch;
            g_watch->setParent(form);
            form->window()->installEventFilter(g_watch);
        }
    }
    return g_form;
}
ZC_EXPORT zc_int FreeForm(zc_int a)
{
    PROBE_REAL(FreeForm);
    g_window.destroy();
    return fn ? fn(a) : 0;
}
ZC_EXPORT zc_int SizeForm(zc_int a, zc_int b, zc_int c, zc_int d, zc_int e)
{
    PROBE_REAL(SizeForm);
    return fn ? fn(a, b, c, d, e) : 0;
}
ZC_EXPORT zc_int Save(zc_int a, const char* b) { PROBE_REAL(Save); return fn ? fn(a, b) : -1; }
ZC_EXPORT zc_int Load(zc_int a, const char* b) { PROBE_REAL(Load); return fn ? fn(a, b) : -1; }
ZC_EXPORT zc_int ChangeMaxCount(zc_int a, zc_int b) { PROBE_REAL(ChangeMaxCount); return fn ? fn(a, b) : 0; }
ZC_EXPORT zc_int ChangeViewCount(zc_int a, zc_int b) { PROBE_REAL(ChangeViewCount); return fn ? fn(a, b) : 0; }
ZC_EXPORT zc_int ChangeCode(zc_int a, zc_int b, const char* c, const char* d, zc_int e, zc_int f, zc_int g, zc_int h,
                            const char* i, const char* j)
{
    PROBE_REAL(ChangeCode);
    return fn ? fn(a, b, c, d, e, f, g, h, i, j) : 0;
}
ZC_EXPORT zc_int ChangeAttr(zc_int a, zc_int b, zc_int c, double d) { PROBE_REAL(ChangeAttr); return fn ? fn(a, b, c, d) : 0; }
ZC_EXPORT zc_int AddOHLC(zc_int f, const char* m, const char* c, zc_int p, zc_int s, zc_int d, zc_int t, double o,
                         double h, double l, double cl, double v, double mo, double lk)
{
    PROBE_REAL(AddOHLC);
    {
        std::lock_guard guard(g_lock);
        ++g_counts.bars[series(m, c) + "." + std::to_string(p) + "." + std::to_string(s)];
    }
    return fn ? fn(f, m, c, p, s, d, t, o, h, l, cl, v, mo, lk) : -1;
}
ZC_EXPORT zc_int AddHeadOHLC(zc_int f, const char* m, const char* c, zc_int p, zc_int s, zc_int d, zc_int t, double o,
                             double h, double l, double cl, double v, double mo, double lk)
{
    PROBE_REAL(AddHeadOHLC);
    return fn ? fn(f, m, c, p, s, d, t, o, h, l, cl, v, mo, lk) : -1;
}
ZC_EXPORT zc_int RealOHLC(zc_int f, const char* m, const char* c, zc_int p, zc_int s, zc_int d, zc_int t, double o,
                          double h, double l, double cl, double v, double mo, double lk)
{
    PROBE_REAL(RealOHLC);
    return fn ? fn(f, m, c, p, s, d, t, o, h, l, cl, v, mo, lk) : -1;
}
ZC_EXPORT zc_int AddValue(zc_int f, const char* m, const char* c, zc_int p, zc_int s, const char* fl, zc_int d,
                          zc_int t, double v)
{
    PROBE_REAL(AddValue);
    return fn ? fn(f, m, c, p, s, fl, d, t, v) : -1;
}
ZC_EXPORT zc_int RealValue(zc_int f, const char* m, const char* c, zc_int p, zc_int s, const char* fl, zc_int d,
                           zc_int t, double v)
{
    PROBE_REAL(RealValue);
    return fn ? fn(f, m, c, p, s, fl, d, t, v) : -1;
}
ZC_EXPORT zc_int UpdateBatch(zc_int a) { PROBE_REAL(UpdateBatch); return fn ? fn(a) : -1; }
ZC_EXPORT zc_int UpdateChart(zc_int a, const char* b, const char* c, zc_int d, zc_int e, const char* f)
{
    PROBE_REAL(UpdateChart);
    return fn ? fn(a, b, c, d, e, f) : -1;
}
ZC_EXPORT zc_int UpdateChartLast(zc_int a, const char* b, const char* c, zc_int d, zc_int e, const char* f)
{
    PROBE_REAL(UpdateChartLast);
    return fn ? fn(a, b, c, d, e, f) : -1;
}
ZC_EXPORT zc_bool UpdateGroupValue(zc_int a, const char* m, const char* c, zc_int d, zc_int t, double price, double v,
                                   double mo, double ex)
{
    PROBE_REAL(UpdateGroupValue);
    {
        std::lock_guard guard(g_lock);
        ++g_counts.pushes[series(m, c)];
        g_counts.price[series(m, c)] = price;
    }
    const zc_bool result = fn ? fn(a, m, c, d, t, price, v, mo, ex) : 0;
    std::lock_guard guard(g_lock);
    g_fedKey.push_back(series(m, c));
    g_fed.push_back(now());
    g_painted.push_back(0);
    return result;
}
ZC_EXPORT zc_int GetMaxCount(zc_int a) { PROBE_REAL(GetMaxCount); return fn ? fn(a) : 0; }
ZC_EXPORT zc_bool SetGroupValue(zc_int a, const char* b, const char* c, zc_int d, const zc_int* e, zc_int f,
                                const double* g, zc_int h)
{
    PROBE_REAL(SetGroupValue);
    return fn ? fn(a, b, c, d, e, f, g, h) : 0;
}
ZC_EXPORT zc_bool GetGroupValue(zc_int a, const char* b, const char* c, zc_int d, const zc_int* e, zc_int f, double* g,
                                zc_int h)
{
    PROBE_REAL(GetGroupValue);
    return fn ? fn(a, b, c, d, e, f, g, h) : 0;
}
ZC_EXPORT zc_int SetDigitNum(zc_int a, const char* b, const char* c, zc_int d)
{
    PROBE_REAL(SetDigitNum);
    return fn ? fn(a, b, c, d) : 0;
}
ZC_EXPORT zc_int ClearGroup(zc_int a, zc_int b, const char* c) { PROBE_REAL(ClearGroup); return fn ? fn(a, b, c) : 0; }
ZC_EXPORT zc_int AddGroupName(zc_int a, zc_int b, const char* c) { PROBE_REAL(AddGroupName); return fn ? fn(a, b, c) : 0; }
ZC_EXPORT zc_int AddGroupList(zc_int a, zc_int b, zc_int c, zc_int d, const char* e, const char* f, const char* g,
                              const char* h, const char* i)
{
    PROBE_REAL(AddGroupList);
    return fn ? fn(a, b, c, d, e, f, g, h, i) : 0;
}

} // extern "C"
