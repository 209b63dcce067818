#pragma once
// A notch of the mouse wheel over a widget, delivered the way the window
// system delivers it: to the widget's window at that point, as a spontaneous
// event, so that Qt finds the widget under the pointer, gives the focus by
// the focus policies, and passes a wheel the widget ignores on to its
// parents (an event sent to the widget itself does neither).
#include <QApplication>
#include <QCoreApplication>
#include <QPoint>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

namespace testwheel {

// One notch down (towards the user) at `at` of the widget (its centre by
// default); -delta for up.
inline void notch(QWidget* widget, QPoint at = QPoint(-1, -1), int delta = -120)
{
    if (at == QPoint(-1, -1))
        at = widget->rect().center();
    QWidget* top = widget->window();
    const QPointF local = widget->mapTo(top, at);
    QWheelEvent wheel(local, widget->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent as it stands (sendEvent would make it the program's own).
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QCoreApplication::instance()->notify(top->windowHandle(), &wheel);
}

// Clicks into a box of the active window as a user does (a combo box's
// list that opens closed again with Escape); false when the box has no
// focus afterwards.
inline bool clickInto(QWidget* box)
{
    const auto activate = [box] {
        box->window()->activateWindow();
        return QTest::qWaitFor([box] { return QApplication::activeWindow() == box->window(); });
    };
    if (!activate())
        return false;
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    if (QWidget* popup = QApplication::activePopupWidget()) {
        QTest::keyClick(popup, Qt::Key_Escape);
        // Offscreen, the window is not made active again by itself.
        if (!activate())
            return false;
    }
    return QTest::qWaitFor([box] { return box->hasFocus(); });
}

} // namespace testwheel
