// Probe library of the platform tests: what a dlopen'ed library sees of the
// platform layer and of Qt, and its side of embedding and notices by handle.
#include <cstdint>

#include <QCoreApplication>
#include <QWidget>

#include "platform/qt.h"
#include "platform/window.h"

extern "C" {

__attribute__((visibility("default"))) int plat_probe_answer() { return 42; }

// An address inside the platform library as this library binds it.
__attribute__((visibility("default"))) void* plat_probe_platform_symbol()
{
    return reinterpret_cast<void*>(&platform::findWindow);
}

__attribute__((visibility("default"))) void* plat_probe_application() { return QCoreApplication::instance(); }

__attribute__((visibility("default"))) int plat_probe_handle_of(void* widget)
{
    return platform::qt::handleOf(static_cast<QWidget*>(widget));
}

__attribute__((visibility("default"))) void* plat_probe_widget_of(int handle)
{
    return platform::qt::widgetOf(handle);
}

// Makes a form, embeds it into the widget of `parent` and returns the
// form's handle, as the chart library's LoadForm does.
__attribute__((visibility("default"))) int plat_probe_embed(int parent)
{
    auto* form = new QWidget;
    form->setGeometry(3, 4, 50, 60);
    if (!platform::qt::embed(form, parent)) {
        delete form;
        return 0;
    }
    return platform::qt::handleOf(form);
}

// Sends a notice whose lParam points at text, as the chart library's notices do.
__attribute__((visibility("default"))) std::intptr_t plat_probe_notify(int target, const char* text)
{
    return platform::sendMessage(target, platform::WM_USER + 77, 5, reinterpret_cast<std::intptr_t>(text));
}
}
