// The communication process: a hidden window found by its title, which
// relays requests, replies and pushes between client windows and the
// servers. It reads QZSERVER.INF from its own folder, runs once per
// SHARE_NAME and lives until a client or the tray menu ends it.
#include <QApplication>

#include <ace/Init_ACE.h>

#include <csignal>

#include <platform/fs.h>
#include <platform/qt.h>

#include "ComWindow.h"

int main(int argc, char** argv)
{
    // Every socket write of the process asks for no SIGPIPE; a write that a
    // library makes without asking must not end the process either.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    platform::qt::install();
    platform::qt::installKoreanTranslation();
    ACE::init();
    int code = 0;
    {
        comproc::CComWindow window(platform::fs::exeDir());
        code = window.create() ? QApplication::exec() : window.exitCode();
    }
    // The server side is freed with the window object, before ACE ends.
    ACE::fini();
    return code;
}
