#pragma once
// The drawing hooks of a chart: the labels of the time axis (alarm markers
// and date lines) and of every pane axis (price texts, thousands and
// millions), the clipping of every indicator series to its pane, the close
// buttons and legends of the panes, and the bar widths that follow the zoom.
#include <QHashFunctions>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <unordered_map>

#include "KitAxis.h"
#include "KitCanvas.h"

class TKivChart;
class TChartGroup;
class TChartSetupProp;
class TQuoteGroup;
namespace kit {
class Series;
}

class TChartDraw {
public:
    explicit TChartDraw(TKivChart* AOwner);

    void SetChartGroup(TChartGroup* Value) { FChartGroup = Value; }
    // The finished chart as last rendered (the crosshair restores from it).
    const QImage& ChartBmp() const;

    void HorizAxisDrawLabel(kit::Axis& Sender, int& X, int& Y, QString& Text, bool& Draw);
    void VertAxisDrawLabel(kit::Axis& Sender, int& X, int& Y, QString& Text, bool& Draw);
    void SeriesBeforeDraw(kit::Series& Sender, kit::Canvas& Canvas);
    void SeriesAfterDraw(kit::Series& Sender, kit::Canvas& Canvas);
    void ChartAfterDraw(kit::Canvas& Canvas);
    void DrawLegend(kit::Canvas& Canvas);
    // Each pane's close button at the right end of the pane's top edge; at
    // the start of every render, before the tools draw it.
    void PlaceCloseButtons();
    // Candle, volume and bar widths for the bars in view.
    void ChangeSize();
    // The same for ViewCount bars across the chart.
    void ChangeSize(int ViewCount);

    // The text of a pane-axis label: M and K forms for large magnitudes
    // (signed), the number right-aligned on other panes, the price text of
    // the group on the price pane (Group may be null: plain number).
    static QString VertLabelText(const QString& Text, bool PricePane, const TQuoteGroup* Group);
    // The text of an alarm label: the title, else HH:MM of the time.
    static QString AlarmLabelText(const std::string& Title, const std::string& Time);
    // The width given to candles and bars for w pixels per bar.
    static int BarWidth(int w);
    // The library's pane close-button picture: an 11 x 11 framed cross.
    static QImage CloseBitmap();

private:
    // VertLabelText answers by what it reads: the kit's text, the pane kind
    // and the group's price format.
    struct TLabelKey {
        QString Text;
        bool PricePane = false;
        bool HasGroup = false;
        int Float = 0, Base = 0, BaseLen = 0;
        bool operator==(const TLabelKey&) const = default;
    };
    struct TLabelKeyHash {
        std::size_t operator()(const TLabelKey& k) const
        {
            return qHashMulti(0, k.Text, k.PricePane, k.HasGroup, k.Float, k.Base, k.BaseLen);
        }
    };
    // VertLabelText through the texts already made: a pane's labels stay
    // the same from frame to frame while its range does.
    const QString& LabelText(const QString& Text, bool PricePane, const TQuoteGroup* Group);

    // The close-button picture as a pixmap, made again only when the
    // setup's picture changes: a pixmap made at every render would draw the
    // same pixels as a new drawing each time, and the kit would redraw the
    // buttons at every tick.
    const QPixmap& CloseButtonPixmap();

    TKivChart* FOwner;
    TChartGroup* FChartGroup = nullptr;
    std::unordered_map<TLabelKey, QString, TLabelKeyHash> FLabelTexts;
    QPixmap FCloseButton;
    qint64 FCloseButtonKey = 0;
};
