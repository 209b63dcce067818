#pragma once
// The zoom track and scroll positions of a chart, kept as plain integers
// exactly as computed (a position below the minimum included); a display
// control maps them for showing only.
class TKivChart;

class TChartBar {
public:
    struct TTrack {
        int Min = 1, Max = 1, Frequency = 1, Position = 1, Tag = 0;
    };
    struct TScroll {
        int Min = 1, Max = 1, PageSize = 1, Position = 1;
    };

    explicit TChartBar(TKivChart* AOwner) : FOwner(AOwner) {}

    // Whether the chart has its zoom and scroll controls.
    bool HasControls() const { return FHasControls; }
    void SetHasControls(bool Value) { FHasControls = Value; }
    TTrack& Track() { return FTrack; }
    TScroll& Scroll() { return FScroll; }
    const TTrack& Track() const { return FTrack; }
    const TScroll& Scroll() const { return FScroll; }

    // The zoom changed: with the tag 0 the position is stored as the
    // current period's view count.
    void SetTrackPosition(int Value);
    // Stops the auto-scroll.
    void Stop() { FAutoScroll = false; }
    bool AutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool Value) { FAutoScroll = Value; }
    // Shows the bars of the scroll window: the time axis spans
    // (position - 0.5, position + page).
    void ChangeTrack();

private:
    TKivChart* FOwner;
    bool FHasControls = true;
    bool FAutoScroll = false;
    TTrack FTrack;
    TScroll FScroll;
};
