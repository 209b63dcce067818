#include "UKivExceptMgr.h"

#include <QMessageBox>

#include <atomic>
#include <exception>

#include "UKivComponent.h"

namespace {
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
    QMessageBox::critical(nullptr, QCoreApplication::applicationName(), QString::fromStdString(what));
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
    return false;
}
