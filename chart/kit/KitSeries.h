#pragma once
// The series base: points sorted by X with one main value list, optional
// per-point colours and extra value lists, drawing hooks, marks, and the
// visible range that keeps a paint to the bars in view.
#include "KitAxis.h"
#include "KitCanvas.h"
#include "KitTypes.h"

#include <QRect>
#include <QString>
#include <algorithm>
#include <any>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace kit {

class Axis;
class Chart;
class Series;

enum class SeriesKind { FastLine, Line, Candle, Volume, Area, HighLow, Point, ImagePoint, Bar, Shape };

// A named list of one double per point; grows and shrinks with the points.
class ValueList {
public:
    ValueList(Series* owner, QString name) : owner_(owner), name_(std::move(name)) {}
    const QString& name() const { return name_; }
    int count() const { return int(values_.size()); }
    double operator[](int i) const { return values_[std::size_t(i)]; }
    void set(int i, double v);

private:
    friend class Series;
    Series* owner_;
    QString name_;
    std::vector<double> values_;
};

struct SeriesMarks {
    bool visible = false;
    Font font;
    Color textColor = 0;
    Color backColor = 0xFFFFFF;
    bool transparent = false;
    bool frameVisible = true;
    int distance = 8; // gap between the point and the box
    // The mark box of point i, centred above the point.
    QRect bounds(const Series& s, int i) const;
    // The mark text: the value with "," separators and at most three decimals.
    static QString text(double value);
};

class Series {
public:
    explicit Series(Chart* chart = nullptr);
    virtual ~Series();
    Series(const Series&) = delete;
    Series& operator=(const Series&) = delete;

    virtual SeriesKind kind() const = 0;
    Chart* chart() const { return chart_; }
    // Joins the end of the chart's series list (nullptr: leaves the chart).
    void setChart(Chart* chart);
    Axis* horizAxis() const;
    void setHorizAxis(Axis* a); // nullptr: the chart's bottom axis
    Axis* vertAxis() const;
    void setVertAxis(Axis* a);  // nullptr: the chart's left axis
    bool active() const { return active_; }
    void setActive(bool v);

    QString title;
    Color color = 0x0000FF;
    Pen pen;
    Brush brush;
    int transparency() const { return transparency_; }
    void setTransparency(int percent);
    int tag = 0;
    std::any owner;
    template <class T> T* ownerAs() const
    {
        auto p = std::any_cast<T*>(&owner);
        return p ? *p : nullptr;
    }
    SeriesMarks& marks() { return marks_; }
    const SeriesMarks& marks() const { return marks_; }
    // The mark box of point i; null when the marks are hidden or this
    // point shows none.
    QRect markRect(int i) const { return marks_.visible && markVisible(i) ? marks_.bounds(*this, i) : QRect(); }

    // ---- data (i is a point index) ----
    int count() const { return int(x_.size()); }
    double x(int i) const { return x_[std::size_t(i)]; }
    double y(int i) const { return y_[std::size_t(i)]; }
    void setX(int i, double v);
    void setY(int i, double v);
    Color pointColor(int i) const { return colors_.empty() ? clDefault : colors_[std::size_t(i)]; }
    void setPointColor(int i, Color c);
    ValueList& addValueList(const QString& name);
    ValueList* valueList(const QString& name) const;
    int indexOfX(double x) const; // exact match, -1 when none
    void deletePoint(int i);
    // Room for n points (and their colours and value lists) without growing.
    void reserve(int n);
    // A bulk fill (a full recalculation): between beginFill and endFill the
    // series takes points and values without telling the chart point by
    // point; endFill tells it once, when anything changed. Fills nest.
    void beginFill() { ++fillDepth_; }
    void endFill();
    // Points at X = first, first + 1, ..., last, each of value y, appended
    // as addPoint appends them one by one (a full run's points of its bars).
    void appendBars(int first, int last, double y);
    // A fill's append of a value point (one that takes no value of a
    // list) after the newest point, as addPoint appends it; false (nothing
    // appended) outside a fill, where the point would come before the
    // newest, where the series keeps value lists, or for the first colour,
    // for the kind's own add to take it.
    [[gnu::always_inline]] bool appendValueInFill(double x, double y, Color c = clDefault)
    {
        if (fillDepth_ == 0 || !lists_.empty() || (!x_.empty() && x < x_.back()))
            return false;
        if (!colors_.empty())
            colors_.push_back(c);
        else if (c != clDefault)
            return false;
        x_.push_back(x);
        y_.push_back(y);
        fillChanged_ = true;
        return true;
    }

    // A fill's append of a point after the newest with Values in the
    // series' first value lists, in the order the lists were added, and 0
    // in the others, as addPoint and setting those lists' values leave it;
    // false (nothing appended) outside a fill, where the point would come
    // before the newest, where the series has fewer lists than values, or
    // where it keeps colours.
    template <std::size_t N>
    [[gnu::always_inline]] bool appendWithValuesInFill(double x, double y, const double (&values)[N])
    {
        if (fillDepth_ == 0 || lists_.size() < N || !colors_.empty() || (!x_.empty() && x < x_.back()))
            return false;
        appendInFill(x, y, clDefault);
        for (std::size_t k = 0; k < N; ++k)
            lists_[k]->values_.back() = values[k];
        return true;
    }

    // ---- a point as a whole ----
    // Everything point i holds: its X, value, colour and its value in each
    // extra list, in the order the lists were added.
    struct PointState {
        static constexpr int kMaxLists = 8;
        double x = 0, y = 0;
        Color color = clDefault;
        int lists = 0;
        double values[kMaxLists] = {};
        bool operator==(const PointState& o) const;
    };
    PointState pointState(int i) const;
    // Point i takes back what State holds (its X keeps the points in order).
    void setPointState(int i, const PointState& State);
    // Ends a fill that may have changed the points from first on, which
    // were before it as shown holds: the chart is told of each of them that
    // differs now, as if it had been set alone, or of the whole series when
    // their number or their X changed. Points before first must not have
    // changed.
    void endFill(int first, std::span<const PointState> shown);
    virtual void clear();        // empties the points, then calls onCleared
    std::function<void()> onCleared;
    std::function<void(Series&, Canvas&)> onBeforeDraw, onAfterDraw;

    // ---- conversion through the series' own axes ----
    int calcXPos(int i) const;
    int calcYPos(int i) const;
    int calcXPosValue(double v) const;
    int calcYPosValue(double v) const;
    // First and last index to draw (first > last when none).
    std::pair<int, int> visibleRange() const;
    // The point under (x, y) within 3 px, or -1.
    virtual int clicked(int x, int y) const;
    static constexpr int kClickTolerance = 3;

    // Draws the series as one frame step: hooks, points, marks. The chart
    // calls it; tests may call it on a canvas of their own.
    virtual void drawSeries(Canvas& c);

    // True when everything the series draws is recorded with the tools and
    // legends (a render's compare finds where it moved); false when its
    // points are drawn unrecorded.
    virtual bool recordsDrawing() const { return false; }

    // Point index range whose X lies within [lo, hi] (first > last when none).
    std::pair<int, int> indexRange(double lo, double hi) const;

protected:
    virtual void drawAllPoints(Canvas& c, int first, int last);
    virtual void drawPoint(Canvas& c, int i);
    virtual Color resolveColor(int i) const;
    virtual bool markVisible(int i) const;
    virtual void drawMark(Canvas& c, int i);
    // Extra culling margin in X units beyond one bar.
    virtual double maxHalfWidth() const { return 0; }
    // True when a point's drawing depends only on it and its neighbours and
    // reaches no further than maxHalfWidth and pointPadding: a changed point
    // then leaves the rest of the frame as it was, and a render of part of
    // the frame draws only the points in its columns. False (the default):
    // a changed point redraws the whole frame.
    virtual bool localPoints() const { return false; }
    // Pixels a point's drawing reaches beyond its own column (pen, bar width).
    virtual int pointPadding() const { return std::max(1, pen.width); }
    // Points beyond the visible ones drawn on each side (lines: 1).
    virtual int neighbourPoints() const { return 0; }
    // For a series of local points: the pixels point i's drawing spans,
    // with what joins it to its neighbours, before pointPadding. A render
    // of part of the frame then draws only the points whose pixels meet it
    // (a band of rows across a pane leaves the rest of the pane's points
    // alone). False (the default): not known, and every point in the
    // render's columns draws.
    virtual bool pointExtent(int, QRect&) const { return false; }
    // Candidates for a hit test at pixel x: the index range to look at.
    std::pair<int, int> hitRange(int x, int extraPixels) const;

    // Replaces the points by these, in the given order (not sorted).
    void assignPoints(std::span<const double> xs, std::span<const double> ys);
    // The same without marking the frame: the caller makes stale what the
    // change redraws.
    void assignPointsQuietly(std::span<const double> xs, std::span<const double> ys);
    // Inserts a point at its place by X (appending is O(1)); returns its index.
    int addPoint(double x, double y, Color c = clDefault)
    {
        // A fill appends a point on every bar: at the end, without a call
        // (a first colour, or a point before the newest, goes through
        // insertPoint).
        if (fillDepth_ > 0 && (c == clDefault || !colors_.empty()) && (x_.empty() || x >= x_.back())) {
            appendInFill(x, y, c);
            return count() - 1;
        }
        return insertPoint(x, y, c);
    }
    void dataChanged();
    // Point i changed its value or colour: its columns of the frame are
    // stale, or the whole frame when the series is not drawn point by point.
    void pointChanged(int i);
    bool hasPointColors() const { return !colors_.empty(); }
    // The axes' mappings, captured at the start of drawSeries for the point
    // loops of the paint.
    int paintX(double v) const { return paintX_.pos(v); }
    int paintY(double v) const { return paintY_.pos(v); }
    // paintX and paintY of the points first..last at once, into xs and ys.
    void paintPositions(int first, int last, std::vector<int>& xs, std::vector<int>& ys) const
    {
        const std::size_t n = std::size_t(last - first + 1);
        xs.resize(n);
        ys.resize(n);
        paintX_.positions(x_.data() + first, n, xs.data());
        paintY_.positions(y_.data() + first, n, ys.data());
    }

private:
    friend class Chart;
    friend class ValueList;
    void detachFromChart(); // the chart died first
    int insertPoint(double x, double y, Color c);
    // Appends a point at the end during a fill: its colour where the
    // series keeps colours (c must be clDefault where it keeps none), 0 in
    // every value list.
    void appendInFill(double x, double y, Color c)
    {
        x_.push_back(x);
        y_.push_back(y);
        if (!colors_.empty())
            colors_.push_back(c);
        for (auto& l : lists_)
            l->values_.push_back(0.0);
        fillChanged_ = true;
    }
    // Draws the visible points that fall into the columns a render of part
    // of the frame redraws.
    void drawColumns(Canvas& c, int first, int last, const std::vector<std::pair<int, int>>& cols,
                     const QRect& within);
    // Draws the points first..last whose pixels (pointExtent) meet target,
    // in runs that start and end a few points away from any that meets it
    // and never inside the points of one pixel column.
    void drawMeeting(Canvas& c, int first, int last, const QRegion& target);

    Chart* chart_ = nullptr;
    Axis::Mapping paintX_, paintY_;
    // The clip the points were drawn under at the last render (null: none):
    // a range change of the vertical axis then redraws only those rows.
    QRect drawnClip_;
    // Where the points' drawings lay since the last whole render, with the
    // vertical mapping they were drawn with (kept in paintY_).
    QRect drawnBounds_;
    std::vector<std::pair<int, int>> clipColumns_;
    Axis* horiz_ = nullptr;
    Axis* vert_ = nullptr;
    bool active_ = true;
    int transparency_ = 0;
    int fillDepth_ = 0;
    bool fillChanged_ = false; // a change during the fill, not yet told
    SeriesMarks marks_;
    std::vector<double> x_, y_;
    std::vector<Color> colors_;
    std::vector<std::unique_ptr<ValueList>> lists_;
};

inline void ValueList::set(int i, double v)
{
    values_[std::size_t(i)] = v;
    // A fill that changed a point already has nothing more to learn (a fill
    // appends candles and sets their values on every bar).
    if (owner_ && !(owner_->fillDepth_ > 0 && owner_->fillChanged_))
        owner_->pointChanged(i);
}

} // namespace kit
