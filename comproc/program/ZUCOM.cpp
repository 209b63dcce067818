// The communication process: a hidden window found by its title, which
// relays requests, replies and pushes between client windows and the
// servers. It reads QZSERVER.INF from its own folder, runs once per
// SHARE_NAME and lives until a client or the tray menu ends it.
#include <QApplication>

#include <ace/Init_ACE.h>

#include <csignal>
#include <string>

#include <platform/fs.h>
#include <platform/qt.h>

#include "ComWindow.h"
#include "Trace.h"

int main(int argc, char** argv)
{
    // Every socket write of the process asks for no SIGPIPE; a write that a
    // library makes without asking must not end the process either.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    platform::qt::install();
    // The process's trace starts with its window: a line of the loader waits
    // for it.
    std::string untranslated;
    platform::qt::installKoreanTranslation([&untranslated](std::string_view line) { untranslated = line; });
    ACE::init();
    int code = 0;
    {
        comproc::CComWindow window(platform::fs::exeDir());
        if (window.create()) {
            if (!untranslated.empty())
                comproc::Trace("%s", untranslated.c_str());
            code = QApplication::exec();
        } else {
            code = window.exitCode();
        }
    }
    // The server side is freed with the window object, before ACE ends.
    ACE::fini();
    return code;
}
