// S9140: the combined-chart screen program, started by the login launcher.
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "U9140.h"
#include "U9140Config.h"
#include "UKivComponent.h"
#include "UKivExceptMgr.h"
#include "platform/fs.h"
#include "platform/qt.h"

namespace {

int gSignalPipe[2] = {-1, -1};

void onEndSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(gSignalPipe[1], &byte, 1);
}

// A request to end the program (SIGTERM from the session or a script,
// SIGINT, SIGHUP) puts away a message or dialog that waits for an answer and
// closes the form as closing its window does: the charts save their setup
// and the communication process is told to quit. The handler only writes to
// a pipe, from the program's first moment on; the form is closed by the
// event loop once it runs.
void CatchEndSignals()
{
    if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

void CloseOnEndSignals(QPointer<Tfrm9140> form)
{
    if (gSignalPipe[0] < 0)
        return;
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [form] {
        char bytes[16];
        while (::read(gSignalPipe[0], bytes, sizeof bytes) > 0) {
        }
        // Nobody answers a message that waits now: it is put away first,
        // as its negative choice, or the shown box would keep the program
        // from ending once the form has closed.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(window);
                dialog && dialog->isVisible() && dialog->windowModality() != Qt::NonModal)
                dialog->reject();
        if (form)
            form->close();
    });
}

} // namespace

int main(int argc, char** argv)
{
    CatchEndSignals();
    Config() = ReadConfig(platform::fs::exeDir() / "QZSERVER.INF");
    TKivApplication app(argc, argv);
    platform::qt::install();
    platform::qt::installKoreanTranslation([](std::string_view line) { SendToLogViewer(line); });
    QPointer<Tfrm9140> form = new Tfrm9140();
    CloseOnEndSignals(form);
    form->show();
    const int code = app.exec();
    // Ending the program frees the form: its shut-down order runs here when
    // the loop ended before the form was closed.
    delete form.data();
    return code;
}
