// Qt's own texts in Korean: the buttons of the standard dialogs and message
// boxes, and the labels of the colour and file dialogs, read as the rest of
// the system does whatever language the desktop session names.
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "platform/qt.h"

namespace platform::qt {

namespace {

const char* const kTranslation = "qtbase_ko";

} // namespace

bool installKoreanTranslation()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    const QString name = QString::fromLatin1(kTranslation);
    if (app->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly))
        return true;
    // The translator goes with the application.
    auto* translator = new QTranslator(app);
    translator->setObjectName(name);
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace platform::qt
