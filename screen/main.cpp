// S9140: the combined-chart screen program, started by the login launcher.
#include <QPointer>

#include "U9140.h"
#include "U9140Config.h"
#include "UKivExceptMgr.h"
#include "platform/fs.h"
#include "platform/qt.h"

int main(int argc, char** argv)
{
    Config() = ReadConfig(platform::fs::exeDir() / "QZSERVER.INF");
    TKivApplication app(argc, argv);
    platform::qt::install();
    QPointer<Tfrm9140> form = new Tfrm9140();
    form->show();
    const int code = app.exec();
    // Ending the program frees the form: its shut-down order runs here when
    // the loop ended before the form was closed.
    delete form.data();
    return code;
}
