/*
 * Shows a small always-on-top tool window listing, for the bar under a chart's cross-hair, its
 * date and the value of every visible plotted line. SetChart binds one chart and hooks its cursor
 * and data callbacks behind a QPointer, so the callbacks do nothing once the window is gone. A
 * cursor move picks a bar through OnChangeCursor and ShowBar, and a data change re-shows the
 * remembered bar through Follow. ShowBar gathers title/value pairs into fTitle and fData, then
 * rebuilds the two-column grid and sizes the window to it. ShowView, HideView and EndMode switch
 * the chart's cursor between data-view and normal modes.
 */
#include "USetupDataView.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "HostWidgets.h"
#include "KitSeriesKinds.h"
#include "UKivChart.h"
#include "UKivChartItem.h"
#include "UKivChartUtil.h"
#include "UKivFuncInter.h"
#include "UKivScriptObject.h"

TfrmDataView::TfrmDataView(QWidget* Owner)
    : QWidget(Owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint)
{
    setObjectName("frmDataView");
    setWindowTitle(QStringLiteral("데이터 조회창"));
    grd_Data = new TKivStringGrid(this);
    grd_Data->setObjectName("grd_Data");
    grd_Data->setColumnCount(2);
    grd_Data->setColumnWidth(0, 97);
    grd_Data->setColumnWidth(1, 125);
    grd_Data->horizontalHeader()->hide();
    grd_Data->verticalHeader()->hide();
    grd_Data->verticalHeader()->setMinimumSectionSize(1);
    // The row height of 19 matches the 19 pixels per row that ShowBar uses when it sizes the
    // window.
    grd_Data->verticalHeader()->setDefaultSectionSize(19);
    grd_Data->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grd_Data->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grd_Data->setSelectionMode(QAbstractItemView::NoSelection);
    grd_Data->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd_Data->setFrameShape(QFrame::NoFrame);
    // Rows are highlighted by their title text: "종가" and "거래량" get a pink fill and a bold font.
    // Renaming those titles in ShowBar drops the highlight. Titles sit left and values right, each
    // padded with one space.
    grd_Data->OnDrawCell = [this](QPainter& p, const QRect& r, int row, int col, bool) {
        const QString title = grd_Data->item(row, 0) ? grd_Data->item(row, 0)->text() : QString();
        const QString text = grd_Data->item(row, col) ? grd_Data->item(row, col)->text() : QString();
        const bool strong = title == QStringLiteral("종가") || title == QStringLiteral("거래량");
        p.fillRect(r, strong ? QColor(255, 222, 232) : Qt::white);
        p.setPen(QColor(200, 200, 200));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        QFont f = grd_Data->font();
        f.setBold(strong);
        p.setFont(f);
        p.setPen(Qt::black);
        if (col == 0)
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, " " + text);
        else if (col == 1)
            p.drawText(r, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text + " ");
        else
            p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text);
        return true;
    };
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(grd_Data);
    resize(224, 308);
}

TKivChart* TfrmDataView::Chart() const
{
    return fChart;
}

void TfrmDataView::SetChart(TKivChart* Value)
{
    // Binding a different chart forgets the bar index, so the new chart's first cursor report
    // always redraws. Rebinding the same chart keeps the index.
    if (Value != fChart)
        fIndex = -1;
    fChart = Value;
    if (Value == nullptr)
        return;
    QPointer<TfrmDataView> self(this);
    // Assigning these callbacks replaces any the chart had. A chart bound earlier keeps calling
    // this window, which is why both handlers compare Sender with fChart.
    Value->OnChangeCursor = [self](void* Sender, int X, int Y, int Pos, double XValue, double YValue) {
        if (self)
            self->OnChangeCursor(Sender, X, Y, Pos, XValue, YValue);
    };
    Value->OnChangeData = [self](void* Sender) {
        if (self)
            self->OnChangeData(Sender);
    };
    // A hidden window leaves the cursor mode alone; ShowView sets it once the window is shown.
    if (isVisible())
        Value->ChartCursor().SetMode(cmDataView);
    Follow();
}

void TfrmDataView::ShowView()
{
    if (fChart)
        fChart->ChartCursor().SetMode(cmDataView);
    // fPlaced makes the automatic placement happen only on the first show. Later shows keep
    // wherever the user moved the window.
    if (!fPlaced && fChart)
        PlaceOver(*fChart);
    show();
    raise();
}

void TfrmDataView::PlaceOver(const QWidget& Chart)
{
    // At first the window opens over the top right of the chart it reads,
    // clear of the value axis, and inside the chart's screen.
    fPlaced = true;
    const QRect chart(Chart.mapToGlobal(QPoint(0, 0)), Chart.size());
    const QSize frame = frameGeometry().size();
    // Example: for a chart whose global right edge is at x 999 and a frame 226 wide, the window
    // opens at x 999 - 226 - 60 = 713, 20 pixels below the chart's top.
    QPoint at(chart.right() - frame.width() - 60, chart.top() + 20);
    if (const QScreen* screen = Chart.screen()) {
        const QRect area = screen->availableGeometry();
        // The std::max keeps clamp's upper bound at or above its lower bound when the window is
        // wider than the screen area. With area 0..199 and a frame 226 wide, the bound becomes 0
        // and x is 0.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - frame.width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - frame.height())));
    }
    move(at);
}

void TfrmDataView::HideView()
{
    hide();
    if (fChart)
        fChart->ChartCursor().SetMode(cmNormal);
}

void TfrmDataView::EndMode(TKivChart* Chart)
{
    if (Chart == nullptr)
        return;
    TChartCursor& cursor = Chart->ChartCursor();
    // Data-view mode stays only on the chart this window reads, and only while the window is
    // visible. Any other chart goes back to normal mode.
    if (isVisible() && Chart == fChart) {
        // Already there, the cross-hair stays as the mouse left it.
        if (cursor.Mode() != cmDataView)
            cursor.SetMode(cmDataView);
    } else {
        cursor.SetMode(cmNormal);
    }
}

void TfrmDataView::closeEvent(QCloseEvent* Event)
{
    // The close box only hides the window, so that the toolbar's button
    // follows through OnHide.
    Event->ignore();
    HideView();
    if (OnHide)
        OnHide();
}

void TfrmDataView::CheckPos(const QPoint& Mouse, int ScreenWidth)
{
    // When the mouse comes within 30 pixels of the window, the window jumps to the other side of
    // the screen; only x changes. On a 1920-wide screen, a window whose right edge is at 1800
    // moves to x 100. From x 100, with width 226, it moves to 1920 - 226 - 100 = 1594.
    const QRect area = frameGeometry().adjusted(-30, -30, 30, 30);
    if (!area.contains(Mouse))
        return;
    const int left = frameGeometry().right() + 1 >= ScreenWidth / 2 ? 100 : ScreenWidth - frameGeometry().width() - 100;
    move(left, y());
}

void TfrmDataView::OnChangeCursor(void* Sender, int, int, int, double XValue, double)
{
    // A chart that was active before keeps reporting: only the bound one counts.
    if (fChart == nullptr || Sender != static_cast<void*>(fChart.data()) || !fChart->QuoteValue())
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // If there is no primary screen, a width of 1024 is assumed.
    CheckPos(QCursor::pos(), screen ? screen->geometry().width() : 1024);
    // The cursor's x value is rounded to a bar: 41.6 gives 42. An index outside the quotes is
    // still remembered but draws nothing, so the previous rows stay.
    const int index = static_cast<int>(std::lround(XValue));
    if (index == fIndex)
        return;
    fIndex = index;
    if (index >= 0 && index < fChart->QuoteValue()->Count())
        ShowBar(index);
}

void TfrmDataView::OnChangeData(void* Sender)
{
    if (fChart != nullptr && Sender == static_cast<void*>(fChart.data()))
        Follow();
}

void TfrmDataView::Follow()
{
    if (fChart == nullptr)
        return;
    // A negative cursor bar keeps the remembered index. If that index is also invalid, the grid is
    // emptied.
    const int bar = fChart->ChartCursor().XValue();
    if (bar >= 0)
        fIndex = bar;
    if (fChart->QuoteValue() && fIndex >= 0 && fIndex < fChart->QuoteValue()->Count())
        ShowBar(fIndex);
    else
        ClearRows();
}

void TfrmDataView::ClearRows()
{
    fTitle.clear();
    fData.clear();
    grd_Data->setRowCount(0);
}

namespace {

// A price as the chart writes it: the code's decimals, or its fraction of
// eighths, sixteenths or thirty-seconds.
std::string PriceText(const TQuoteGroup* Group, double Value)
{
    // A positive BaseLen selects fraction formatting. Without a group, the value is written with 0
    // decimals.
    if (Group != nullptr && Group->BaseLen() > 0)
        return PriceToText(Group->Float(), Group->Base(), Group->BaseLen(), Value);
    return FormatNumberTextA(Group != nullptr ? Group->Float() : 0, Value);
}

}  // namespace

void TfrmDataView::ShowBar(int a)
{
    if (fChart == nullptr || !fChart->QuoteValue())
        return;
    const TQuoteValue& value = *fChart->QuoteValue();
    const TQuoteGroup* code = value.Group();
    const int count = value.Count();
    if (a < 0 || a >= count)
        return;
    fTitle.clear();
    fData.clear();
    auto add = [this](const std::string& title, const std::string& data) {
        fTitle.push_back(title);
        fData.push_back(data);
    };
    std::string date = FormatDateText(value.Date()[static_cast<std::size_t>(a)]);
    if (value.Period() == 5 || value.Period() == 6)
        date.append(" ").append(FormatTimeText(value.Time()[static_cast<std::size_t>(a)]));
    // Bars before the last one show their distance from it: with 100 bars, bar 97 reads " (-2)".
    // The last bar gets no suffix.
    if (a < count - 1)
        date += " (-" + std::to_string(count - a - 1) + ")";
    add("일자", date);
    TChartGroup& group = fChart->ChartGroup();
    for (int p = 0; p < group.Count(); ++p) {
        TChartItem* pane = group.Items(p);
        for (int i = 0; i < pane->SubChart().Count(); ++i) {
            TSubChartItem* sub = pane->SubChart().Items(i);
            // Signal subcharts are skipped, as is any subchart whose function is not a
            // TInterFunction running a TKivScriptObject script.
            if (sub == nullptr || (sub->SetupItem() && sub->SetupItem()->ChartType == ctSignal))
                continue;
            auto* func = dynamic_cast<TInterFunction*>(sub->Func());
            auto* output = func ? dynamic_cast<TKivScriptObject*>(func->Script()) : nullptr;
            if (output == nullptr)
                continue;
            const TPlotList& plots = output->PlotList();
            for (int k = 0; k < plots.Count(); ++k) {
                TPlotItem* plot = plots[k];
                kit::Series* series = plot ? plot->ChartSeries() : nullptr;
                if (series == nullptr)
                    continue;
                // Only what the chart shows: a hidden line has no row.
                if (!series->active())
                    continue;
                // A candle series adds four price rows and is indexed directly by the bar, with no
                // end alignment. A bar beyond its count adds nothing.
                if (auto* candle = dynamic_cast<kit::CandleSeries*>(series)) {
                    const int n = candle->count();
                    if (a < n) {
                        add("시가", PriceText(code, candle->open(a)));
                        add("고가", PriceText(code, candle->high(a)));
                        add("저가", PriceText(code, candle->low(a)));
                        add("종가", PriceText(code, candle->close(a)));
                    }
                    continue;
                }
                if (plot->SeriesClass() == TPlotSeriesClass::Signal || plot->SeriesClass() == TPlotSeriesClass::SellBuy)
                    continue;
                // Prices (the price pane's lines) as prices, volumes in whole
                // shares, other indicators with two decimals.
                const TBandType band = sub->SetupItem() ? sub->SetupItem()->BandType : csChart;
                // Other series are aligned at their last bar. With 100 quotes and 80 series
                // points, bar 50 reads point 30; bar 10 maps to -10 and shows "N/A".
                const int at = a + (series->count() - count);
                const double v = at < 0 || at >= series->count() ? 0 : series->y(at);
                add(plot->ChartName(), at < 0 || at >= series->count() ? std::string("N/A")
                                       : band == csCandle          ? PriceText(code, v)
                                       : band == csVolume          ? FormatNumberTextA(0, v)
                                                                   : FormatNumberTextA(2, v));
            }
        }
    }
    // The grid is rebuilt on every call, and the table takes ownership of each new item.
    grd_Data->setRowCount(static_cast<int>(fTitle.size()));
    for (std::size_t r = 0; r < fTitle.size(); ++r) {
        grd_Data->setItem(static_cast<int>(r), 0, new QTableWidgetItem(QString::fromStdString(fTitle[r])));
        grd_Data->setItem(static_cast<int>(r), 1, new QTableWidgetItem(QString::fromStdString(fData[r])));
    }
    // Only the height follows the rows, at 19 pixels each plus 1: seven rows give 134. The width
    // stays as it is.
    resize(width(), static_cast<int>(fTitle.size()) * 19 + 1);
}
