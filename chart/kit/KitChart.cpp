#include "KitChart.h"

#include "KitResources.h"
#include "KitSeries.h"
#include "KitTool.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <tuple>

namespace kit {

Chart::Chart(QWidget* parent)
    : QWidget(parent)
    , title_(std::make_unique<ChartTitle>(this, ChartTitle::Kind::Title))
    , subTitle_(std::make_unique<ChartTitle>(this, ChartTitle::Kind::SubTitle))
    , foot_(std::make_unique<ChartTitle>(this, ChartTitle::Kind::Foot))
    , subFoot_(std::make_unique<ChartTitle>(this, ChartTitle::Kind::SubFoot))
    , legend_(std::make_unique<ChartLegend>(this))
    , bottom_(std::make_unique<Axis>(this, Axis::Role::Bottom, Axis::Orientation::Horizontal))
    , left_(std::make_unique<Axis>(this, Axis::Role::Left, Axis::Orientation::Vertical))
    , right_(std::make_unique<Axis>(this, Axis::Role::Right, Axis::Orientation::Vertical))
{
    setMouseTracking(true);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

Chart::~Chart()
{
    // Tools that go with the chart die with it; every other series, tool and
    // listener is detached so that it never reaches a dead chart.
    adopted_.clear();
    for (Tool* t : tools_) {
        t->chart_ = nullptr;
        t->chartDestroyed();
    }
    tools_.clear();
    for (Series* s : series_)
        s->detachFromChart();
    series_.clear();
    listeners_.clear();
}

// ---- layout ----

void Chart::setMargins(int left, int top, int right, int bottom)
{
    const QMargins m(left, top, right, bottom);
    if (m != margins_) {
        margins_ = m;
        markDirty();
    }
}

void Chart::setColor(Color c)
{
    if (c != color_) {
        color_ = c;
        markDirty();
    }
}

QRect Chart::chartRect() const
{
    const int l = margins_.left(), t = margins_.top();
    const int r = width() - margins_.right();
    const int b = height() - margins_.bottom() - kBottomAxisHeight;
    return QRect(QPoint(l, t), QPoint(r, b));
}

// ---- painting ----

void Chart::markDirty()
{
    if (rendering_)
        return;
    if (!dirty_) {
        // A whole frame to come covers every stale part (none is added
        // while the frame is dirty).
        dirty_ = true;
        clearStale();
    }
    if (!updateRequested_) {
        updateRequested_ = true;
        update();
    }
}

void Chart::repaintChart() { markDirty(); }

void Chart::axisRangeChanged(const Axis& axis)
{
    if (rendering_ || dirty_ || !axis.isVertical()) {
        markDirty();
        return;
    }
    auto [top, bottom] = axis.rangeRows();
    for (const Series* s : series_) {
        if (!s->active() || s->recordsDrawing())
            continue;
        if (s->horizAxis() == &axis) {
            markDirty();
            return;
        }
        if (s->vertAxis() != &axis)
            continue;
        // A series that may draw anywhere: the whole frame.
        if (s->drawnClip_.isNull()) {
            markDirty();
            return;
        }
        top = std::min(top, s->drawnClip_.top());
        bottom = std::max(bottom, s->drawnClip_.bottom());
    }
    invalidate(QRect(QPoint(0, top), QPoint(width() - 1, bottom)), true);
}

void Chart::invalidateRect(const QRect& r) { invalidate(r, false); }

void Chart::clearStale()
{
    stale_ = QRegion();
    rangeBands_ = QRegion();
    otherStale_ = QRegion();
}

void Chart::invalidate(const QRect& r, bool rangeBand)
{
    // A whole frame already to come covers it.
    if (rendering_ || dirty_)
        return;
    const QRect part = r & rect();
    if (part.isEmpty())
        return;
    stale_ += part;
    if (rangeBand)
        rangeBands_ += part;
    else
        otherStale_ += part;
    // The render of the stale part also redraws where drawings moved at the
    // last one (renderStale): the window must be given those pixels too.
    update(QRegion(part) | (moving_ & rect()));
}

void Chart::updateOverlay(const QRect& r)
{
    if (r.isEmpty())
        update();
    else
        update(r);
}

void Chart::renderFrameIfDirty()
{
    const qreal dpr = devicePixelRatioF();
    const QSize want(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (dirty_ || frame_.size() != want || frame_.devicePixelRatio() != dpr)
        renderFrame();
    else if (!stale_.isEmpty())
        renderStale();
}

namespace {

// Where two lists of drawn items differ: the bounds of every item that is
// in one list and not in the other (as multisets). Renders draw their items
// in the same order, so the lists are compared in order first: what they
// share at their starts and ends is no difference, and only the rest is
// sorted.
QRegion itemsDiff(const std::vector<DrawItem>& first, const std::vector<DrawItem>& second)
{
    std::size_t head = 0, tailA = first.size(), tailB = second.size();
    while (head < tailA && head < tailB && first[head] == second[head])
        ++head;
    while (tailA > head && tailB > head && first[tailA - 1] == second[tailB - 1]) {
        --tailA;
        --tailB;
    }
    if (head == tailA && head == tailB)
        return QRegion();
    std::vector<DrawItem> a(first.begin() + std::ptrdiff_t(head), first.begin() + std::ptrdiff_t(tailA));
    std::vector<DrawItem> b(second.begin() + std::ptrdiff_t(head), second.begin() + std::ptrdiff_t(tailB));
    const auto before = [](const DrawItem& x, const DrawItem& y) {
        return std::make_tuple(x.digest, x.bounds.left(), x.bounds.top(), x.bounds.right(), x.bounds.bottom())
            < std::make_tuple(y.digest, y.bounds.left(), y.bounds.top(), y.bounds.right(), y.bounds.bottom());
    };
    std::sort(a.begin(), a.end(), before);
    std::sort(b.begin(), b.end(), before);
    QRegion diff;
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        if (j == b.size() || (i < a.size() && before(a[i], b[j]))) {
            diff += a[i++].bounds;
        } else if (i == a.size() || before(b[j], a[i])) {
            diff += b[j++].bounds;
        } else {
            ++i;
            ++j;
        }
    }
    return diff;
}

// Sorts pixel intervals and joins those that touch or overlap.
void mergeColumns(std::vector<std::pair<int, int>>& cols)
{
    std::sort(cols.begin(), cols.end());
    std::size_t n = 0;
    for (const auto& c : cols) {
        if (n > 0 && c.first <= cols[n - 1].second + 1)
            cols[n - 1].second = std::max(cols[n - 1].second, c.second);
        else
            cols[n++] = c;
    }
    cols.resize(n);
}

} // namespace

void Chart::renderColumnsWithin(const QRect& within, std::vector<std::pair<int, int>>& out) const
{
    out.clear();
    for (const QRect& r : renderRegion_) {
        const QRect part = r & within;
        if (!part.isEmpty())
            out.emplace_back(part.left(), part.right());
    }
    mergeColumns(out);
}

void Chart::renderStale()
{
    // Where drawings changed at the last render of part of the frame (a
    // price box that follows the close, a legend's value) comes in from the
    // start: a tick that moves them again then needs one pass, not two.
    QRegion region = stale_ | (moving_ & rect());
    // The rows of a pane whose range changed, where nothing else is stale:
    // the other panes' points there are as they were (Series::drawSeries).
    const QRegion bands = rangeBands_.subtracted(otherStale_ | moving_);
    clearStale();
    updateRequested_ = false;
    std::int64_t area = 0;
    for (const QRect& r : region)
        area += std::int64_t(r.width()) * r.height();
    // A stale part as large as half the frame costs about as much as all of it.
    if (area * 2 > std::int64_t(width()) * height()) {
        renderWholeFrameFromStale(region);
        return;
    }
    rendering_ = true;
    QRegion changed;
    for (int pass = 0; pass < 3 && !region.isEmpty(); ++pass) {
        renderRegion_ = region;
        // Later passes redraw where drawings moved, not range bands.
        renderBands_ = pass == 0 ? bands : QRegion();
        renderColumnsWithin(rect(), renderColumns_);
        newItems_.clear();
        {
            QPainter p(&frame_);
            drawFrame(p, region);
        }
        // Tools, hooks and legends that now draw differently from the
        // render before left their old drawing outside this region, or draw
        // there now: those places come next. Everything inside the region
        // is already fresh.
        const QRegion diff = itemsDiff(items_, newItems_);
        changed += diff;
        region = diff.subtracted(region) & rect();
        items_.swap(newItems_);
        if (!region.isEmpty())
            update(region);
    }
    renderColumns_.clear();
    renderRegion_ = QRegion();
    renderBands_ = QRegion();
    rendering_ = false;
    ++frameRenders_;
    ++partialRenders_;
    // With about a text row around, for a drawing that moves a little further;
    // a tick or two that changed none of them (the same price again) keep
    // them, more let them go: a drawing that moved once (a box placed at
    // the first render) must not be redrawn at every tick after.
    if (!changed.isEmpty()) {
        moving_ = QRegion();
        movingQuiet_ = 0;
        for (const QRect& r : changed)
            moving_ += r.adjusted(-kMovingMargin, -kMovingMargin, kMovingMargin, kMovingMargin);
    } else if (++movingQuiet_ > kMovingKept) {
        moving_ = QRegion();
    }
    // Drawings that keep changing from pass to pass: the whole frame.
    if (!region.isEmpty())
        renderWholeFrameFromStale(region);
}

void Chart::renderWholeFrameFromStale(const QRegion& requested)
{
    // The series and grids come out as they stand in the frame outside the
    // stale part; only drawings that moved beyond it change pixels there,
    // and the window must be given those.
    const std::vector<DrawItem> before = items_;
    renderFrame();
    const QRegion moved = itemsDiff(before, items_).subtracted(requested) & rect();
    if (!moved.isEmpty())
        update(moved);
}

void Chart::renderFrame()
{
    const qreal dpr = devicePixelRatioF();
    const QSize want(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (frame_.size() != want || frame_.devicePixelRatio() != dpr) {
        frame_ = QImage(want, QImage::Format_RGB32);
        frame_.setDevicePixelRatio(dpr);
    }
    dirty_ = false;
    updateRequested_ = false;
    clearStale();
    if (frame_.isNull())
        return;
    rendering_ = true;
    renderColumns_.clear();
    newItems_.clear();
    {
        QPainter p(&frame_);
        drawFrame(p, QRegion());
    }
    items_.swap(newItems_);
    rendering_ = false;
    ++frameRenders_;
}

void Chart::fillRowsOfFrame(const QRegion& region)
{
    // The colour's pixel into each row of the region's rectangles: the
    // painter's fill, without its call per row (the rows of a pane whose
    // range changed are about half a megabyte).
    const quint32 pixel = toQColor(color_).rgba();
    auto* bits = reinterpret_cast<quint32*>(const_cast<uchar*>(frame_.constBits()));
    const qsizetype stride = frame_.bytesPerLine() / qsizetype(sizeof(quint32));
    for (const QRect& part : region) {
        const QRect r = part & frame_.rect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::wmemset(reinterpret_cast<wchar_t*>(bits + y * stride + r.left()), wchar_t(pixel),
                         std::size_t(r.width()));
    }
}

void Chart::drawFrame(QPainter& p, const QRegion& region)
{
    if (onBeforeRender)
        onBeforeRender();
    // 1. background: in a render of part of the frame, the region's own
    // rectangles, before any clip (a fill under a clip region costs the
    // raster engine a walk of every row of the clip).
    if (region.isEmpty())
        p.fillRect(QRect(0, 0, width(), height()), toQColor(color_));
    else if (frame_.format() == QImage::Format_RGB32 && frame_.devicePixelRatio() == 1.0 && p.device() == &frame_)
        fillRowsOfFrame(region);
    else
        for (const QRect& r : region)
            p.fillRect(r, toQColor(color_));
    settleVectorState();
    Canvas c(p, &cache_);
    canvas_ = &c;
    c.setBaseClip(region);
    c.reset(chartFont_);
    // label layout, then 2. grids and 3. axes
    bottom_->layoutLabels();
    for (auto& a : customAxes_)
        a->layoutLabels();
    bottom_->drawGrid(c);
    for (auto& a : customAxes_)
        a->drawGrid(c);
    bottom_->drawAxis(c);
    for (auto& a : customAxes_)
        a->drawAxis(c);
    // What follows is recorded, except the series' points: a later render
    // of part of the frame compares it (renderStale).
    c.setRecorder(&newItems_);
    // The titles, foots and axis titles that are shown.
    for (const ChartTitle* t : {title_.get(), subTitle_.get(), foot_.get(), subFoot_.get()}) {
        if (t->visible()) {
            c.reset(chartFont_);
            t->draw(c);
        }
    }
    if (bottom_->title().visible()) {
        c.reset(chartFont_);
        bottom_->title().draw(c);
    }
    for (auto& a : customAxes_) {
        if (a->title().visible()) {
            c.reset(chartFont_);
            a->title().draw(c);
        }
    }
    // 4. tools before the series
    for (std::size_t i = 0; i < tools_.size(); ++i) {
        if (tools_[i]->active()) {
            c.reset(chartFont_);
            tools_[i]->chartEvent(DrawPhase::BeforeSeries, c);
        }
    }
    // 5. series in z-order
    for (std::size_t i = 0; i < series_.size(); ++i) {
        Series* s = series_[i];
        if (!s->active())
            continue;
        c.reset(chartFont_);
        s->drawSeries(c);
        c.clearClip();
        c.endBlend();
    }
    // The legend, over the series.
    if (legend_->visible()) {
        c.reset(chartFont_);
        legend_->draw(c);
    }
    // 6. tools after the drawing
    for (std::size_t i = 0; i < tools_.size(); ++i) {
        if (tools_[i]->active()) {
            c.reset(chartFont_);
            tools_[i]->chartEvent(DrawPhase::AfterDraw, c);
        }
    }
    // 7. the owner's after-draw
    c.reset(chartFont_);
    if (onAfterDraw)
        onAfterDraw(c);
    c.setRecorder(nullptr);
    canvas_ = nullptr;
}

void Chart::paintOverlay(Canvas& c)
{
    for (std::size_t i = 0; i < tools_.size(); ++i) {
        if (tools_[i]->active()) {
            c.reset(chartFont_);
            tools_[i]->drawOverlay(c);
        }
    }
    c.reset(chartFont_);
    if (onDrawOverlay)
        onDrawOverlay(c);
}

QImage Chart::snapshot()
{
    renderFrameIfDirty();
    QImage img = frame_.copy();
    if (img.isNull())
        return img;
    QPainter p(&img);
    Canvas c(p, &cache_);
    canvas_ = &c;
    c.reset(chartFont_);
    paintOverlay(c);
    canvas_ = nullptr;
    return img;
}

void Chart::paintEvent(QPaintEvent* e)
{
    renderFrameIfDirty();
    updateRequested_ = false;
    QPainter p(this);
    const qreal dpr = frame_.devicePixelRatio();
    // Under a paint region of several rectangles the raster engine copies
    // the frame span by span through its clip; clipped to one rectangle at
    // a time it copies whole rows.
    const bool several = e->region().rectCount() > 1;
    for (const QRect& r : e->region()) {
        if (several)
            p.setClipRect(r);
        const QRectF source(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr);
        p.drawImage(QRectF(r), frame_, source);
    }
    if (several)
        p.setClipping(false);
    Canvas c(p, &cache_);
    canvas_ = &c;
    c.reset(chartFont_);
    paintOverlay(c);
    canvas_ = nullptr;
    ++overlayPaints_;
}

void Chart::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    markDirty();
}

// ---- axes ----

Axis* Chart::addCustomAxis(Axis::Orientation o)
{
    customAxes_.push_back(std::make_unique<Axis>(this, Axis::Role::Custom, o));
    markDirty();
    return customAxes_.back().get();
}

void Chart::deleteCustomAxis(Axis* axis)
{
    auto it = std::find_if(customAxes_.begin(), customAxes_.end(), [axis](const auto& a) { return a.get() == axis; });
    if (it == customAxes_.end())
        return;
    for (Series* s : series_) {
        if (s->horiz_ == axis)
            s->horiz_ = nullptr;
        if (s->vert_ == axis)
            s->vert_ = nullptr;
    }
    for (Tool* t : tools_)
        t->axisRemoved(axis);
    for (const auto& other : customAxes_)
        if (other->anchor_ == axis)
            other->anchor_ = nullptr;
    customAxes_.erase(it);
    markDirty();
}

Axis* Chart::customAxis(int i) const
{
    return i >= 0 && i < int(customAxes_.size()) ? customAxes_[std::size_t(i)].get() : nullptr;
}

// ---- series ----

Series* Chart::series(int i) const
{
    return i >= 0 && i < int(series_.size()) ? series_[std::size_t(i)] : nullptr;
}

int Chart::seriesIndex(const Series* s) const
{
    auto it = std::find(series_.begin(), series_.end(), s);
    return it == series_.end() ? -1 : int(it - series_.begin());
}

void Chart::exchangeSeries(int a, int b)
{
    const int n = int(series_.size());
    if (a < 0 || b < 0 || a >= n || b >= n || a == b)
        return;
    std::swap(series_[std::size_t(a)], series_[std::size_t(b)]);
    markDirty();
}

int Chart::addSeriesListener(std::function<void(SeriesEvent, Series&)> listener)
{
    listeners_.push_back({nextListenerId_, std::move(listener)});
    return nextListenerId_++;
}

void Chart::removeSeriesListener(int id)
{
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void Chart::notifySeries(SeriesEvent ev, Series& s)
{
    // A listener may remove listeners: run over a copy.
    const auto copy = listeners_;
    for (const auto& l : copy)
        if (l.fn)
            l.fn(ev, s);
}

void Chart::registerSeries(Series* s)
{
    series_.push_back(s);
    markDirty();
    notifySeries(SeriesEvent::Added, *s);
}

void Chart::unregisterSeries(Series* s)
{
    auto it = std::find(series_.begin(), series_.end(), s);
    if (it == series_.end())
        return;
    series_.erase(it);
    for (Tool* t : tools_)
        t->seriesRemoved(s);
    markDirty();
    notifySeries(SeriesEvent::Removed, *s);
}

// ---- tools ----

Tool* Chart::tool(int i) const
{
    return i >= 0 && i < int(tools_.size()) ? tools_[std::size_t(i)] : nullptr;
}

int Chart::toolIndex(const Tool* t) const
{
    auto it = std::find(tools_.begin(), tools_.end(), t);
    return it == tools_.end() ? -1 : int(it - tools_.begin());
}

void Chart::adoptTool(std::unique_ptr<Tool> tool)
{
    if (!tool)
        return;
    if (tool->chart() != this)
        tool->setChart(this);
    adopted_.push_back(std::move(tool));
}

void Chart::registerTool(Tool* t)
{
    tools_.push_back(t);
    markDirty();
}

void Chart::unregisterTool(Tool* t)
{
    auto it = std::find(tools_.begin(), tools_.end(), t);
    if (it == tools_.end())
        return;
    tools_.erase(it);
    for (Tool* other : tools_)
        other->toolRemoved(t);
    markDirty();
}

// ---- mouse ----

void Chart::setPopupMenu(QMenu* menu) { popupMenu_ = menu; }

void Chart::dispatch(const MouseEvent& e)
{
    cancelMouse_ = false;
    const QWidget* popupBefore = QApplication::activePopupWidget();
    if (e.action == MouseAction::Down) {
        if (e.button == MouseButton::Left)
            leftPressed_ = true;
        if (e.button == MouseButton::Right) {
            rightPressed_ = true;
            popupSuppressed_ = false;
        }
    }
    switch (e.action) {
    case MouseAction::Down:
        if (onMouseDown)
            onMouseDown(e);
        break;
    case MouseAction::Move:
        if (onMouseMove)
            onMouseMove(e);
        break;
    case MouseAction::Up:
        if (onMouseUp)
            onMouseUp(e);
        break;
    }
    // The tools, over a snapshot of the list: a tool destroyed by an earlier
    // handler of this dispatch is skipped.
    struct Entry {
        Tool* tool;
        std::shared_ptr<bool> alive;
    };
    std::vector<Entry> snapshot;
    snapshot.reserve(tools_.size());
    for (Tool* t : tools_)
        snapshot.push_back({t, t->aliveToken()});
    for (const auto& entry : snapshot) {
        if (!*entry.alive || !entry.tool->active())
            continue;
        entry.tool->mouseEvent(e);
        if (cancelMouse_)
            break;
    }
    if (e.action == MouseAction::Up) {
        if (e.button == MouseButton::Left && leftPressed_) {
            leftPressed_ = false;
            if (onClick)
                onClick();
        } else if (e.button == MouseButton::Right && rightPressed_) {
            rightPressed_ = false;
            if (!popupSuppressed_ && popupMenu_)
                popupMenu_->popup(mapToGlobal(QPoint(e.x, e.y)));
        }
    }
    // A menu opened by this event (the chart's own, or one a handler or a
    // tool opened) holds the mouse from now on, and the window system may
    // not tell the chart that it left.
    if (const QWidget* popup = QApplication::activePopupWidget(); popup && popup != popupBefore)
        mouseLost();
}

MouseEvent Chart::translate(QMouseEvent* e, MouseAction action, bool doubleClick) const
{
    MouseEvent m;
    m.action = action;
    switch (e->button()) {
    case Qt::LeftButton: m.button = MouseButton::Left; break;
    case Qt::RightButton: m.button = MouseButton::Right; break;
    case Qt::MiddleButton: m.button = MouseButton::Middle; break;
    default: m.button = MouseButton::None; break;
    }
    const auto mods = e->modifiers();
    const auto buttons = e->buttons();
    m.shift.shift = mods.testFlag(Qt::ShiftModifier);
    m.shift.ctrl = mods.testFlag(Qt::ControlModifier);
    m.shift.alt = mods.testFlag(Qt::AltModifier);
    m.shift.left = buttons.testFlag(Qt::LeftButton);
    m.shift.right = buttons.testFlag(Qt::RightButton);
    m.shift.middle = buttons.testFlag(Qt::MiddleButton);
    m.shift.doubleClick = doubleClick;
    const QPoint p = e->position().toPoint();
    m.x = p.x();
    m.y = p.y();
    return m;
}

void Chart::mousePressEvent(QMouseEvent* e) { dispatch(translate(e, MouseAction::Down, false)); }
void Chart::mouseDoubleClickEvent(QMouseEvent* e) { dispatch(translate(e, MouseAction::Down, true)); }
void Chart::mouseMoveEvent(QMouseEvent* e) { dispatch(translate(e, MouseAction::Move, false)); }
void Chart::mouseReleaseEvent(QMouseEvent* e) { dispatch(translate(e, MouseAction::Up, false)); }

void Chart::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    mouseLost();
}

bool Chart::mouseOver() const
{
    if (!isVisible() || QApplication::activePopupWidget() != nullptr)
        return false;
    if (const QWidget* modal = QApplication::activeModalWidget(); modal && !modal->isAncestorOf(this))
        return false;
    const QWidget* at = QApplication::widgetAt(QCursor::pos());
    return at == this || isAncestorOf(at);
}

void Chart::mouseLost()
{
    if (onMouseLeave)
        onMouseLeave();
    std::vector<std::pair<Tool*, std::shared_ptr<bool>>> snapshot;
    for (Tool* t : tools_)
        snapshot.emplace_back(t, t->aliveToken());
    for (auto& [t, alive] : snapshot)
        if (*alive)
            t->mouseLeft();
}

ClickedPart Chart::clickedPart(int x, int y) const
{
    ClickedPart part;
    if (legend_->bounds().contains(x, y)) {
        part.kind = ClickedPartKind::Legend;
        return part;
    }
    const std::pair<const ChartTitle*, ClickedPartKind> titles[] = {{title_.get(), ClickedPartKind::Title},
                                                                    {subTitle_.get(), ClickedPartKind::SubTitle},
                                                                    {foot_.get(), ClickedPartKind::Foot},
                                                                    {subFoot_.get(), ClickedPartKind::SubFoot}};
    for (const auto& [t, kind] : titles) {
        if (t->bounds().contains(x, y)) {
            part.kind = kind;
            return part;
        }
    }
    auto titleHit = [&](Axis* a) {
        if (!a->title().bounds().contains(x, y))
            return false;
        part.kind = ClickedPartKind::AxisTitle;
        part.axis = a;
        return true;
    };
    if (titleHit(bottom_.get()))
        return part;
    for (const auto& a : customAxes_)
        if (titleHit(a.get()))
            return part;
    for (auto it = series_.rbegin(); it != series_.rend(); ++it) {
        Series* s = *it;
        if (!s->active() || !s->marks().visible)
            continue;
        const auto [first, last] = s->visibleRange();
        for (int i = first; i <= last; ++i) {
            if (s->markVisible(i) && s->marks().bounds(*s, i).contains(x, y)) {
                part.kind = ClickedPartKind::SeriesMarks;
                part.series = s;
                part.pointIndex = i;
                return part;
            }
        }
    }
    for (auto it = series_.rbegin(); it != series_.rend(); ++it) {
        Series* s = *it;
        if (!s->active())
            continue;
        const int i = s->clicked(x, y);
        if (i >= 0) {
            part.kind = ClickedPartKind::Series;
            part.series = s;
            part.pointIndex = i;
            return part;
        }
    }
    const QRect r = chartRect();
    auto axisHit = [&](Axis* a) {
        if (!a->visible)
            return false;
        const int pos = a->iPosition();
        if (a->isVertical()) {
            if (std::abs(x - pos) <= Series::kClickTolerance && y >= a->iStartPos() && y <= a->iEndPos())
                return true;
        } else if (std::abs(y - pos) <= Series::kClickTolerance && x >= r.left() && x <= r.right()) {
            return true;
        }
        return a->labelArea().contains(x, y);
    };
    if (axisHit(bottom_.get())) {
        part.kind = ClickedPartKind::Axis;
        part.axis = bottom_.get();
        return part;
    }
    for (const auto& a : customAxes_) {
        if (axisHit(a.get())) {
            part.kind = ClickedPartKind::Axis;
            part.axis = a.get();
            return part;
        }
    }
    if (r.contains(x, y))
        part.kind = ClickedPartKind::ChartRect;
    return part;
}

// ---- cursors ----

namespace {
std::array<QCursor, 5>& cursorSlots() { return applicationCache<std::array<QCursor, 5>>(); }
} // namespace

void Chart::setCursorSlot(int slot, const QCursor& cursor)
{
    if (slot >= 5 && slot <= 9)
        cursorSlots()[std::size_t(slot - 5)] = cursor;
}

QCursor Chart::cursorFor(CursorId id)
{
    switch (id) {
    case CursorId::Default: return QCursor(Qt::ArrowCursor);
    case CursorId::HandPoint: return QCursor(Qt::PointingHandCursor);
    case CursorId::SplitVertical: return QCursor(Qt::SplitVCursor);
    case CursorId::SplitHorizontal: return QCursor(Qt::SplitHCursor);
    case CursorId::SizeAll: return QCursor(Qt::SizeAllCursor);
    case CursorId::SizeNESW: return QCursor(Qt::SizeBDiagCursor);
    case CursorId::Slot5: return cursorSlots()[0];
    case CursorId::Slot6: return cursorSlots()[1];
    case CursorId::Slot7: return cursorSlots()[2];
    case CursorId::Slot8: return cursorSlots()[3];
    case CursorId::Slot9: return cursorSlots()[4];
    }
    return QCursor(Qt::ArrowCursor);
}

void Chart::setChartCursor(CursorId id)
{
    if (id == cursorId_)
        return;
    cursorId_ = id;
    setCursor(cursorFor(id));
}

} // namespace kit
