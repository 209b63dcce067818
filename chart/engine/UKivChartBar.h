#pragma once
// The horizontal view of a chart: the zoom track (how many bars show), the
// scroll position (which bars), the zoom buttons, the widest-view toggle,
// the auto-scroll timer and the date and time labels of the bottom axis.
//
// Track and scroll positions are kept as plain integers exactly as computed
// (a scroll position below its minimum included); a QSlider and a
// QScrollBar handed over by the cell form only show them and report what
// the user does to them.
#include "KitAxis.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <string>
#include <deque>
#include <vector>

class QAbstractButton;
class QScrollBar;
class QSlider;
class TKivChart;

class TChartBar {
public:
    struct TTrack {
        int Min = 20, Max = 2000, Frequency = 50, Position = 200, Tag = 0;
    };
    struct TScroll {
        int Min = 1, Max = 300, PageSize = 1, Position = 1;
    };

    // The buttons' tags: the price pane upside down, zoom in, zoom out and
    // the widest-view toggle.
    static constexpr int BtnInvert = 4;
    static constexpr int BtnZoomIn = 5;
    static constexpr int BtnZoomOut = 6;
    static constexpr int BtnWidest = 7;
    // The most bars a view shows, and the fewest while there are more.
    static constexpr int MaxView = 2000;
    static constexpr int MinView = 20;

    explicit TChartBar(TKivChart* AOwner);
    ~TChartBar();
    TChartBar(const TChartBar&) = delete;
    TChartBar& operator=(const TChartBar&) = delete;

    // Whether the chart has its zoom and scroll controls.
    bool HasControls() const { return FHasControls; }
    void SetHasControls(bool Value) { FHasControls = Value; }
    TTrack& Track() { return FTrack; }
    TScroll& Scroll() { return FScroll; }
    const TTrack& Track() const { return FTrack; }
    const TScroll& Scroll() const { return FScroll; }

    // The display controls (not owned; they belong to the cell form and
    // outlive the bar). Binding one sets it up and shows the model.
    void SetTrackControl(QSlider* Value);
    void SetScrollControl(QScrollBar* Value);
    QSlider* TrackControl() const;
    QScrollBar* ScrollControl() const;
    // Wires a button whose Tag (4..7) picks the command.
    void BindButton(QAbstractButton* Button, int Tag);
    // Shows the model on the bound controls.
    void SyncControls();

    // A new track position, as the control reports a change: applied
    // through OnTrackChange when it differs from the current one.
    void SetTrackPosition(int Value);
    // The user scrolled to Position (the scroll control's report).
    void ScrollTo(int Position);
    // Button commands by tag; nothing without the controls.
    void OnButtonClick(int Tag);
    // The zoom changed: clamps, applies it, stores or reports the view
    // count and recomputes the panes' ranges.
    void OnTrackChange();
    // The scroll control moved to ScrollPos (which may be clamped).
    void OnScrolChange(int& ScrollPos);
    // Applies the track position to the bottom axis, the bar widths and the
    // scroll page, then reports the view.
    void ChangeTrack();
    // Rebuilds the date and time labels of the bottom axis.
    void ChangeBottomAxis();
    int AxisType() const { return FAxisType; }

    // Auto-scroll: MoveDirect -1 towards older bars, 1 towards newer ones.
    int MoveSpeed = 1500;
    int MoveDirect = 0;
    void Move();
    void Stop();
    bool AutoScroll() const { return FTimer.isActive(); }
    void SetAutoScroll(bool Value) { Value ? Move() : Stop(); }
    // One auto-scroll step (what the timer runs).
    void Tick();
    const QTimer& Timer() const { return FTimer; }

    // ---- the label pass, pure ----------------------------------------------
    // The label density class for a period, step and visible count; Old when
    // the period has no class (0 and 7).
    static int AxisTypeFor(int Period, int Step, int ViewCount, int Old);
    struct TLabel {
        double Value;
        QString Text;
        // A change of the larger unit (a year among months, a day among
        // hours) is Major: its text shows where it crowds a smaller one's.
        kit::Axis::LabelWeight Weight = kit::Axis::LabelWeight::Normal;
        bool operator==(const TLabel&) const = default;
    };
    struct TAlarms {
        std::array<bool, 3> Check{};
        std::array<std::string, 3> Time;  // HHMMSS
        std::string Today;                 // YYYYMMDD
        bool operator==(const TAlarms&) const = default;
    };
    // The labels of one pass over the bars, each at the boundary before its
    // bar. Alarms apply to the minute and tick classes only.
    static std::vector<TLabel> MakeLabels(int AxisType, const std::deque<std::string>& Dates,
                                          const std::deque<std::string>& Times, const TAlarms& Alarms);
    // The labels the bottom axis took last.
    const std::vector<TLabel>& Labels() const { return FLabels; }

private:
    void Toggle();

    TKivChart* FOwner;
    bool FHasControls = true;
    int FAxisType = 0;
    int FMaxZoom = 0;
    TTrack FTrack;
    TScroll FScroll;
    QTimer FTimer;
    QPointer<QSlider> FTrackCtl;
    QPointer<QScrollBar> FScrollCtl;
    bool FSyncing = false;
    std::vector<QMetaObject::Connection> FConnections;
    // The labels of the last pass and what they were made from (the dates'
    // version, the class and the alarms): the next pass over the same
    // takes them as they are.
    std::vector<TLabel> FLabels;
    std::uint64_t FLabelsDates = 0;
    int FLabelsType = 0;
    TAlarms FLabelsAlarms;
};
