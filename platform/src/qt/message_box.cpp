// The GUI's message box: a QMessageBox showing the request's text.
#include <QMessageBox>
#include <QString>

#include "platform/qt.h"
#include "platform/ui.h"

namespace platform::qt {

namespace {

// Turns both "\r\n" and a lone "\r" into "\n", pairs first so each pair gives one break, not two:
// "a\r\nb\rc" shows as "a\nb\nc".
QString display(const std::string& s)
{
    // The request keeps the exact text; "\r" is a line break on screen.
    QString q = QString::fromStdString(s);
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    q.replace(QChar('\r'), QChar('\n'));
    return q;
}

} // namespace

// Maps the request's icon and button set onto a modal QMessageBox and maps the clicked standard
// button back to a ui::MbResult; exec() blocks until the box closes.
ui::MbResult showMessageBox(const ui::MbRequest& r)
{
    QMessageBox box;
    box.setWindowTitle(display(r.caption));
    box.setText(display(r.text));
    switch (r.icon) {
    case ui::MbIcon::Information: box.setIcon(QMessageBox::Information); break;
    case ui::MbIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case ui::MbIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case ui::MbIcon::Question: box.setIcon(QMessageBox::Question); break;
    case ui::MbIcon::None: break;
    }
    switch (r.buttons) {
    case ui::MbButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case ui::MbButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case ui::MbButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case ui::MbButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    if (r.topmost)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    switch (box.exec()) {
    case QMessageBox::Ok: return ui::MbResult::Ok;
    case QMessageBox::Yes: return ui::MbResult::Yes;
    case QMessageBox::No: return ui::MbResult::No;
    // Any other result, including Cancel or a close without a button, becomes Cancel, except that
    // a box whose only button is Ok always answers Ok.
    default: return r.buttons == ui::MbButtons::Ok ? ui::MbResult::Ok : ui::MbResult::Cancel;
    }
}

} // namespace platform::qt
