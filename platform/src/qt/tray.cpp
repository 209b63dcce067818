// The tray icon: QSystemTrayIcon, shown only where a tray exists, re-added
// when one appears later.
#include <QAction>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include "platform/qt.h"

namespace platform::qt {

// wanted records that the caller asked for the icon, so the poll timer can show it once a tray
// becomes available.
struct TrayIcon::Impl {
    QSystemTrayIcon icon;
    QTimer poll;
    bool wanted = false;
    std::function<void()> doubleClick;
};

TrayIcon::TrayIcon() : impl_(std::make_unique<Impl>())
{
    QObject::connect(&impl_->icon, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason why) {
        if (why == QSystemTrayIcon::DoubleClick && impl_->doubleClick)
            impl_->doubleClick();
    });
    // Every five seconds, while wanted, the icon is shown again if it is hidden and a tray now
    // exists.
    impl_->poll.setInterval(5000);
    QObject::connect(&impl_->poll, &QTimer::timeout, [this] {
        if (impl_->wanted && !impl_->icon.isVisible() && QSystemTrayIcon::isSystemTrayAvailable())
            impl_->icon.show();
    });
}

TrayIcon::~TrayIcon() { remove(); }

// Returns false when no tray exists yet, but the icon stays wanted and the poll keeps running, so
// it appears once a tray does.
bool TrayIcon::add(const QIcon& icon, const QString& tip)
{
    impl_->icon.setIcon(icon);
    impl_->icon.setToolTip(tip);
    impl_->wanted = true;
    impl_->poll.start();
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    impl_->icon.show();
    return true;
}

// Clearing wanted and stopping the poll keeps the timer from showing the icon again.
void TrayIcon::remove()
{
    impl_->wanted = false;
    impl_->poll.stop();
    impl_->icon.hide();
}

// Reports whether the icon is visible right now, which may be false while it is still wanted.
bool TrayIcon::shown() const { return impl_->icon.isVisible(); }

void TrayIcon::onDoubleClick(std::function<void()> callback) { impl_->doubleClick = std::move(callback); }

// The default action is also drawn in bold in the menu.
void TrayIcon::setMenu(QMenu* menu, QAction* defaultAction)
{
    if (menu && defaultAction) {
        menu->setDefaultAction(defaultAction);
        QFont f = defaultAction->font();
        f.setBold(true);
        defaultAction->setFont(f);
    }
    impl_->icon.setContextMenu(menu);
}

} // namespace platform::qt
