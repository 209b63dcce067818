// The mouse wheel over a combo box or a spin box: it changes the value only
// of a box the user has put the focus in (clicked, or reached with Tab).
// Over any other, the wheel goes on to what holds the box, so that a table
// or a page of a dialog scrolls on instead of a value (a plot's style, a
// search group, a chart's step) changing under the pointer as it passes.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QWidget>

namespace platform::qt {

namespace {

QWidget* ValueBox(QObject* object)
{
    if (auto* combo = qobject_cast<QComboBox*>(object))
        return combo;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(object))
        return spin;
    return nullptr;
}

// Qt gives a box the focus on a wheel over it (its focus policy takes the
// wheel), before the wheel itself arrives: such a box takes the focus on a
// click or Tab only.
void NoWheelFocus(QWidget* box)
{
    if (box->focusPolicy() == Qt::WheelFocus)
        box->setFocusPolicy(Qt::StrongFocus);
}

class WheelRule : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish) {
            if (QWidget* box = ValueBox(watched))
                NoWheelFocus(box);
        } else if (event->type() == QEvent::Wheel) {
            // Ignored and kept from the box, the wheel event goes on to the
            // box's parent.
            if (QWidget* box = ValueBox(watched); box && !box->hasFocus()) {
                event->ignore();
                return true;
            }
        }
        return false;
    }
};

} // namespace

void installWheelRule()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    for (QWidget* widget : QApplication::allWidgets())
        if (QWidget* box = ValueBox(widget))
            NoWheelFocus(box);
    app->installEventFilter(new WheelRule(app));
}

} // namespace platform::qt
