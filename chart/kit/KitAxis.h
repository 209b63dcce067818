#pragma once
// An axis of the chart: placement in the chart rectangle, value <-> pixel
// conversion, grid, ticks, automatic or custom labels and the label event.
#include "KitCanvas.h"
#include "KitChartShapes.h"
#include "KitTypes.h"

#include <QRect>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace kit {

class Chart;

class Axis {
public:
    enum class Orientation { Horizontal, Vertical };
    enum class Role { Bottom, Left, Right, Custom };

    Axis(Chart* chart, Role role, Orientation orientation);
    Axis(const Axis&) = delete;
    Axis& operator=(const Axis&) = delete;

    Chart* chart() const { return chart_; }
    Role role() const { return role_; }
    Orientation orientation() const { return orientation_; }
    bool isVertical() const { return orientation_ == Orientation::Vertical; }
    bool isCustom() const { return role_ == Role::Custom; }
    bool otherSide() const { return otherSide_; }
    void setOtherSide(bool v);

    // Placement along the axis, in per cent of the chart rectangle.
    void setStartPosition(double pct);
    void setEndPosition(double pct);
    double startPosition() const { return startPct_; }
    double endPosition() const { return endPct_; }
    // Placement across: vertical custom axes in pixels right of the chart
    // rectangle's right edge, horizontal custom axes in per cent of the chart
    // rectangle's height from its top.
    void setPositionPixels(int px);
    void setPositionPercent(double pct);
    // A horizontal custom axis may stand at the end of a vertical axis (the
    // bottom row of a pane) instead of a fixed per cent, and follows it when
    // the pane is resized; nullptr returns to the fixed per cent.
    void setPositionAnchor(const Axis* vertical);
    const Axis* positionAnchor() const { return anchor_; }
    int positionPixels() const { return positionPx_; }
    double positionPercent() const { return positionPct_; }
    int iStartPos() const;
    int iEndPos() const;
    // iStartPos and iEndPos, worked out together.
    std::pair<int, int> iStartEndPos() const;
    int iPosition() const; // the pixel of the axis line

    // Range (always manual). A reversed range is kept as given.
    void setMinMax(double min, double max);
    void setMinimum(double v);
    void setMaximum(double v);
    double minimum() const { return min_; }
    double maximum() const { return max_; }
    void setInverted(bool v);
    bool inverted() const { return inverted_; }
    void setMinimumOffset(int px);
    void setMaximumOffset(int px);
    int minimumOffset() const { return minOffset_; }
    int maximumOffset() const { return maxOffset_; }

    // Value -> pixel, clamped to +-1,000,000; extrapolates outside the range.
    int calcPosValue(double value) const;
    // Pixel -> value.
    double calcPosPoint(int pixel) const;
    // The value -> pixel mapping captured once, for point loops: pos(v)
    // equals calcPosValue(v) while the axis and the chart stay as they are.
    struct Mapping {
        double min = 0, pMin = 0, factor = 0, mid = 0;
        bool flat = true;
        bool operator==(const Mapping&) const = default;
        int pos(double v) const
        {
            double p = (flat || !(v - v == 0)) ? mid : pMin + (v - min) * factor;
            if (!(p - p == 0))
                p = p > 0 ? 1e6 : -1e6;
            p = p < -1e6 ? -1e6 : (p > 1e6 ? 1e6 : p);
            return roundPixel(p);
        }
        // pos() of n values at once, without a branch per value (the
        // same arithmetic, so the same pixels).
        void positions(const double* values, std::size_t n, int* out) const;
    };
    Mapping mapping() const;
    // The pixels the minimum and the maximum map to.
    int pixelOfMinimum() const;
    int pixelOfMaximum() const;
    // A vertical axis: the first and last row that its range reaches
    // besides its series: the span with its grid lines and ticks, and the
    // text row of a label at any value row of the range.
    std::pair<int, int> rangeRows() const;

    // Look (plain data: a change outside a paint calls Chart::repaintChart()).
    bool visible = true;
    Pen axisPen;
    Pen tickPen;
    int tickLength = 4;
    Pen gridPen{0x808080, 1, PenStyle::Dot};
    bool gridVisible = true;
    Font labelFont;
    int labelsSize = 0;
    bool labelsVisible = true;

    // Custom labels: values kept sorted; only those inside [min, max] show.
    // Where two labels' texts crowd each other, the heavier one's text shows
    // (between equals, the one on the left). A minor label that gives way is
    // skipped, grid line and tick too; any other label keeps its grid line
    // and tick where its text has no room.
    enum class LabelWeight { Minor, Normal, Major };
    void addCustomLabel(double value, const QString& text, LabelWeight weight = LabelWeight::Normal);
    void clearCustomLabels();
    bool usesCustomLabels() const { return custom_labels_; }
    void useAutomaticLabels();
    int customLabelCount() const { return int(customLabels_.size()); }

    // Runs once per label inside [min, max] while the axis is drawn, kept or
    // skipped. Vertical axes: x = outer edge of the label area (the text ends
    // there, right aligned), y = value row - 21. Horizontal axes: x = the
    // label's centre, y = the top of its text row. The handler may rewrite
    // the text and the draw flag and may draw on Chart::canvas(): on a
    // vertical axis only within the label's text row (from y + 14, one
    // label-font row high) and in the margins beside the plot (its edge
    // columns included). A range change redraws no more rows than these,
    // and a render of part of the frame that misses them leaves the label
    // out.
    std::function<void(Axis&, int& x, int& y, QString& text, bool& draw)> onDrawLabel;

    // Text framed by a shape, as an axis label: for the left axis the box ends
    // at x, for the right axis it starts at x (both centred on y); for the
    // bottom axis it is centred on x with its top at y. Returns the box.
    QRect drawAxisLabel(Canvas& c, int x, int y, const QString& text, const TextShape& frame) const;

    // One label of the current layout (for tests and the engine).
    struct Label {
        double value = 0;
        int pixel = 0;
        QString text;
        bool skipped = false;
        LabelWeight weight = LabelWeight::Normal;
        // Whether its grid line and tick are drawn.
        bool marked() const { return !skipped || weight != LabelWeight::Minor; }
    };
    const std::vector<Label>& labels() const { return layout_; }
    // The label-area rectangle (vertical custom axes) or the label strip
    // (bottom and horizontal axes).
    QRect labelArea() const;
    // The axis' title beside its labels, hidden until shown.
    AxisTitle& title() { return title_; }
    const AxisTitle& title() const { return title_; }

private:
    friend class Chart;
    void changed();
    void layoutLabels();
    void drawGrid(Canvas& c);
    void drawAxis(Canvas& c);
    // The first and last pixel of the chart rectangle along the axis.
    std::pair<int, int> span() const;
    void pixelRange(double& pMin, double& pMax) const;

    Chart* chart_;
    Role role_;
    Orientation orientation_;
    bool otherSide_ = false;
    double startPct_ = 0, endPct_ = 100;
    int positionPx_ = 0;
    double positionPct_ = 100;
    const Axis* anchor_ = nullptr;
    double min_ = 0, max_ = 100;
    bool inverted_ = false;
    int minOffset_ = 0, maxOffset_ = 0;
    bool custom_labels_ = false;
    struct CustomLabel {
        double value;
        QString text;
        LabelWeight weight;
    };
    std::vector<CustomLabel> customLabels_;
    std::vector<Label> layout_;
    // The labels kept so far while the layout skips crowded ones, with their
    // text boxes (kept between layouts for its capacity).
    struct Kept {
        Label* label;
        int lo, hi;
    };
    std::vector<Kept> kept_;
    // What the label layout was made from: a render whose axis reads the
    // same keeps it (texts, widths and overlap skipping are not redone).
    struct LayoutKey {
        bool visible = false, labelsVisible = false, custom = false;
        Font font;
        double min = 0, max = 0, pMin = 0, pMax = 0;
        quint64 customVersion = 0;
        bool operator==(const LayoutKey&) const = default;
    };
    LayoutKey layoutKey_;
    bool layoutValid_ = false;
    quint64 customVersion_ = 0;
    AxisTitle title_;
};

} // namespace kit
