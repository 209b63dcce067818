#pragma once
// The chart widget: layout, axes, the series and tool lists, the rendered
// frame with its overlay, dirty tracking and the mouse pipeline.
#include "KitAxis.h"
#include "KitCanvas.h"
#include "KitChartShapes.h"
#include "KitTypes.h"

#include <QCursor>
#include <QImage>
#include <QMargins>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include <QMenu>

namespace kit {

class Series;
class Tool;

enum class SeriesEvent { Added, Removed, ActiveChanged };

enum class ClickedPartKind { None, Legend, Axis, Series, Title, Foot, ChartRect, SeriesMarks, SubTitle, SubFoot, AxisTitle };
struct ClickedPart {
    ClickedPartKind kind = ClickedPartKind::None;
    int pointIndex = -1;
    Series* series = nullptr;
    Axis* axis = nullptr;
};

class Chart : public QWidget {
    Q_OBJECT
public:
    explicit Chart(QWidget* parent = nullptr);
    ~Chart() override;

    // ---- layout ----
    void setMargins(int left, int top, int right, int bottom);
    QMargins margins() const { return margins_; }
    void setColor(Color c);
    Color color() const { return color_; }
    // The plot area: left = margin.left, top = margin.top, right = width -
    // margin.right, bottom = height - margin.bottom - kBottomAxisHeight.
    QRect chartRect() const;
    static constexpr int kBottomAxisHeight = 20;
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    Font& chartFont() { return chartFont_; }
    // The chart's own boxes, hidden until shown.
    ChartTitle& title() { return *title_; }
    ChartTitle& subTitle() { return *subTitle_; }
    ChartTitle& foot() { return *foot_; }
    ChartTitle& subFoot() { return *subFoot_; }
    const ChartTitle& title() const { return *title_; }
    const ChartTitle& subFoot() const { return *subFoot_; }
    ChartLegend& legend() { return *legend_; }

    // ---- painting ----
    // Marks the frame dirty and asks for one paint; ignored during a render.
    void repaintChart();
    // Marks only these pixels of the frame stale: unless the whole frame is
    // dirty by then, the next render redraws them alone, under a clip (the
    // series draw only their points in those columns), and then redraws
    // wherever the tools, hooks and legends now draw differently from the
    // render before. Ignored during a render.
    void invalidateRect(const QRect& r);
    // The columns of the frame a render now redraws, as disjoint pixel
    // intervals from left to right; empty in a full render.
    const std::vector<std::pair<int, int>>& renderColumns() const { return renderColumns_; }
    // The same for the part of the render inside this rectangle: empty when
    // a render of part of the frame redraws nothing there.
    void renderColumnsWithin(const QRect& within, std::vector<std::pair<int, int>>& out) const;
    quint64 partialRenders() const { return partialRenders_; }
    // Asks for an overlay paint of r (empty: the whole widget).
    void updateOverlay(const QRect& r = {});
    const QImage& frame() const { return frame_; }
    // Renders now when dirty and returns the frame with the overlay on top.
    QImage snapshot();
    quint64 frameRenders() const { return frameRenders_; }
    quint64 overlayPaints() const { return overlayPaints_; }
    bool frameDirty() const { return dirty_; }
    TextMetrics metrics(const Font& f) const { return TextMetrics(f); }
    // The canvas of the render or overlay paint that is running, else null.
    Canvas* canvas() const { return canvas_; }
    bool rendering() const { return rendering_; }
    std::function<void(Canvas&)> onAfterDraw, onDrawOverlay;
    // Runs at the start of every render, before anything is drawn: the
    // owner places what follows the layout (a pane's close button), so that
    // the tools draw it where this render puts it.
    std::function<void()> onBeforeRender;
    // Renders the frame now if it is dirty (the paint handler does the same).
    void renderFrameIfDirty();

    // ---- axes ----
    Axis& bottomAxis() { return *bottom_; }
    Axis& leftAxis() { return *left_; }
    Axis& rightAxis() { return *right_; }
    Axis* addCustomAxis(Axis::Orientation o);
    void deleteCustomAxis(Axis* axis);
    int customAxisCount() const { return int(customAxes_.size()); }
    Axis* customAxis(int i) const;

    // ---- series ----
    int seriesCount() const { return int(series_.size()); }
    Series* series(int i) const;
    int seriesIndex(const Series* s) const;
    void exchangeSeries(int a, int b); // out-of-range indexes: nothing happens
    int addSeriesListener(std::function<void(SeriesEvent, Series&)> listener);
    void removeSeriesListener(int id);

    // ---- tools ----
    int toolCount() const { return int(tools_.size()); }
    Tool* tool(int i) const;
    int toolIndex(const Tool* t) const;
    // For tools that go with the chart: owned and destroyed by it.
    void adoptTool(std::unique_ptr<Tool> tool);

    // ---- mouse ----
    std::function<void(const MouseEvent&)> onMouseDown, onMouseMove, onMouseUp;
    std::function<void()> onClick;
    // The mouse left the chart's window, or a popup opened from the chart
    // took it (before the tools hear of it).
    std::function<void()> onMouseLeave;
    // Whether the mouse pointer is over the chart now, where no popup or
    // modal window holds it: asked of the window system, not of the last
    // event, since a grab or a modal window can keep the leave from coming.
    bool mouseOver() const;
    bool cancelMouse() const { return cancelMouse_; }
    void setCancelMouse(bool v) { cancelMouse_ = v; }
    void setPopupMenu(QMenu* menu);
    QMenu* popupMenu() const { return popupMenu_; }
    void suppressPopupMenu() { popupSuppressed_ = true; }
    // Runs one mouse event through the chart's handler and the tools.
    void dispatch(const MouseEvent& e);
    // What lies at (x, y), the topmost first: the legend, a title or foot,
    // an axis title, the marks of a series, a series, an axis (its line or
    // labels), the plot area, else nothing.
    ClickedPart clickedPart(int x, int y) const;

    // ---- cursors ----
    void setChartCursor(CursorId id);
    CursorId chartCursor() const { return cursorId_; }
    static void setCursorSlot(int slot, const QCursor& cursor);
    static QCursor cursorFor(CursorId id);

    // Called by kit objects whose change alters the frame.
    void markDirty();
    // The range of this axis changed, nothing else. A vertical axis whose
    // series all drew inside a clip at the last render (their pane) makes
    // only its rows stale (Axis::rangeRows and those clips, across the whole
    // width): tools, legends and marks that now draw differently are redrawn
    // by the render's compare. Otherwise the whole frame is dirty.
    void axisRangeChanged(const Axis& axis);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    friend class Series;
    friend class Tool;
    void registerSeries(Series* s);
    void unregisterSeries(Series* s);
    void notifySeries(SeriesEvent ev, Series& s);
    void registerTool(Tool* t);
    void unregisterTool(Tool* t);
    // invalidateRect; rangeBand: the rows of a vertical axis whose range
    // changed.
    void invalidate(const QRect& r, bool rangeBand);
    void clearStale();
    void renderFrame();
    // Draws the frame's steps 1-7 into region (empty: everything).
    void drawFrame(QPainter& p, const QRegion& region);
    // The background of a render of part of the frame, written into the
    // frame's 32-bit pixels directly (the painter draws on frame_ at a
    // pixel ratio of 1).
    void fillRowsOfFrame(const QRegion& region);
    void renderStale();
    // A render of part of the frame that turns into a whole one; `requested`
    // is already asked of the window, and whatever else changes is asked too.
    void renderWholeFrameFromStale(const QRegion& requested);
    void paintOverlay(Canvas& c);
    MouseEvent translate(QMouseEvent* e, MouseAction action, bool doubleClick) const;
    // The mouse is no longer the chart's: the owner and the tools hear it.
    void mouseLost();

    QMargins margins_;
    Color color_ = clWhite;
    int tag_ = 0;
    Font chartFont_;
    std::unique_ptr<ChartTitle> title_, subTitle_, foot_, subFoot_;
    std::unique_ptr<ChartLegend> legend_;
    std::unique_ptr<Axis> bottom_, left_, right_;
    std::vector<std::unique_ptr<Axis>> customAxes_;
    std::vector<Series*> series_;
    std::vector<Tool*> tools_;
    std::vector<std::unique_ptr<Tool>> adopted_;
    struct Listener {
        int id;
        std::function<void(SeriesEvent, Series&)> fn;
    };
    std::vector<Listener> listeners_;
    int nextListenerId_ = 1;

    QImage frame_;
    CanvasCache cache_;
    Canvas* canvas_ = nullptr;
    bool dirty_ = true;
    QRegion stale_;
    // The stale rows of panes whose range changed, and every other stale part.
    QRegion rangeBands_, otherStale_;
    std::vector<std::pair<int, int>> renderColumns_;
    QRegion renderRegion_;
    // The part of the running render that only range changes made stale.
    QRegion renderBands_;
    // What the tools, hooks and legends drew in the last render.
    std::vector<DrawItem> items_, newItems_;
    // Where they drew differently at the last render of part of the frame
    // that changed any; kept through kMovingKept renders that changed none.
    QRegion moving_;
    int movingQuiet_ = 0;
    static constexpr int kMovingMargin = 12;
    static constexpr int kMovingKept = 2;
    quint64 partialRenders_ = 0;
    bool updateRequested_ = false;
    bool rendering_ = false;
    quint64 frameRenders_ = 0;
    quint64 overlayPaints_ = 0;

    bool cancelMouse_ = false;
    bool leftPressed_ = false, rightPressed_ = false;
    bool popupSuppressed_ = false;
    bool dispatching_ = false;
    QPointer<QMenu> popupMenu_;
    CursorId cursorId_ = CursorId::Default;
};

} // namespace kit
