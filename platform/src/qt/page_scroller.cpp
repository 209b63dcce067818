/*
 * A horizontally scrolling area with both scroll bars hidden, paged by two arrow buttons laid over
 * the left and right edges of the viewport. Arrow clicks and wheel turns move the hidden
 * horizontal bar by step(), and every change to that bar's range or value calls showButtons, so
 * each arrow shows only while there is room to scroll its way. resizeEvent places the buttons over
 * the new viewport before refreshing their visibility.
 */
#include "platform/page_scroller.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace platform::qt {

namespace {
constexpr int ButtonWidth = 16;
}

PageScroller::PageScroller(QWidget* parent)
    : QScrollArea(parent), left_(new QToolButton(this)), right_(new QToolButton(this))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar keeps its range (the arrows read it) without being shown.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    left_->setArrowType(Qt::LeftArrow);
    right_->setArrowType(Qt::RightArrow);
    for (QToolButton* b : {left_, right_}) {
        // Holding an arrow down keeps repeating the click, so the content keeps paging.
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->hide();
    }
    QScrollBar* bar = horizontalScrollBar();
    connect(left_, &QToolButton::clicked, this, [this, bar] { bar->setValue(bar->value() - step()); });
    connect(right_, &QToolButton::clicked, this, [this, bar] { bar->setValue(bar->value() + step()); });
    connect(bar, &QScrollBar::rangeChanged, this, [this] { showButtons(); });
    connect(bar, &QScrollBar::valueChanged, this, [this] { showButtons(); });
}

// A third of the viewport: 300 pixels wide gives 100; never below 1, so a press on a very narrow
// viewport still moves.
int PageScroller::step() const { return std::max(1, viewport()->width() / 3); }

void PageScroller::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    placeButtons();
    showButtons();
}

void PageScroller::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // Vertical wheel movement is used first; horizontal movement only counts when there is no
    // vertical movement.
    const int turn = delta.y() != 0 ? delta.y() : delta.x();
    // Ignored when there is nothing to scroll, so the event goes on to the parent.
    if (turn == 0 || horizontalScrollBar()->maximum() == 0) {
        event->ignore();
        return;
    }
    // One notch of the wheel (120) moves as far as one press of an arrow.
    QScrollBar* bar = horizontalScrollBar();
    // Multiplying before dividing keeps small deltas: turn 30 with step 100 moves 25, and turn
    // -240 moves 200 to the right.
    bar->setValue(bar->value() - turn * step() / 120);
    event->accept();
}

void PageScroller::placeButtons()
{
    const QRect room = viewport()->geometry();
    left_->setGeometry(room.left(), room.top(), ButtonWidth, room.height());
    // right() is the last pixel inside the rectangle, hence the +1 that puts the button flush with
    // the right edge.
    right_->setGeometry(room.right() + 1 - ButtonWidth, room.top(), ButtonWidth, room.height());
}

void PageScroller::showButtons()
{
    const QScrollBar* bar = horizontalScrollBar();
    left_->setVisible(bar->value() > bar->minimum());
    right_->setVisible(bar->value() < bar->maximum());
    // Keeps both buttons above the scrolled content, which could otherwise cover them.
    left_->raise();
    right_->raise();
}

} // namespace platform::qt
