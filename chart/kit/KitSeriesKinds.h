#pragma once
// The series kinds of the kit.
#include "KitSeries.h"

#include <QPixmap>
#include <QPoint>
#include <vector>

namespace kit {

// Builds a polyline from points in X order. Where more than four points
// share a pixel column only the column's first, lowest, highest and last
// point are kept, in their order, which leaves a 1 px line's pixels as they
// were. The buffer lives across paints.
class PolylineBuffer {
public:
    void reset();
    void add(QPoint p);
    std::span<const QPoint> finish();
    std::size_t size() const { return out_.size(); }

private:
    void flushColumn();
    std::vector<QPoint> out_;
    QPoint first_[4];
    int count_ = 0;
    QPoint low_, high_, last_;
    int lowOrder_ = 0, highOrder_ = 0;
};

// One polyline in the series colour; a clear pen draws nothing.
class FastLineSeries : public Series {
public:
    using Series::Series;
    SeriesKind kind() const override { return SeriesKind::FastLine; }
    // A dashed pen's pattern runs on from the first point drawn.
    bool localPoints() const override { return pen.style == PenStyle::Solid; }
    int addXY(double x, double y) { return addPoint(x, y); }
    int clicked(int x, int y) const override;

protected:
    void drawAllPoints(Canvas& c, int first, int last) override;
    int neighbourPoints() const override { return 1; }
    bool pointExtent(int i, QRect& r) const override;
    PolylineBuffer buffer_;
};

// Polylines in runs of equal colour; a segment takes its end point's colour.
class LineSeries : public Series {
public:
    using Series::Series;
    SeriesKind kind() const override { return SeriesKind::Line; }
    // A dashed pen's pattern runs on from the first point drawn.
    bool localPoints() const override { return pen.style == PenStyle::Solid; }
    int addXY(double x, double y, Color c = clDefault) { return addPoint(x, y, c); }
    int clicked(int x, int y) const override;

protected:
    void drawAllPoints(Canvas& c, int first, int last) override;
    int neighbourPoints() const override { return 1; }
    bool pointExtent(int i, QRect& r) const override;
    PolylineBuffer buffer_;
};

// Candle-sticks. The body fills columns x - w/2 .. x + (w - w/2) (w + 1
// columns) and the rows from open to close, both included; the wick runs
// from high to the row above the body and from the row below it to low.
// Candles that share a pixel column (more bars than pixels) are drawn as
// one: the first open, the highest high, the lowest low and the last close.
class CandleSeries : public Series {
public:
    explicit CandleSeries(Chart* chart = nullptr);
    SeriesKind kind() const override { return SeriesKind::Candle; }
    bool localPoints() const override { return true; }
    int pointPadding() const override { return candleWidth / 2 + 2; }
    // (Inline: a full run appends a candle on every bar, at the end of a
    // fill, without a call.)
    int addOHLC(double x, double open, double high, double low, double close)
    {
        if (appendWithValuesInFill(x, close, {open, high, low}))
            return count() - 1;
        return insertOHLC(x, open, high, low, close);
    }
    double open(int i) const { return (*open_)[i]; }
    double high(int i) const { return (*high_)[i]; }
    double low(int i) const { return (*low_)[i]; }
    double close(int i) const { return y(i); }
    void setOpen(int i, double v) { open_->set(i, v); }
    void setHigh(int i, double v) { high_->set(i, v); }
    void setLow(int i, double v) { low_->set(i, v); }
    void setClose(int i, double v) { setY(i, v); }
    ValueList& openValues() { return *open_; }
    ValueList& highValues() { return *high_; }
    ValueList& lowValues() { return *low_; }
    Color upColor = 0x0000FF;
    Color downColor = 0xFF0000;
    int candleWidth = 6;
    int clicked(int x, int y) const override;
    // The body rectangle and the wick's rows of point i at width w.
    QRect bodyRect(int i, int width) const;

protected:
    void drawPoint(Canvas& c, int i) override;
    // addOHLC where the candle does not go in at the end of a fill.
    int insertOHLC(double x, double open, double high, double low, double close);
    // Down when open > close; on open = close up for the first point, down
    // when the previous close is greater, else up.
    Color candleColor(int i) const;
    void drawCandle(Canvas& c, int i, Color color, int width, int bodyTransparency);
    void drawAllPoints(Canvas& c, int first, int last) override;

private:
    struct Ohlc {
        double open, high, low, close;
    };
    void drawCandleAt(Canvas& c, int x, const Ohlc& v, Color color, int width, int bodyTransparency);

    ValueList* open_;
    ValueList* high_;
    ValueList* low_;
};

// Volume bars: columns x - w/2 .. x - w/2 + w - 1 with w = pen.width, from
// the origin, or without one from the axis' edge at its minimum end. Bars
// that share a pixel column are drawn as one: the tallest, in the colour of
// the last.
class VolumeSeries : public Series {
public:
    using Series::Series;
    SeriesKind kind() const override { return SeriesKind::Volume; }
    bool localPoints() const override { return true; }
    int addXY(double x, double y, Color c = clDefault) { return addPoint(x, y, c); }
    bool useOrigin = false;
    double origin = 0;
    int clicked(int x, int y) const override;
    QRect barRect(int i) const;

protected:
    void drawAllPoints(Canvas& c, int first, int last) override;
    void drawPoint(Canvas& c, int i) override;
    int basePixel() const;

private:
    // The bars of drawAllPoints as the canvas's pixel columns, from pixel
    // left on over span pixels (the positions sorted).
    void drawDenseColumns(Canvas& c, int first, int left, int span);
    int paintBase_ = 0;
    // Scratch space of a paint: the points' pixels, the pixel columns with
    // their top row and last bar, and the bars with their colours (as
    // rectangles, or as the rows of each pixel column).
    struct Column {
        int x, top, last;
    };
    std::vector<int> xs_, ys_, tops_, bottoms_, lasts_;
    std::vector<Column> columns_;
    std::vector<Color> colours_;
    std::vector<QRect> rects_;
};

// A filled area from the origin, or without one from the axis' edge at its
// minimum end, up to the line; each segment in its end point's colour. No
// outline.
class AreaSeries : public Series {
public:
    using Series::Series;
    SeriesKind kind() const override { return SeriesKind::Area; }
    bool localPoints() const override { return true; }
    int addXY(double x, double y, Color c = clDefault) { return addPoint(x, y, c); }
    bool useOrigin = false;
    double origin = 0;
    int clicked(int x, int y) const override;

protected:
    void drawAllPoints(Canvas& c, int first, int last) override;
    int neighbourPoints() const override { return 1; }
    int basePixel() const;
    std::vector<QPoint> buffer_;
};

// A band between a high and a low line, filled per segment in the end
// point's colour, or without one in highBrush where high >= low, else in
// lowBrush. Pens are off.
class HighLowSeries : public Series {
public:
    explicit HighLowSeries(Chart* chart = nullptr);
    SeriesKind kind() const override { return SeriesKind::HighLow; }
    bool localPoints() const override { return true; }
    int addHighLow(double x, double high, double low, Color c = clDefault);
    double high(int i) const { return y(i); }
    double low(int i) const { return (*low_)[i]; }
    void setHigh(int i, double v) { setY(i, v); }
    void setLow(int i, double v) { low_->set(i, v); }
    Brush highBrush{0x00FF00};
    Brush lowBrush{0x0000FF};
    int clicked(int x, int y) const override;

protected:
    void drawAllPoints(Canvas& c, int first, int last) override;
    int neighbourPoints() const override { return 1; }
    Color segmentColor(int i) const;

private:
    ValueList* low_;
    std::vector<QPoint> band_;
};

// A filled rectangle of pointer size centred on each point.
class PointSeries : public Series {
public:
    using Series::Series;
    SeriesKind kind() const override { return SeriesKind::Point; }
    bool localPoints() const override { return true; }
    int addXY(double x, double y, Color c = clDefault) { return addPoint(x, y, c); }
    int pointerWidth = 7;
    int pointerHeight = 7;
    bool pointerPenVisible = true;
    int clicked(int x, int y) const override;
    // The pointer (or picture) rectangle of point i.
    virtual QRect pointRect(int i) const;

protected:
    void drawPoint(Canvas& c, int i) override;
    double maxHalfWidth() const override;
    int pointPixelX(int i) const { return paintX(x(i)); }
    int pointPixelY(int i) const { return paintY(y(i)); }
};

// The picture centred on each point (a pointer rectangle without one).
class ImagePointSeries : public PointSeries {
public:
    using PointSeries::PointSeries;
    SeriesKind kind() const override { return SeriesKind::ImagePoint; }
    void setImage(const QPixmap& pm) { image_ = pm; }
    const QPixmap& image() const { return image_; }
    QRect pointRect(int i) const override;

protected:
    void drawPoint(Canvas& c, int i) override;

private:
    QPixmap image_;
};

// Flat bars from an offset to the value; columns as for volume bars.
class BarSeries : public Series {
public:
    explicit BarSeries(Chart* chart = nullptr);
    SeriesKind kind() const override { return SeriesKind::Bar; }
    bool localPoints() const override { return true; }
    int pointPadding() const override { return barWidth / 2 + 2; }
    int addBar(double x, double y, double offset = 0, Color c = clDefault);
    double offset(int i) const { return (*offset_)[i]; }
    void setOffset(int i, double v) { offset_->set(i, v); }
    int barWidth = 6;
    int clicked(int x, int y) const override;
    QRect barRect(int i) const;

protected:
    void drawPoint(Canvas& c, int i) override;

private:
    ValueList* offset_;
};

// A rectangle or a horizontal line given by two points in axis values, kept
// as given (not sorted), with a text centred in it.
class ShapeSeries : public Series {
public:
    enum class Style { Rectangle, HorizLine };
    using Series::Series;
    SeriesKind kind() const override { return SeriesKind::Shape; }
    void setPoints(double x0, double y0, double x1, double y1);
    Style style = Style::Rectangle;
    bool transparent = false; // no fill
    QString text;
    Font font;
    // The normalised rectangle through the two points' pixels, edges
    // included; a horizontal line's bounds are one row high at y0.
    QRect screenBounds() const;
    int clicked(int x, int y) const override; // 0 on a hit
    void drawSeries(Canvas& c) override;
    bool recordsDrawing() const override { return true; }

protected:
    virtual void drawBody(Canvas& c, const QRect& bounds);

private:
    // The box with the pen's reach around it (empty: nothing drawn).
    QRect boxBounds() const;
};

} // namespace kit
