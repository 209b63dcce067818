// Child process of the platform tests with a Qt receiver: an echo window
// served by the QApplication's event loop (offscreen).
//
//   plat_qt_helper <class> <title>   prints "READY <handle>", then serves until kQuit
//
// Besides the echo messages of plat_protocol.h, kModal runs a nested event
// loop for wParam ms, as a modal dialog does, printing "MODAL" when it starts.
#include <cstdio>
#include <string>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "plat_protocol.h"
#include "platform/qt.h"
#include "platform/window.h"

using namespace platform;
using namespace plattest;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::qt::install();
    const std::string cls = argc > 1 ? argv[1] : "QtEcho";
    const std::string title = argc > 2 ? argv[2] : "echo";
    Window win = Window::create({cls, title}, [](const Message& m) -> std::intptr_t {
        switch (m.msg) {
        case WM_COPYDATA:
            return copyDataDigest(m.copyData()->dwData, m.copyData()->bytes);
        case kAdd:
            return m.wParam + m.lParam;
        case kModal: {
            QEventLoop modal;
            QTimer::singleShot(static_cast<int>(m.wParam), &modal, &QEventLoop::quit);
            std::printf("MODAL\n");
            std::fflush(stdout);
            modal.exec();
            return 1;
        }
        case kQuit:
            postQuitMessage(0);
            return 1;
        default:
            return 0;
        }
    });
    if (!win.valid()) {
        std::printf("ERROR\n");
        return 2;
    }
    std::printf("READY %d\n", win.handle());
    std::fflush(stdout);
    return QApplication::exec();
}
