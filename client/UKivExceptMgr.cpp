/*
 * Routes every exception thrown while the application delivers an event to one handler, which
 * shows an error box or, when silenced, only traces the message.
 */
#include "UKivExceptMgr.h"

#include <atomic>
#include <exception>

#include "UKivComponent.h"
#include "platform/ui.h"

namespace {
// The flag is at file scope, so every TKivExceptMgr object reads and sets the same value.
std::atomic<bool> silenced{false};
}

bool TKivExceptMgr::Active() const { return silenced; }

void TKivExceptMgr::SetActive(bool value) { silenced = value; }

void TKivExceptMgr::HandleException(const std::string& what)
{
    if (silenced) {
        SendToLogViewer("EXCEPTION >> " + what);
        return;
    }
    platform::ui::MbRequest box;
    box.caption = QCoreApplication::applicationName().toStdString();
    box.text = what;
    box.icon = platform::ui::MbIcon::Error;
    platform::ui::messageBox(box);
}

bool TKivApplication::notify(QObject* receiver, QEvent* event)
{
    return Deliver([&] { return QApplication::notify(receiver, event); });
}

bool TKivApplication::Deliver(const std::function<bool()>& deliver)
{
    try {
        return deliver();
    } catch (const std::exception& e) {
        TKivExceptMgr::HandleException(e.what());
    } catch (...) {
        TKivExceptMgr::HandleException("unknown exception");
    }
    // Reached only after a caught exception, so the event counts as unhandled.
    return false;
}
