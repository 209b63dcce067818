#pragma once
// The two-row price board above the chart grid: row 0 the column titles of
// the market kind shown, row 1 the values of the active cell's price group,
// prices coloured by their move against the previous close and a stock at
// its daily upper or lower limit marked in red or blue. The strip never asks
// for data itself; the form refreshes it.
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QColor>
#include <QWidget>

#include "HostWidgets.h"
#include "UHostPanels.h"

class TKivChartQuote;
class QTableWidgetItem;
class TQuoteGroup;

class TfrmPrice : public QWidget, public IHostPriceStrip {
    Q_OBJECT
public:
    explicit TfrmPrice(QWidget* Parent = nullptr);

    // How one cell of row 1 is drawn: its text after the sign rule, the fill
    // (invalid: the grid's colour), the text colour and the weight.
    struct TCellLook {
        QString Text;
        QColor Fill;
        QColor Font;
        bool Bold = false;
        bool operator==(const TCellLook&) const = default;
    };

    TKivChartQuote* Quote() const { return FQuote; }
    void SetQuote(TKivChartQuote* Value) { FQuote = Value; }
    int FMarket = 1;
    // 0 normal, 1 at the upper limit, 2 at the lower limit.
    int FHighLowType = 0;
    double FPrePrice = 0;
    double FMaxPrice = 0;
    double FMinPrice = 0;

    void ChangeLayout(int Market);
    void Update(TQuoteGroup* Group) override;
    void UpdateTrader() override;
    std::string Market() const override { return std::to_string(FMarket); }
    std::string Code() const override { return FCode; }

    void UpdateStock(TQuoteGroup& Group);
    void UpdateKospi(TQuoteGroup& Group);
    void UpdateFutOpt(TQuoteGroup& Group);
    void UpdateForeign(TQuoteGroup& Group);
    void UpdateGFutOpt(TQuoteGroup& Group);
    void UpdateGStock(TQuoteGroup& Group);

    // The grid: 2 rows, titles in row 0.
    TKivStringGrid* grd_Price = nullptr;
    int ColCount() const;
    QString Cell(int Row, int Col) const;
    TCellLook Look(int Row, int Col) const;

    // The limit rule: 1 at the upper limit, 2 at the lower limit, else 0.
    // Rates are in percent as the host stores them.
    static int HighLowType(double Rate, double Close, double Sell, double Buy);
    static std::string TimeText(const std::string& LastTime);

private:
    void SetCell(int Col, const std::string& Text);
    void SetTitles(const std::vector<const char*>& Titles, std::initializer_list<std::pair<int, int>> Widths);
    void VolumeRatio(TQuoteGroup& Group, int Col);
    void Money(TQuoteGroup& Group, int Col);
    bool DrawCell(QPainter& Painter, const QRect& Rect, int Row, int Col);
    static bool IsFutures(const std::string& Code);
    void SetTraderCells();
    void RepaintChangedLooks();

    std::string FCode;
    // Market 4's layout: 1 futures, 0 options, -1 none (empty code).
    int FLayoutClass = -1;
    TKivChartQuote* FQuote = nullptr;
    // The look of every cell (row by row) when it was last refreshed.
    std::vector<TCellLook> FLooks;
    // The figures the looks were refreshed with, and the cells (row by row)
    // whose text or title changed since; all of them after a new layout.
    struct TLookFigures {
        int HighLowType = 0;
        double PrePrice = 0, MaxPrice = 0, MinPrice = 0;
        bool operator==(const TLookFigures&) const = default;
    };
    TLookFigures FLookFigures;
    std::vector<char> FStaleLooks;
    bool FAllLooksStale = true;
    void MarkLookStale(int Row, int Col);
    // Row 1's texts as SetCell last gave them, with the item that took them.
    struct TGivenText {
        const QTableWidgetItem* Item = nullptr;
        std::string Text;
    };
    std::vector<TGivenText> FTexts;
    // The cells' text in the grid's font, plain and bold, made at the first
    // paint and again when the grid's font changes.
    QFont FCellFont;
    std::optional<TCellText> FCellText[2];
};
