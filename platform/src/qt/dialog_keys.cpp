// Enter in a dialog that has no default button. Qt makes the first push
// button of a dialog its default when the dialog shows (and any push button
// the default while it has the focus), and a dialog clicks its default
// button on an Enter that none of its children took: Enter in a spin box,
// a check box or a grid would press a button the user never chose.
#include "platform/qt.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace platform::qt {

namespace {

// No push button of the dialog is, or becomes on the focus, its default.
void clearDefaultButtons(QDialog* dialog)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

class EnterPressesNoButton : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::WindowActivate:
            // Before the dialog picks its default on show, and again when it
            // comes back from a dialog of its own: buttons made since then
            // (a row's button in a grid) are cleared too.
            clearDefaultButtons(static_cast<QDialog*>(watched));
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                event->accept();
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }
};

} // namespace

void enterPressesNoButton(QDialog* dialog)
{
    clearDefaultButtons(dialog);
    dialog->installEventFilter(new EnterPressesNoButton(dialog));
}

} // namespace platform::qt
