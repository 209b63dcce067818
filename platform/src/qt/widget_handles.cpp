// Integer handles of in-process widgets and embedding by handle.
#include <mutex>
#include <unordered_map>

#include <QPointer>
#include <QThread>
#include <QWidget>

#include "platform/port_driver.h"
#include "platform/qt.h"

namespace platform::qt {

namespace {

// Two maps kept in step under one mutex: handle to a guarded pointer that reads as null once its
// widget is destroyed, and widget to the handle it currently answers to.
struct WidgetTable {
    std::mutex mutex;
    std::unordered_map<Handle, QPointer<QWidget>> byHandle;
    std::unordered_map<const QWidget*, Handle> byWidget;
};

WidgetTable& table()
{
    static auto* t = new WidgetTable;   // outlives every widget
    return *t;
}

void registerWidget(QWidget* widget, Handle h)
{
    {
        auto& t = table();
        std::lock_guard lock(t.mutex);
        t.byHandle[h] = widget;
        t.byWidget[widget] = h;
    }
    // Each registration adds its own destroyed connection. The widget entry is erased only while
    // it still names h, because createWindowFor can re-register a widget under a new handle, and
    // the old handle's connection must not remove the new mapping.
    QObject::connect(widget, &QObject::destroyed, [widget, h] {
        auto& t = table();
        std::lock_guard lock(t.mutex);
        t.byHandle.erase(h);
        if (auto it = t.byWidget.find(widget); it != t.byWidget.end() && it->second == h)
            t.byWidget.erase(it);
    });
}

} // namespace

Handle handleOf(QWidget* widget)
{
    if (!widget)
        return 0;
    {
        auto& t = table();
        std::lock_guard lock(t.mutex);
        if (auto it = t.byWidget.find(widget); it != t.byWidget.end())
            return it->second;
    }
    // The table lock is not held while a handle is allocated. A 0 from allocateHandle is returned
    // without registering anything.
    const Handle h = allocateHandle();
    if (h != 0)
        registerWidget(widget, h);
    return h;
}

QWidget* widgetOf(Handle handle)
{
    QWidget* w = nullptr;
    {
        auto& t = table();
        std::lock_guard lock(t.mutex);
        if (auto it = t.byHandle.find(handle); it != t.byHandle.end())
            w = it->second.data();
    }
    // A widget that lives on another thread is reported as unknown, just like a destroyed one.
    if (!w || w->thread() != QThread::currentThread())
        return nullptr;
    return w;
}

Window createWindowFor(QWidget* widget, WindowOptions options, Handler handler)
{
    Window win = Window::create(std::move(options), std::move(handler));
    if (win.valid() && widget) {
        {
            // The widget answers to the window's handle from now on.
            auto& t = table();
            std::lock_guard lock(t.mutex);
            // Only the old handle stops resolving here; registerWidget then overwrites the
            // widget's entry with the window's handle.
            if (auto it = t.byWidget.find(widget); it != t.byWidget.end())
                t.byHandle.erase(it->second);
        }
        registerWidget(widget, win.handle());
    }
    return win;
}

bool embed(QWidget* child, Handle parent)
{
    QWidget* host = widgetOf(parent);
    if (!child || !host)
        return false;
    // Reparenting hides the widget, so show() is needed afterwards. The geometry is saved first
    // and set again, so the child keeps its size and position, now in the host's coordinates.
    const QRect geometry = child->geometry();
    child->setParent(host, Qt::Widget);
    child->setGeometry(geometry);
    child->show();
    return true;
}

} // namespace platform::qt
