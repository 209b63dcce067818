// Qt's own texts in Korean: the buttons of the standard dialogs and message
// boxes, and the labels of the colour and file dialogs, read as the rest of
// the system does whatever language the desktop session names.
#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include "platform/qt.h"

namespace platform::qt {

namespace {

const char* const kTranslation = "qtbase_ko";

} // namespace

bool installKoreanTranslation(const std::function<void(std::string_view)>& trace, const std::string& folder)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    const QString name = QString::fromLatin1(kTranslation);
    if (app->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly))
        return true;
    const QString from =
        folder.empty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : QString::fromStdString(folder);
    // The translator goes with the application.
    auto* translator = new QTranslator(app);
    translator->setObjectName(name);
    if (!translator->load(name, from) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        // Without the file the standard dialogs read in English; the trace
        // tells why.
        if (trace)
            trace("QT KOREAN TRANSLATION NOT LOADED >> " +
                  QDir(from).filePath(name + QStringLiteral(".qm")).toStdString() +
                  " (Qt's own dialogs stay English)");
        return false;
    }
    return true;
}

} // namespace platform::qt
