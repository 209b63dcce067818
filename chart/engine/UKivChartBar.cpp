/*
 * Keeps a chart's zoom (track) and scroll models, mirrors them onto an optional slider, scroll bar
 * and buttons, and builds the time axis's labels. The track position is the number of bars shown;
 * ChangeTrack turns it into the bottom axis range and moves the scroll model so the right edge
 * stays, and ScrollTo moves the window across the bars. Control signals come back through
 * SetTrackPosition and ScrollTo, and FSyncing drops the echo while SyncControls writes the models
 * into the controls. A timer scrolls one bar per tick in MoveDirect's direction. Labels come from
 * MakeLabels for the class AxisTypeFor picks and are cached until the dates, class or alarms
 * change.
 */
#include "UKivChartBar.h"

#include <QAbstractButton>
#include <QScrollBar>
#include <QSlider>
#include <algorithm>
#include <cstdlib>

#include "UKivChart.h"
#include "UKivChartUtil.h"

namespace {

// The digits of Text[From, From + Len) as a number; 0 when they are not one.
int NumberAt(const std::string& Text, std::size_t From, std::size_t Len)
{
    // Text too short for the field, an empty field or any non-digit gives 0, so a malformed date
    // yields year, month or day 0.
    if (Text.size() < From + Len || Len == 0)
        return 0;
    int v = 0;
    for (std::size_t i = From; i < From + Len; ++i) {
        const char c = Text[i];
        if (c < '0' || c > '9')
            return 0;
        v = v * 10 + (c - '0');
    }
    return v;
}

// The whole text as a number; 0 when it is not one.
long WholeNumber(const std::string& Text)
{
    if (Text.empty())
        return 0;
    char* end = nullptr;
    const long v = std::strtol(Text.c_str(), &end, 10);
    // Anything after the digits makes the whole text 0; strtol skips leading spaces and saturates
    // on overflow.
    return end != nullptr && *end == '\0' ? v : 0;
}

QString Num(int v) { return QString::number(v); }
QString YearMonth(int y, int m) { return QStringLiteral("%1/%2").arg(y).arg(m); }

}  // namespace

TChartBar::TChartBar(TKivChart* AOwner) : FOwner(AOwner)
{
    // The interval is set here and again in Move and Tick, so a changed MoveSpeed takes effect on
    // the next start or step.
    FTimer.setInterval(MoveSpeed);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
}

TChartBar::~TChartBar()
{
    // The lambdas capture this, so each connection to a control that may outlive this object is
    // broken here.
    for (const QMetaObject::Connection& c : FConnections)
        QObject::disconnect(c);
}

// ---- controls -----------------------------------------------------------------

void TChartBar::SetTrackControl(QSlider* Value)
{
    FTrackCtl = Value;
    if (Value == nullptr)
        return;
    // Attaching the control sets these defaults directly, without OnTrackChange recalculating the
    // view.
    FTrack.Min = 20;
    FTrack.Frequency = 50;
    FTrack.Position = 200;
    Value->setOrientation(Qt::Horizontal);
    Value->setCursor(Qt::PointingHandCursor);
    Value->setTickPosition(QSlider::TicksBelow);
    Value->setSingleStep(1);
    Value->setFocusPolicy(Qt::NoFocus);
    FConnections.push_back(QObject::connect(Value, &QSlider::valueChanged, [this](int v) {
        if (!FSyncing)
            SetTrackPosition(v);
    }));
    SyncControls();
}

void TChartBar::SetScrollControl(QScrollBar* Value)
{
    FScrollCtl = Value;
    if (Value == nullptr)
        return;
    FScroll.Min = 1;
    FScroll.Max = 300;
    Value->setOrientation(Qt::Horizontal);
    Value->setSingleStep(1);
    Value->setFocusPolicy(Qt::NoFocus);
    FConnections.push_back(QObject::connect(Value, &QScrollBar::valueChanged, [this](int v) {
        if (!FSyncing)
            ScrollTo(v);
    }));
    SyncControls();
}

QSlider* TChartBar::TrackControl() const
{
    return FTrackCtl;
}

QScrollBar* TChartBar::ScrollControl() const
{
    return FScrollCtl;
}

void TChartBar::BindButton(QAbstractButton* Button, int Tag)
{
    if (Button == nullptr)
        return;
    FConnections.push_back(QObject::connect(Button, &QAbstractButton::clicked, [this, Tag] { OnButtonClick(Tag); }));
}

void TChartBar::SyncControls()
{
    // setValue on a control emits valueChanged; the flag keeps those signals from calling
    // SetTrackPosition or ScrollTo again.
    FSyncing = true;
    if (FTrackCtl) {
        FTrackCtl->setRange(FTrack.Min, std::max(FTrack.Min, FTrack.Max));
        FTrackCtl->setTickInterval(std::max(1, FTrack.Frequency));
        FTrackCtl->setValue(FTrack.Position);
    }
    if (FScrollCtl) {
        // The control's maximum is the last first-visible bar; the model's
        // position may lie below the control's minimum and shows clamped.
        FScrollCtl->setRange(FScroll.Min, std::max(FScroll.Min, FScroll.Max - FScroll.PageSize));
        FScrollCtl->setPageStep(std::max(1, FScroll.PageSize));
        FScrollCtl->setValue(FScroll.Position);
    }
    FSyncing = false;
}

// ---- zoom -----------------------------------------------------------------------

void TChartBar::SetTrackPosition(int Value)
{
    if (Value == FTrack.Position)
        return;
    FTrack.Position = Value;
    OnTrackChange();
}

void TChartBar::OnButtonClick(int Tag)
{
    // Buttons do nothing until the chart has controls.
    if (!FHasControls)
        return;
    switch (Tag) {
    case BtnInvert:
        FOwner->ChartGroup().Invert();
        break;
    case BtnZoomIn:
        // Zoom in shows 7/10 of the bars, not below Min: 200 becomes 140; zoom out divides by 0.7,
        // capped at Max: 100 becomes 142.
        SetTrackPosition(std::max(FTrack.Position * 7 / 10, FTrack.Min));
        break;
    case BtnZoomOut:
        SetTrackPosition(std::min(FTrack.Position * 10 / 7, FTrack.Max));
        break;
    case BtnWidest:
        Toggle();
        break;
    default:
        break;
    }
    SyncControls();
}

void TChartBar::Toggle()
{
    // The first press remembers the current zoom and shows every bar; the next returns to the
    // remembered zoom, capped at the current Max.
    if (FTrack.Position < FTrack.Max) {
        FMaxZoom = FTrack.Position;
        SetTrackPosition(FTrack.Max);
    } else {
        FMaxZoom = std::min(FMaxZoom, FTrack.Max);
        SetTrackPosition(FMaxZoom);
    }
}

void TChartBar::OnTrackChange()
{
    const TQuoteValuePtr& series = FOwner->QuoteValue();
    if (!FHasControls || !series)
        return;
    if (FTrack.Position > MaxView)
        FTrack.Position = MaxView;
    // Below MinView the position becomes MinView, or the bar count when the series has fewer bars,
    // so every bar shows.
    if (FTrack.Position < MinView)
        FTrack.Position = std::min(series->Count(), MinView);
    ChangeTrack();
    if (TChartSetupPropItem* item = FOwner->Prop().CurrentProp()) {
        // The chart sets the tag while it shows every bar itself, so that
        // the stored view count stays.
        if (FTrack.Tag != 0)
            item->ChangeViewCount(FTrack.Position);
        else
            item->SetViewCount(FTrack.Position);
    }
    // Each pane rescales to the bars now in view, then the controls take the clamped position.
    FOwner->ChartGroup().FindYMinMax();
    SyncControls();
}

void TChartBar::ChangeTrack()
{
    kit::Axis& bottom = FOwner->bottomAxis();
    const int n = FTrack.Position;
    try {
        // m is the current right edge. With m 500 and n 200 the axis minimum becomes 299.5 and the
        // right edge stays; when n reaches m the axis shows -0.5 to n.
        const int m = static_cast<int>(roundHalfEven(bottom.maximum()));
        ChangeBottomAxis();
        if (m > n)
            bottom.setMinimum(m - n - 0.5);
        else
            bottom.setMinMax(-0.5, n);
        if (n <= 0)
            return;
        FOwner->ChartDraw().ChangeSize(n);
        // The right edge of the view stays where it was.
        const int p = FScroll.Position, s = FScroll.PageSize;
        FScroll.PageSize = n;
        if (p + s - n >= 0)
            FScroll.Position = p + s - n;
    } catch (...) {
        // A failed zoom leaves the view as far as it got; the view is still reported.
    }
    // The host hears the total and shown bar counts even when the zoom failed part way.
    FOwner->ChangeView(static_cast<int>(roundHalfEven(bottom.maximum())), n);
    SyncControls();
}

// ---- scroll ---------------------------------------------------------------------

void TChartBar::ScrollTo(int Position)
{
    int pos = Position;
    OnScrolChange(pos);
    // The position is stored even when OnScrolChange returned early because it was unchanged.
    FScroll.Position = pos;
    SyncControls();
}

void TChartBar::OnScrolChange(int& ScrollPos)
{
    if (ScrollPos == FScroll.Position)
        return;
    const int page = FScroll.PageSize;
    const bool clamped = ScrollPos + page > FScroll.Max;
    // A window past the last bar is pulled back: Max 500 and page 200 turn 350 into 300, shown as
    // 299.5 to 500 with no half bar cut at the right; an unclamped 100 shows 99.5 to 299.5.
    if (clamped)
        ScrollPos = FScroll.Max - page;
    kit::Axis& bottom = FOwner->bottomAxis();
    bottom.setMinMax(ScrollPos - 0.5, clamped ? ScrollPos + page : ScrollPos + page - 0.5);
    FOwner->ChartGroup().FindYMinMax();
}

void TChartBar::Move()
{
    FTimer.setInterval(MoveSpeed);
    FTimer.start();
}

void TChartBar::Stop()
{
    FTimer.stop();
}

void TChartBar::Tick()
{
    FTimer.setInterval(MoveSpeed);
    int q = 0;
    if (MoveDirect == -1) {
        q = FScroll.Position - 1;
        // Leftward scrolling stops at position 1, rightward when the window would pass Max, and
        // any other direction stops the timer.
        if (q <= 0) {
            Stop();
            return;
        }
    } else if (MoveDirect == 1) {
        q = FScroll.Position + 1;
        if (q + FScroll.PageSize > FScroll.Max) {
            Stop();
            return;
        }
    } else {
        Stop();
        return;
    }
    ScrollTo(q);
}

// ---- labels ---------------------------------------------------------------------

int TChartBar::AxisTypeFor(int Period, int Step, int n, int Old)
{
    // Fewer visible bars choose the finer class of each period; e.g. period 5, step 30 and 300
    // bars give 52. An unknown period returns Old, which ChangeBottomAxis passes as 0.
    switch (Period) {
    case 1:
        return n < 500 ? 11 : 12;
    case 2:
        return n < 200 ? 21 : 22;
    case 3:
        return n < 200 ? 31 : 32;
    case 4:
        return 41;
    case 5:
        if (Step < 20)
            return n < 180 ? 51 : 52;
        if (Step < 100)
            return n < 400 ? 52 : 53;
        return 53;
    case 6:
        return Step >= 61 && n >= 800 ? 52 : 51;
    default:
        return Old;
    }
}

std::vector<TChartBar::TLabel> TChartBar::MakeLabels(int AxisType, const std::deque<std::string>& Dates,
                                                     const std::deque<std::string>& Times, const TAlarms& Alarms)
{
    std::vector<TLabel> out;
    int lastY = 0, lastM = 0, lastD = 0, lastH = 0, g = 0;
    // Classes 51 to 53 label intraday bars from their times; the others label daily and longer
    // bars from their dates.
    const bool intraday = AxisType >= 51 && AxisType <= 53;
    std::array<long, 3> alarmAt{};
    std::array<bool, 3> alarmDone{};
    for (std::size_t k = 0; k < 3; ++k)
        alarmAt[k] = WholeNumber(Alarms.Time[k]) * 100;
    static const QString alarmNames[3] = {QString::fromUtf8("경보1"), QString::fromUtf8("경보2"),
                                          QString::fromUtf8("경보3")};
    for (std::size_t i = 0; i < Dates.size(); ++i) {
        const std::string& date = Dates[i];
        const int Y = NumberAt(date, 0, 4), M = NumberAt(date, 4, 2), D = NumberAt(date, 6, 2);
        // Each label sits half a bar left of its bar, on the boundary where the change begins; the
        // first bar's label lands at -0.5.
        const double at = static_cast<double>(i) - 0.5;
        auto add = [&](const QString& text, kit::Axis::LabelWeight weight = kit::Axis::LabelWeight::Normal) {
            out.push_back({at, text, weight});
        };
        constexpr auto major = kit::Axis::LabelWeight::Major;
        if (intraday) {
            const long time = i < Times.size() ? WholeNumber(Times[i]) : 0;
            bool alarmed = false;
            for (std::size_t k = 0; k < 3 && !alarmed; ++k) {
                // An alarm labels only the first bar of Today whose time passes it, once, and that
                // name replaces the bar's usual label; at most one alarm per bar.
                if (Alarms.Check[k] && !alarmDone[k] && !Alarms.Today.empty() && date == Alarms.Today &&
                    time > alarmAt[k]) {
                    alarmDone[k] = true;
                    alarmed = true;
                    add(alarmNames[k]);
                    g = 0;
                }
            }
            if (alarmed)
                continue;
            // g counts bars since the last label, so class 51 shows an hour only after more than 5
            // unlabelled bars.
            ++g;
            if (AxisType == 51) {
                // The hour is the time divided by 1000000; a value of 24 or more gives no label,
                // and a day change gives a month/day major label instead of the hour.
                const int H = static_cast<int>(time / 1000000);
                if (H != lastH) {
                    lastH = H;
                    if (H < 24) {
                        if (D != lastD) {
                            add(QStringLiteral("%1/%2").arg(M).arg(D), major);
                            lastD = D;
                            g = 0;
                        } else if (g > 5) {
                            add(Num(H));
                            g = 0;
                        }
                    }
                }
            } else if (AxisType == 52) {
                if (D != lastD) {
                    lastD = D;
                    if (M != lastM) {
                        lastM = M;
                        add(QStringLiteral("%1/%2").arg(M).arg(D), major);
                    } else {
                        add(Num(D));
                    }
                    g = 0;
                }
            } else if (M != lastM) {
                // Class 53 labels each month change with the month alone.
                lastM = M;
                add(Num(M));
                g = 0;
            }
            continue;
        }
        // Y/M at a year change, else M.
        auto yearMonthOrMonth = [&] {
            if (Y != lastY) {
                add(YearMonth(Y, M), major);
                lastY = Y;
            } else {
                add(Num(M));
            }
        };
        // The year ends in 0 or 5.
        const bool halfDecade = date.size() >= 4 && (date[3] == '0' || date[3] == '5');
        switch (AxisType) {
        case 11:
            // The last-seen values start at 0, so the first bar of a class that labels changes
            // always gets a label, except class 21, which labels only months 1 and 7.
            if (M != lastM) {
                lastM = M;
                yearMonthOrMonth();
            }
            break;
        case 12:
        case 22:
        case 31:
            if (Y != lastY) {
                add(Num(Y));
                lastY = Y;
            }
            break;
        case 21:
            if (M != lastM) {
                lastM = M;
                if (M == 1 || M == 7)
                    yearMonthOrMonth();
            }
            break;
        case 32:
            // At a year change class 32 marks lastY even when no label is drawn, so each year is
            // considered once.
            if (Y != lastY) {
                lastY = Y;
                if (halfDecade)
                    add(Num(Y));
            }
            break;
        case 41:
            if (halfDecade)
                add(Num(Y));
            break;
        default:
            break;
        }
    }
    return out;
}

void TChartBar::ChangeBottomAxis()
{
    const TQuoteValuePtr& series = FOwner->QuoteValue();
    if (!series)
        return;
    const TChartSetupProp& prop = FOwner->Prop();
    const int type = AxisTypeFor(prop.Period, prop.Step, FTrack.Position, 0);
    // An unknown period keeps the previous class and the labels already on the axis.
    if (type == 0)
        return;  // a period without labels: the class and the labels stay
    FAxisType = type;
    TAlarms alarms;
    for (std::size_t k = 0; k < 3; ++k) {
        alarms.Check[k] = prop.AlarmCheck[k];
        alarms.Time[k] = prop.AlarmTime[k];
    }
    alarms.Today = prop.Today;
    // A pass over every date: made again only when the dates, the class or
    // the alarms changed since the last.
    if (series->DatesVersion() != FLabelsDates || FAxisType != FLabelsType || alarms != FLabelsAlarms) {
        FLabels = MakeLabels(FAxisType, series->Date(), series->Time(), alarms);
        FLabelsDates = series->DatesVersion();
        FLabelsType = FAxisType;
        FLabelsAlarms = std::move(alarms);
    }
    // The first bar's label (before bar 0) marks no change, only where the
    // data start: where it crowds the first change, the change's label shows.
    kit::Axis& bottom = FOwner->bottomAxis();
    bottom.clearCustomLabels();
    for (const TLabel& l : FLabels)
        bottom.addCustomLabel(l.Value, l.Text, l.Value < 0 ? kit::Axis::LabelWeight::Minor : l.Weight);
}
