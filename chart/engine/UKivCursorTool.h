#pragma once
// The chart's cross-hair: the kit's cursor tool with snapping to the points
// of its series while it follows the mouse. Converting the stored values to
// pixels never centres, snaps or reports; a snap is remembered but not
// reported as a snap change.
#include <functional>

#include "KitCursorTool.h"

class TCursorToolEx : public kit::CursorTool {
public:
    enum class TScopeStyle { Square, Circle, Diamond };
    enum class TSnapStyle { Default, Horizontal, Vertical };

    explicit TCursorToolEx(kit::Chart* Chart = nullptr);

    bool Snap = false;
    TSnapStyle SnapStyle = TSnapStyle::Default;
    int ScopeSize = 4;
    TScopeStyle ScopeStyle = TScopeStyle::Square;
    bool UseSeriesZ = false;  // the chart is never three-dimensional
    // Kept for the published shape of the tool; never raised.
    std::function<void(TCursorToolEx&, int, int, double, double, kit::Series*, int)> OnSnapChange;

    // A different value forgets the last snapped point.
    void SetXValue(double v);
    void SetYValue(double v);
    void SetStyle(Style s);
    void setSeries(kit::Series* s) override;

    // The point of the series nearest to the cursor's pixel position along
    // the lines shown; -1 without a series or points.
    int NearestPoint() const;
    // Moves the cursor onto that point; the index, or -1.
    int SnapToPoint();
    // The index of the last snapped point, -1 when none.
    int OldSnap() const { return IOldSnap; }

protected:
    void mouseEvent(const kit::MouseEvent& e) override;

private:
    // Sets the values without a change event.
    void SetValuesQuietly(double x, double y);
    int IOldSnap = -1;
};
