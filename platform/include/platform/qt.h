#pragma once
// The Qt glue of the platform layer (libkivplatform_qt.so).
#include "platform/export.h"
#include "platform/window.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QIcon;
class QMenu;
class QAction;
class QDialog;
class QString;
class QWidget;

namespace platform::qt {

// Called once in main, right after the QApplication is made: threads with a
// Qt event loop then serve their windows from it (also inside modal dialogs
// and other nested loops), and the GUI thread's windows are destroyed while
// the QApplication still exists. From then on the mouse wheel changes only a
// combo box or spin box that has the focus (the user clicked it or reached
// it with Tab); over another it goes on to what holds the box (a table or a
// page scrolls).
KIV_PLATFORM_API void install();

// Qt's own texts (the buttons of message boxes and standard dialogs, the
// labels of the colour picker) in Korean, from Qt's Korean translation in
// the Qt installation (Debian package qt6-translations-l10n), or in `folder`
// when one is given. Called once in the main of every program with a user
// interface, after the QApplication is made; a second call does nothing.
// False when the translation cannot be loaded: Qt's texts then stay
// English, and `trace` (the program's trace) gets one line that says so and
// names the file looked for.
KIV_PLATFORM_API bool installKoreanTranslation(const std::function<void(std::string_view)>& trace,
                                               const std::string& folder = {});

// Integer handles of in-process widgets (child windows), for the places
// where a window crosses an interface as a number: the handle is made on
// the first call and released when the widget is destroyed.
KIV_PLATFORM_API Handle handleOf(QWidget* widget);
// nullptr when the handle is unknown, its widget is gone, or the widget
// belongs to another thread.
KIV_PLATFORM_API QWidget* widgetOf(Handle handle);
// A window of this layer for the widget: messages to its handle reach the
// handler, and widgetOf() resolves the same handle to the widget.
KIV_PLATFORM_API Window createWindowFor(QWidget* widget, WindowOptions options, Handler handler);
// Parents `child` into the widget of `parent` (keeping its geometry) and
// shows it; false when the parent handle names no widget of this thread.
KIV_PLATFORM_API bool embed(QWidget* child, Handle parent);

// The tray icon. add() answers false when the desktop has no tray (as
// offscreen, or without a status-notifier host); the icon then appears by
// itself once a tray shows up (checked every 5 s).
class KIV_PLATFORM_API TrayIcon {
public:
    TrayIcon();
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    bool add(const QIcon& icon, const QString& tip);
    void remove();
    bool shown() const;
    void onDoubleClick(std::function<void()> callback);
    // The context menu; its default (bold) item is `defaultAction`, the
    // exit command.
    void setMenu(QMenu* menu, QAction* defaultAction);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// A dialog with no default button: an Enter that none of its children takes
// (in a spin box, a check box, a grid) presses no button, and no push button
// is shown as the default, where Qt would press its first push button.
// Escape still closes the dialog, and Space presses the push button that
// has the focus.
KIV_PLATFORM_API void enterPressesNoButton(QDialog* dialog);

} // namespace platform::qt
