#pragma once
// A horizontal page scroller: one widget laid out as wide as it asks (at
// least as wide as the scroller) at the scroller's full height. When it is
// wider than the room, arrow buttons at the ends scroll it (held down, they
// keep scrolling; so does the mouse wheel); no scroll bar takes height from
// it, so a bar of controls never shows cut in half.
#include "platform/export.h"

#include <QScrollArea>

class QToolButton;

namespace platform::qt {

class KIV_PLATFORM_API PageScroller : public QScrollArea {
public:
    explicit PageScroller(QWidget* parent = nullptr);

    // The arrows; shown only while there is more to see on their side.
    QToolButton* leftButton() const { return left_; }
    QToolButton* rightButton() const { return right_; }
    // Pixels one press of an arrow moves (a third of the room by default).
    int step() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void placeButtons();
    void showButtons();

    QToolButton* left_;
    QToolButton* right_;
};

} // namespace platform::qt
