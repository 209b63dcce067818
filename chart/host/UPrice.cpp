/*
 * Shows one quote group's figures in a two-row grid: row 0 holds the titles of the market's layout
 * and row 1 the values. Update picks the layout from the group's market (and, for market 4, from
 * the code), writes the text of row 1 through SetCell and then calls RepaintChangedLooks. SetCell
 * and the trader titles only mark cells as stale. RepaintChangedLooks works out each stale cell's
 * look with Look and repaints just the cells whose look moved. DrawCell paints with the same Look,
 * so what is drawn and what is compared always agree.
 */
#include "UPrice.h"

#include <QHeaderView>
#include <QPainter>
#include <QRegion>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <charconv>
#include <cstdlib>

#include "HostWidgets.h"
#include "UKivChartQuote.h"
#include "UKivChartUtil.h"

namespace {

std::string Num(int Digits, double Value)
{
    return FormatNumberTextA(Digits, Value);
}

// Two decimals with a percent sign appended; VolumeRatio and the rate cells use it.
std::string Percent(double Value)
{
    return FormatNumberTextA(2, Value) + "%";
}

// A cell's number: separators removed, 0 when it is no number. A plain
// figure (a sign, digits, a decimal point and digits, with separators, the
// limit mark or a percent sign) is read straight from its characters; any
// other text as QString reads it.
double CellValue(const QString& Text)
{
    // Holds at most 63 kept characters, since the loop stops once n + 1 reaches 64. A longer
    // figure falls through to the QString path.
    char digits[64];
    std::size_t n = 0;
    bool plain = true;
    bool point = false;
    for (const QChar ch : Text) {
        const char16_t c = ch.unicode();
        if (c == ',' || c == '*' || c == '%')
            continue;
        // A sign counts only as the first kept character, and a point only once and only right
        // after a digit. So "1,234.5%" keeps "1234.5", while "1.2.3" stops at the second point.
        const bool sign = (c == '+' || c == '-') && n == 0;
        const bool dot = c == '.' && !point && n > 0 && digits[n - 1] >= '0' && digits[n - 1] <= '9';
        if (n + 1 == sizeof digits || !((c >= '0' && c <= '9') || sign || dot)) {
            plain = false;
            break;
        }
        point = point || dot;
        digits[n++] = static_cast<char>(c);
    }
    // The text must end in a digit: "12." or a lone "-" falls through to QString, and a lone "-"
    // ends as 0 there.
    if (plain && n > 0 && digits[n - 1] >= '0' && digits[n - 1] <= '9') {
        // std::from_chars takes no leading '+', so "+12" is read from "12".
        const char* first = digits[0] == '+' ? digits + 1 : digits;
        double v = 0;
        const auto [end, error] = std::from_chars(first, digits + n, v);
        if (error == std::errc() && end == digits + n)
            return v;
    }
    // The fallback also takes forms the fast path turns away, such as exponents or surrounding
    // spaces. Anything that still fails gives 0.
    QString t = Text;
    t.remove(',');
    t.remove('*');
    t.remove('%');
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

}  // namespace

TfrmPrice::TfrmPrice(QWidget* Parent) : QWidget(Parent)
{
    setObjectName("frmPrice");
    // Two rows only: titles and values. The headers are hidden, so cell 0,0 is the first title.
    grd_Price = new TKivStringGrid(this);
    grd_Price->setObjectName("grd_Price");
    grd_Price->setRowCount(2);
    grd_Price->horizontalHeader()->hide();
    grd_Price->verticalHeader()->hide();
    grd_Price->verticalHeader()->setMinimumSectionSize(1);
    grd_Price->verticalHeader()->setDefaultSectionSize(18);
    grd_Price->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grd_Price->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grd_Price->setFrameShape(QFrame::NoFrame);
    grd_Price->setShowGrid(false);
    grd_Price->setSelectionMode(QAbstractItemView::NoSelection);
    grd_Price->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd_Price->setFocusPolicy(Qt::NoFocus);
    QFont f(QStringLiteral("굴림체"));
    f.setPixelSize(12);
    grd_Price->setFont(f);
    QPalette pal = grd_Price->palette();
    // DrawCell reads this Base colour back as the fill for any cell that has no colour of its own.
    pal.setColor(QPalette::Base, QColor(240, 240, 240));
    grd_Price->setPalette(pal);
    // All painting of the strip's cells goes through DrawCell.
    grd_Price->OnDrawCell = [this](QPainter& p, const QRect& r, int row, int col, bool) {
        return DrawCell(p, r, row, col);
    };
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(grd_Price);
    // The strip starts with the stock layout (17 columns) before any group arrives.
    FMarket = 1;
    ChangeLayout(1);
}

int TfrmPrice::ColCount() const
{
    return grd_Price->columnCount();
}

QString TfrmPrice::Cell(int Row, int Col) const
{
    const QTableWidgetItem* item = grd_Price->item(Row, Col);
    return item ? item->text() : QString();
}

void TfrmPrice::SetCell(int Col, const std::string& Text)
{
    // A column beyond the current layout is ignored, so an update written for a wider layout
    // cannot add cells.
    if (Col < 0 || Col >= ColCount())
        return;
    // A cell whose text stays is not touched, so a tick repaints only the
    // cells it changed. The text last given is kept beside the cell's item,
    // so that an unchanged figure costs one comparison, not a conversion
    // and a round through the grid's model.
    const std::size_t at = static_cast<std::size_t>(Col);
    if (FTexts.size() <= at)
        FTexts.resize(at + 1);
    TGivenText& given = FTexts[at];
    QTableWidgetItem* item = grd_Price->item(1, Col);
    // The cached text counts only while the same item still sits in the cell. After clearContents
    // or a new item it is written again even when the text matches.
    if (item != nullptr && item == given.Item && given.Text == Text)
        return;
    const QString text = QString::fromStdString(Text);
    if (item)
        item->setText(text);
    else
        grd_Price->setItem(1, Col, item = new QTableWidgetItem(text));
    given.Item = item;
    given.Text = Text;
    // The change cell colours the price cells: all of row 1 is looked at
    // again when it moved.
    if (Col == 2)
        FAllLooksStale = true;
    else
        MarkLookStale(1, Col);
}

void TfrmPrice::SetTitles(const std::vector<const char*>& Titles, std::initializer_list<std::pair<int, int>> Widths)
{
    // The column count follows the title list. Columns 0, 1 and 4 get 57, 80 and 90 pixels, and
    // all others 60, before the overrides.
    grd_Price->setColumnCount(static_cast<int>(Titles.size()));
    for (int c = 0; c < ColCount(); ++c)
        grd_Price->setColumnWidth(c, c == 0 ? 57 : c == 1 ? 80 : c == 4 ? 90 : 60);
    // An override for a column past the count is skipped; for example, {16, 80} would do nothing
    // in a 12-column layout.
    for (const auto& [col, width] : Widths)
        if (col < ColCount())
            grd_Price->setColumnWidth(col, width);
    for (int c = 0; c < ColCount(); ++c)
        grd_Price->setItem(0, c, new QTableWidgetItem(QString::fromUtf8(Titles[static_cast<std::size_t>(c)])));
    // New titles and widths change every look, so the next refresh checks the whole strip.
    FAllLooksStale = true;
}

bool TfrmPrice::IsFutures(const std::string& Code)
{
    // A code counts as futures when it starts with 'K' or '1'. An empty code never counts.
    return !Code.empty() && (Code[0] == 'K' || Code[0] == '1');
}

void TfrmPrice::ChangeLayout(int Market)
{
    // Titles go too, and the cached texts are dropped so the next SetCell writes again. For market
    // 4 with an empty code, and for any market without a case, the previous column count stays
    // with every cell empty.
    grd_Price->clearContents();
    FTexts.clear();
    FAllLooksStale = true;
    FMarket = Market;
    // Set back to none here and assigned again only in market 4's branches, so Update can tell a
    // futures-to-options switch from an unchanged layout.
    FLayoutClass = -1;
    switch (Market) {
    case 1:
        SetTitles({"시각", "현재가", "대비", "대비%", "거래량", "거래%", "매도호가", "매수호가", "기관", "외국인", "시가",
                   "고가", "저가", "PER", "PBR", "ROE", "거래대금"},
                  {{3, 50}, {4, 80}, {5, 50}, {8, 80}, {9, 80}, {13, 50}, {14, 50}, {15, 50}, {16, 80}});
        break;
    case 2:
    case 3:
        SetTitles({"시각", "현재가", "대비", "대비%", "거래량", "거래%", "기관", "외국인", "시가", "고가", "저가",
                   "거래대금"},
                  {{6, 100}, {7, 100}, {11, 100}});
        break;
    case 4:
        if (FCode.empty())
            break;
        if (IsFutures(FCode)) {
            FLayoutClass = 1;
            SetTitles({"시각", "현재가", "대비", "대비%", "거래량", "매도호가", "매수호가", "Basis", "시가", "고가",
                       "저가", "미결제약정", "미결제증감", "15%", "10%"},
                      {{1, 60}, {4, 70}, {11, 80}, {13, 65}, {14, 65}});
        } else {
            FLayoutClass = 0;
            SetTitles({"시각", "현재가", "대비", "대비%", "거래량", "매도호가", "매수호가", "시가", "고가", "저가",
                       "미결제약정", "미결제증감"},
                      {{10, 90}});
        }
        break;
    case 5:
        SetTitles({"시각", "현재가", "대비", "대비%", "거래량", "거래%", "시가", "고가", "저가"},
                  {{6, 80}, {7, 80}, {8, 80}});
        break;
    case 6:
        SetTitles({"시각", "현재가", "대비", "대비%", "시가", "고가", "저가"}, {{4, 80}, {5, 80}, {6, 80}});
        break;
    case 8:
        SetTitles({"시각", "현재가", "대비", "대비%", "거래량", "매도호가", "매수호가", "시가", "고가", "저가"}, {});
        break;
    case 9:
        SetTitles({"시각", "현재가", "대비", "대비%", "거래량", "거래%", "시가", "고가", "저가", "PER", "PBR",
                   "거래대금"},
                  {});
        break;
    default:
        break;
    }
}

int TfrmPrice::HighLowType(double Rate, double Close, double Sell, double Buy)
{
    // A rate of 15 with no sell price gives 1. A rate of 12.5 gives 1 only when the close is below
    // 500 (400 yes, 600 no). The lower limit mirrors this with no buy price.
    if (Sell == 0 && (Rate >= 14 || (Close < 500 && Rate >= 12)))
        return 1;
    if (Buy == 0 && (Rate <= -14 || (Close < 500 && Rate <= -12)))
        return 2;
    return 0;
}

std::string TfrmPrice::TimeText(const std::string& LastTime)
{
    // The leading digits decide the fixed closing text. Otherwise the text is cut into three
    // two-character parts, so "093015" becomes "[09:30:15]".
    const long value = std::strtol(LastTime.c_str(), nullptr, 10);
    if (value >= 24000001)
        return "장마감";
    // A short time leaves the missing parts empty: "0930" becomes "[09:30:]".
    auto part = [&](std::size_t at) { return at < LastTime.size() ? LastTime.substr(at, 2) : std::string(); };
    return std::string("[").append(part(0)).append(":").append(part(2)).append(":").append(part(4)).append("]");
}

void TfrmPrice::Update(TQuoteGroup* Group)
{
    if (Group == nullptr)
        return;
    bool ok = false;
    // A market that is no number becomes 0. Layout 0 has no case, so the strip is cleared and no
    // figures are written.
    int m = QString::fromStdString(Group->Market()).trimmed().toInt(&ok);
    if (!ok)
        m = 0;
    // The code is renewed on every update, and market 4 is laid out again
    // when the code moves between futures and options, so that the strip
    // never shows one code's figures under another's layout.
    FCode = Group->Code();
    // Outside market 4 cls stays -1. For market 4, a code starting with 'K' gives 1, so moving to
    // an option code gives 0 and forces ChangeLayout.
    const int cls = m == 4 ? (FCode.empty() ? -1 : IsFutures(FCode) ? 1 : 0) : -1;
    if (m != FMarket || (m == 4 && cls != FLayoutClass))
        ChangeLayout(m);
    {
        // The cells' own change notices are held back: the refresh of the
        // looks below repaints every cell whose text or colours changed, all
        // in one region.
        const QSignalBlocker quiet(grd_Price->model());
        switch (m) {
        case 1: UpdateStock(*Group); break;
        case 2:
        case 3: UpdateKospi(*Group); break;
        case 4: UpdateFutOpt(*Group); break;
        case 5: UpdateForeign(*Group); break;
        case 8: UpdateGFutOpt(*Group); break;
        case 9: UpdateGStock(*Group); break;
        default: break;
        }
        // Markets 1 to 3 carry the two trader columns, which are read from the quote store rather
        // than from the group.
        if (m >= 1 && m <= 3)
            SetTraderCells();
    }
    // Runs outside the blocker's scope, once every cell of this update has been set.
    RepaintChangedLooks();
}

void TfrmPrice::VolumeRatio(TQuoteGroup& Group, int Col)
{
    // A previous volume of 0 gives "0", so nothing is divided by zero. Today 150 against 100 gives
    // Percent(150).
    SetCell(Col, Group.PreVolume() > 0 ? Percent(Group.TodayVolume() / Group.PreVolume() * 100) : "0");
}

void TfrmPrice::Money(TQuoteGroup& Group, int Col)
{
    // Above one million the figure is shown in millions with a suffix: 2,500,000 gives Num(0,
    // 2.5). Exactly 1,000,000 gives 1, which is not above 1, so the full number is shown.
    const double money = Group.TodayMoney();
    SetCell(Col, money / 1000000 > 1 ? Num(0, money / 1000000) + "백만" : Num(0, money));
}

void TfrmPrice::UpdateStock(TQuoteGroup& g)
{
    FCode = g.Code();
    // The limit state and limit prices are set before the cells, because Look colours the price
    // and open/high/low cells from them.
    FHighLowType = HighLowType(g.Rate(), g.ClosePrice(), g.SellPrice(), g.BuyPrice());
    FMaxPrice = g.MaxPrice();
    FMinPrice = g.MinPrice();
    FPrePrice = g.PrePrice();
    SetCell(2, Num(0, g.DiffPrice()));
    SetCell(0, TimeText(g.LastTime()));
    SetCell(1, Num(0, g.ClosePrice()));
    SetCell(3, Percent(g.Rate()));
    SetCell(4, Num(0, g.TodayVolume()));
    VolumeRatio(g, 5);
    SetCell(6, Num(0, g.SellPrice()));
    SetCell(7, Num(0, g.BuyPrice()));
    SetCell(10, Num(0, g.OpenPrice()));
    SetCell(11, Num(0, g.HighPrice()));
    SetCell(12, Num(0, g.LowPrice()));
    SetCell(13, Num(2, g.Per()));
    SetCell(14, Num(2, g.Pbr()));
    SetCell(15, Num(2, g.Roe()));
    Money(g, 16);
}

void TfrmPrice::UpdateKospi(TQuoteGroup& g)
{
    FHighLowType = 0;
    SetCell(0, TimeText(g.LastTime()));
    SetCell(1, Num(2, g.ClosePrice()));
    SetCell(2, Num(2, g.DiffPrice()));
    SetCell(3, Percent(g.Rate()));
    // The volume is multiplied by 1000 before it is shown, here and in UpdateForeign.
    SetCell(4, Num(0, g.TodayVolume() * 1000));
    VolumeRatio(g, 5);
    SetCell(8, Num(2, g.OpenPrice()));
    SetCell(9, Num(2, g.HighPrice()));
    SetCell(10, Num(2, g.LowPrice()));
    SetCell(11, Num(0, g.TodayMoney()) + "억원");
}

void TfrmPrice::UpdateFutOpt(TQuoteGroup& g)
{
    FHighLowType = 0;
    // The previous close is worked out as close minus change; for example, 250.5 - 1.5 gives 249.
    if (!FCode.empty())
        FPrePrice = g.ClosePrice() - g.DiffPrice();
    SetCell(0, TimeText(g.LastTime()));
    SetCell(1, Num(2, g.ClosePrice()));
    SetCell(2, Num(2, g.DiffPrice()));
    // The group's rate is divided by 100 before the percent text, unlike in the stock layout.
    SetCell(3, Percent(g.Rate() / 100));
    SetCell(4, Num(0, g.TodayVolume()));
    SetCell(5, Num(2, g.SellPrice()));
    SetCell(6, Num(2, g.BuyPrice()));
    if (IsFutures(FCode)) {
        SetCell(7, Num(2, g.Basis()));
        SetCell(8, Num(2, g.OpenPrice()));
        SetCell(9, Num(2, g.HighPrice()));
        SetCell(10, Num(2, g.LowPrice()));
        SetCell(11, Num(0, g.MiYak()));
        SetCell(12, Num(0, g.PreMiYak()));
        // Columns 13 and 14 exist only in the 15-column futures layout. They show the close times
        // 7.5 and times 5.
        SetCell(13, Num(0, g.ClosePrice() * 7.5));
        SetCell(14, Num(0, g.ClosePrice() * 5));
    } else {
        SetCell(7, Num(2, g.OpenPrice()));
        SetCell(8, Num(2, g.HighPrice()));
        SetCell(9, Num(2, g.LowPrice()));
        SetCell(10, Num(0, g.MiYak()));
        SetCell(11, Num(0, g.PreMiYak()));
    }
}

void TfrmPrice::UpdateForeign(TQuoteGroup& g)
{
    FHighLowType = 0;
    // Here the worked-out previous close is also divided by 100 before open, high and low are
    // compared with it.
    FPrePrice = (g.ClosePrice() - g.DiffPrice()) / 100;
    SetCell(2, Num(2, g.DiffPrice()));
    SetCell(0, TimeText(g.LastTime()));
    SetCell(1, Num(2, g.ClosePrice()));
    SetCell(3, Percent(g.Rate() / 100));
    SetCell(4, Num(0, g.TodayVolume() * 1000));
    VolumeRatio(g, 5);
    SetCell(6, Num(2, g.OpenPrice()));
    SetCell(7, Num(2, g.HighPrice()));
    SetCell(8, Num(2, g.LowPrice()));
}

void TfrmPrice::UpdateGFutOpt(TQuoteGroup& g)
{
    FHighLowType = 0;
    if (!FCode.empty())
        FPrePrice = g.ClosePrice() - g.DiffPrice();
    auto price = [&g](double v) {
        // With no base length, prices use the group's decimal places; otherwise PriceToText
        // formats them with the group's base.
        return g.BaseLen() <= 0 ? Num(g.Float(), v) : PriceToText(g.Float(), g.Base(), g.BaseLen(), v);
    };
    SetCell(0, TimeText(g.LastTime()));
    SetCell(3, Percent(g.Rate()));
    SetCell(4, Num(0, g.TodayVolume()));
    SetCell(1, price(g.ClosePrice()));
    SetCell(2, price(g.DiffPrice()));
    SetCell(5, price(g.SellPrice()));
    SetCell(6, price(g.BuyPrice()));
    SetCell(7, price(g.OpenPrice()));
    SetCell(8, price(g.HighPrice()));
    SetCell(9, price(g.LowPrice()));
}

void TfrmPrice::UpdateGStock(TQuoteGroup& g)
{
    FCode = g.Code();
    FHighLowType = HighLowType(g.Rate(), g.ClosePrice(), g.SellPrice(), g.BuyPrice());
    FMaxPrice = g.MaxPrice();
    FMinPrice = g.MinPrice();
    FPrePrice = g.PrePrice();
    // All prices and the two ratio cells use the group's own decimal places.
    const int d = g.Float();
    SetCell(2, Num(d, g.DiffPrice()));
    SetCell(1, Num(d, g.ClosePrice()));
    SetCell(6, Num(d, g.OpenPrice()));
    SetCell(7, Num(d, g.HighPrice()));
    SetCell(8, Num(d, g.LowPrice()));
    SetCell(0, TimeText(g.LastTime()));
    SetCell(3, Percent(g.Rate()));
    SetCell(4, Num(0, g.TodayVolume()));
    VolumeRatio(g, 5);
    SetCell(9, Num(d, g.Per()));
    SetCell(10, Num(d, g.Pbr()));
    Money(g, 11);
}

void TfrmPrice::UpdateTrader()
{
    {
        // The same quiet write and single repaint as in Update, for trader figures that arrive
        // without a price tick.
        const QSignalBlocker quiet(grd_Price->model());
        SetTraderCells();
    }
    RepaintChangedLooks();
}

void TfrmPrice::SetTraderCells()
{
    // With no quote store set, or no group for the strip's market and code, the trader cells keep
    // their last text.
    if (FQuote == nullptr)
        return;
    const TQuoteGroupPtr group = FQuote->FindGroup(std::to_string(FMarket), FCode);
    if (!group)
        return;
    // The trader pair sits at columns 8 and 9 in the stock layout and at 6 and 7 in layouts 2 and
    // 3.
    const int c = FMarket == 1 ? 8 : 6;
    // A layout too narrow for both columns, such as an empty one, is left alone.
    if (c + 1 >= ColCount())
        return;
    // The titles follow the figures' day; a title that stays is left alone.
    const auto title = [this](int Col, const QString& Text) {
        if (Cell(0, Col) != Text) {
            grd_Price->setItem(0, Col, new QTableWidgetItem(Text));
            MarkLookStale(0, Col);
            MarkLookStale(1, Col);
        }
    };
    // Day types other than 1 and 2 keep whatever titles the columns already have.
    if (group->TraderDayType() == 2) {
        title(c, QStringLiteral("기관(전일)"));
        title(c + 1, QStringLiteral("외국인(전일)"));
    } else if (group->TraderDayType() == 1) {
        title(c, QStringLiteral("기관(당일)"));
        title(c + 1, QStringLiteral("외국인(당일)"));
    }
    SetCell(c, Num(0, group->TraderVol2()));
    SetCell(c + 1, Num(0, group->TraderVol3()));
}

void TfrmPrice::MarkLookStale(int Row, int Col)
{
    // Row-major index into a 2 x ColCount array. An index outside the array (before the first
    // refresh or after the layout grew) marks the whole strip instead.
    const std::size_t at = static_cast<std::size_t>(Row * ColCount() + Col);
    if (at < FStaleLooks.size())
        FStaleLooks[at] = 1;
    else
        FAllLooksStale = true;
}

// A cell whose text changed, and one whose colours follow another cell (the
// change against the previous close, the limit marks), is repainted here
// when its look moved. The rest of the strip stays as drawn, so a tick
// repaints a few cells, not the whole strip.
void TfrmPrice::RepaintChangedLooks()
{
    const int cols = ColCount();
    const std::size_t cells = static_cast<std::size_t>(2 * cols);
    // A new column count means every stored look is out of date, so the whole viewport is
    // repainted once and every cell is checked.
    if (FLooks.size() != cells) {
        FLooks.assign(cells, TCellLook());
        grd_Price->viewport()->update();
        FAllLooksStale = true;
    }
    // A look follows the cell's text, its title, the change cell and the
    // limit figures: only the cells one of them moved for are looked at.
    const TLookFigures figures{FHighLowType, FPrePrice, FMaxPrice, FMinPrice};
    // The limit state and prices affect many cells at once, so any change to them sends the whole
    // strip through the check.
    if (figures != FLookFigures) {
        FLookFigures = figures;
        FAllLooksStale = true;
    }
    const bool all = FAllLooksStale || FStaleLooks.size() != cells;
    FAllLooksStale = false;
    QRegion changed;
    const QRect shown = grd_Price->viewport()->rect();
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < cols; ++col) {
            const std::size_t at = static_cast<std::size_t>(row * cols + col);
            // Cells that nobody marked are skipped unless the whole strip is being checked.
            if (!all && !FStaleLooks[at])
                continue;
            TCellLook look = Look(row, col);
            TCellLook& drawn = FLooks[at];
            // A cell whose text changed but still looks the same is not repainted.
            if (look == drawn)
                continue;
            drawn = std::move(look);
            const QRect cell = grd_Price->visualRect(grd_Price->model()->index(row, col));
            // Only cells inside the viewport are added to the repaint region.
            if (cell.intersects(shown))
                changed += cell;
        }
    // Every mark is cleared here, including marks for cells already handled, so the next tick
    // starts empty.
    FStaleLooks.assign(cells, 0);
    if (!changed.isEmpty())
        grd_Price->viewport()->update(changed);
}

TfrmPrice::TCellLook TfrmPrice::Look(int Row, int Col) const
{
    // Column 1 is always bold. Titles are white on grey.
    TCellLook look;
    look.Text = Cell(Row, Col);
    look.Font = kBlack;
    look.Bold = Col == 1;
    if (Row == 0) {
        look.Fill = QColor(100, 100, 100);
        look.Font = kWhite;
        return look;
    }
    const QString t = Cell(0, Col);
    // A positive change gets a '+' in front of it; zero and negative values keep their text.
    if (Col == 2 && CellValue(look.Text) > 0)
        look.Text = "+" + look.Text;
    auto updown = [](double v, double ref) { return v > ref ? kRed : v < ref ? kBlue : kBlack; };
    // The colour rule for a value cell is chosen by its column's title, so the same rule follows a
    // column into any layout that holds that title.
    if (t == u"현재가" || t == u"대비" || t == u"대비%") {
        if (FHighLowType == 1 || FHighLowType == 2) {
            look.Fill = FHighLowType == 1 ? kRed : kBlue;
            look.Font = kWhite;
            if (Col == 1)
                look.Text = "*" + look.Text;
        } else {
            // Away from the limits, these cells are red, blue or black by the sign of the change
            // cell (row 1, column 2). This is why SetCell marks the whole strip when that cell
            // changes.
            look.Font = updown(CellValue(Cell(1, 2)), 0);
        }
    } else if (t == u"시가" || t == u"고가" || t == u"저가") {
        const double v = CellValue(look.Text);
        // Only a value equal to the limit price gets the filled look. Any other open, high or low
        // value is compared with the previous close.
        if (FHighLowType == 1 && v == FMaxPrice) {
            look.Fill = kRed;
            look.Font = kWhite;
        } else if (FHighLowType == 2 && v == FMinPrice) {
            look.Fill = kBlue;
            look.Font = kWhite;
        } else {
            look.Font = updown(v, FPrePrice);
        }
    } else if (t == u"Basis" || t == u"PER" || t == u"PBR" || t == u"ROE" || t == u"거래대금" || t == u"미결제증감" ||
               t.startsWith(u"기관") || t.startsWith(u"외국인")) {
        // Zero counts as not positive, so it is drawn blue.
        look.Font = CellValue(look.Text) > 0 ? kRed : kBlue;
    }
    return look;
}

bool TfrmPrice::DrawCell(QPainter& Painter, const QRect& Rect, int Row, int Col)
{
    // The same Look that RepaintChangedLooks compares, so a cell it skipped would have painted
    // identically.
    const TCellLook look = Look(Row, Col);
    // Inside the frame the cell's fill (the grid's colour when it has none),
    // then the frame, one pixel wide, on the cell's edge.
    const QRect inside = Rect.adjusted(1, 1, -1, -1);
    // The Base colour goes first when the cell has no fill or a translucent one. Titles are filled
    // to the edge; values stop inside the frame.
    if (!look.Fill.isValid() || look.Fill.alpha() != 255)
        Painter.fillRect(Row == 0 ? Rect : inside, grd_Price->palette().color(QPalette::Base));
    if (look.Fill.isValid())
        Painter.fillRect(Row == 0 ? Rect : inside, look.Fill);
    // Four one-pixel strips make the frame. A cell of 2 pixels or less in width or height falls
    // back to a pen rectangle.
    if (Rect.width() > 2 && Rect.height() > 2) {
        Painter.fillRect(Rect.x(), Rect.y(), Rect.width(), 1, kBlack);
        Painter.fillRect(Rect.x(), Rect.bottom(), Rect.width(), 1, kBlack);
        Painter.fillRect(Rect.x(), Rect.y() + 1, 1, Rect.height() - 2, kBlack);
        Painter.fillRect(Rect.right(), Rect.y() + 1, 1, Rect.height() - 2, kBlack);
    } else {
        Painter.setPen(QPen(kBlack, 1));
        Painter.drawRect(Rect.adjusted(0, 0, -1, -1));
    }
    // The cached text helpers are dropped when the grid's font changes, so the next paint builds
    // them again in the new font.
    if (FCellFont != grd_Price->font()) {
        FCellFont = grd_Price->font();
        FCellText[0].reset();
        FCellText[1].reset();
    }
    // One helper for plain text and one for bold, each built on first use.
    std::optional<TCellText>& text = FCellText[look.Bold ? 1 : 0];
    if (!text) {
        QFont font = FCellFont;
        font.setBold(look.Bold);
        text.emplace(font);
    }
    Painter.setPen(look.Font);
    text->Draw(Painter, Rect, look.Text);
    return true;
}
