// Serves a Qt thread's windows from its event loop: one read notifier per fd
// of the thread's port; each activation reads what is there and dispatches
// sent messages, then posted ones. Notifiers also fire inside nested loops
// (modal dialogs), so a handler that runs one keeps serving.
#include <unordered_map>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>

#include "platform/port_driver.h"
#include "platform/qt.h"
#include "platform/ui.h"

namespace platform::qt {

ui::MbResult showMessageBox(const ui::MbRequest& r);
std::shared_ptr<ui::SoundPlayer> makeSoundPlayer();
void installWheelRule();

namespace {

class QtPortDriver : public PortDriver {
public:
    QtPortDriver() : context_(new QObject) {}

    ~QtPortDriver() override
    {
        for (auto& [fd, n] : notifiers_)
            release(n);
        if (context_)
            context_->deleteLater();
    }

    void watch(int fd) override
    {
        auto* n = new QSocketNotifier(fd, QSocketNotifier::Read, context_);
        QObject::connect(n, &QSocketNotifier::activated, context_, [fd] { serviceFd(fd); });
        notifiers_[fd] = n;
    }

    void unwatch(int fd) override
    {
        auto it = notifiers_.find(fd);
        if (it == notifiers_.end())
            return;
        // The notifier may be the one whose activation runs right now.
        release(it->second);
        notifiers_.erase(it);
    }

    void quit(int code) override
    {
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            QCoreApplication::exit(code);
        else
            QThread::currentThread()->exit(code);
    }

    void localPosted() override
    {
        QMetaObject::invokeMethod(context_, [] { dispatchLocalPost(); }, Qt::QueuedConnection);
    }

    void postedWaiting() override
    {
        QMetaObject::invokeMethod(context_, [] { serviceFd(-1); }, Qt::QueuedConnection);
    }

private:
    static void release(QSocketNotifier* n)
    {
        n->setEnabled(false);
        n->deleteLater();
    }

    QObject* context_;
    std::unordered_map<int, QSocketNotifier*> notifiers_;
};

std::unique_ptr<PortDriver> makeDriver()
{
    if (!QCoreApplication::instance() || !QAbstractEventDispatcher::instance(QThread::currentThread()))
        return nullptr;
    return std::make_unique<QtPortDriver>();
}

void leaveGui()
{
    destroyThreadWindows();
    // The Qt player and boxes go with the QApplication.
    ui::setDefaultSoundPlayer(nullptr);
    ui::setDefaultMessageBoxHandler(nullptr);
}

} // namespace

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    setPortDriverFactory(&makeDriver);
    ui::setDefaultMessageBoxHandler(&showMessageBox);
    ui::setDefaultSoundPlayer(makeSoundPlayer());
    qAddPostRoutine(&leaveGui);
    installWheelRule();
}

} // namespace platform::qt
