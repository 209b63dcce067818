/*
 * Builds three tabs, for stocks, sectors and futures, and fills their lists once from the
 * constructor. The stock rows come from the data module's scan text, the sector rows from the two
 * fixed sector tables, and the futures buttons from the futures master file. Every choice ends in
 * Choose, which writes FMarket, FCode and FCodeName and accepts: market 1 for a stock, 2 for a
 * sector, 4 for a futures contract. The caller then reads those fields.
 */
#include "UCodeSearch.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "D9140.h"
#include "UKivCodeEdit.h"
#include "UKivMaster.h"

namespace {

// A category tree whose root holds the given children, fully expanded at a fixed width.
QTreeWidget* MakeTree(QWidget* parent, const QString& root, const QStringList& children)
{
    auto* tree = new QTreeWidget(parent);
    tree->setHeaderHidden(true);
    auto* top = new QTreeWidgetItem(tree, {root});
    for (const QString& child : children)
        new QTreeWidgetItem(top, {child});
    tree->expandAll();
    tree->setFixedWidth(110);
    return tree;
}

// A flat two-column list: with no root decoration, its rows show no expand markers.
QTreeWidget* MakeList(QWidget* parent, const QStringList& titles)
{
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setColumnCount(2);
    list->setHeaderLabels(titles);
    return list;
}

} // namespace

TfrmCodeSearch::TfrmCodeSearch(Tdm9140* dm, int market, QWidget* parent)
    : QDialog(parent), Fdm9140(dm), FMarket(market)
{
    setWindowTitle(QStringLiteral("종목검색"));
    auto* layout = new QVBoxLayout(this);
    pg_Search = new QTabWidget(this);
    layout->addWidget(pg_Search);

    auto* stockPage = new QWidget;
    auto* stockLayout = new QHBoxLayout(stockPage);
    tv_Stock = MakeTree(stockPage, QStringLiteral("주식종목"),
                        {QStringLiteral("전종목"), QStringLiteral("거래소종목"), QStringLiteral("코스닥종목")});
    auto* stockRight = new QVBoxLayout;
    edt_Stock = new QLineEdit(stockPage);
    lt_Stock = MakeList(stockPage, {QStringLiteral("종목명"), QStringLiteral("종목코드")});
    stockRight->addWidget(edt_Stock);
    stockRight->addWidget(lt_Stock);
    stockLayout->addWidget(tv_Stock);
    stockLayout->addLayout(stockRight);
    pg_Search->addTab(stockPage, QStringLiteral("주식"));

    auto* sectorPage = new QWidget;
    auto* sectorLayout = new QHBoxLayout(sectorPage);
    tv_Upjong = MakeTree(sectorPage, QStringLiteral("업종종목"),
                         {QStringLiteral("전업종"), QStringLiteral("거래소업종"), QStringLiteral("코스닥업종")});
    lt_Upjong = MakeList(sectorPage, {QStringLiteral("종목코드"), QStringLiteral("종목명")});
    sectorLayout->addWidget(tv_Upjong);
    sectorLayout->addWidget(lt_Upjong);
    pg_Search->addTab(sectorPage, QStringLiteral("업종"));

    auto* futuresPage = new QWidget;
    auto* futuresLayout = new QVBoxLayout(futuresPage);
    futuresLayout->addWidget(new QLabel(QStringLiteral("KOSPI200 선물"), futuresPage));
    // Fourteen buttons, tags 0 to 13, of which only 0 to 6 are shown. The tag is the index into
    // FFutCode, so button 0 keeps its fixed caption and chooses the master's first code.
    for (int tag = 0; tag <= 13; ++tag) {
        auto* button = new QPushButton(tag == 0 ? QStringLiteral("연결선물") : QString(), futuresPage);
        button->setVisible(tag <= 6);
        connect(button, &QPushButton::clicked, this, [this, tag] { FuturesButton(tag); });
        futuresLayout->addWidget(button);
        btn_fut.push_back(button);
    }
    futuresLayout->addStretch(1);
    pg_Search->addTab(futuresPage, QStringLiteral("선물"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* btn_Close = new QPushButton(QStringLiteral("닫기"), this);
    auto* btn_Cancel = new QPushButton(QStringLiteral("취소"), this);
    buttons->addWidget(btn_Close);
    buttons->addWidget(btn_Cancel);
    layout->addLayout(buttons);
    // Close rejects, so the caller sees no Accepted result and leaves the chart alone.
    connect(btn_Close, &QPushButton::released, this, &QDialog::reject);
    // "취소" answers OK without a code, which the caller's check ignores.
    connect(btn_Cancel, &QPushButton::clicked, this, [this] {
        FCode.clear();
        accept();
    });
    connect(edt_Stock, &QLineEdit::textChanged, this, [this](const QString& t) { StockTyped(t); });
    connect(edt_Stock, &QLineEdit::returnPressed, this, [this] { StockChosen(); });
    connect(lt_Stock, &QTreeWidget::itemDoubleClicked, this, [this] { StockChosen(); });
    connect(lt_Upjong, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { SectorChosen(lt_Upjong->indexOfTopLevelItem(item)); });
    // Enter belongs to the stock edit and the lists, not to a default button.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    // The lists are filled here, at construction, before the dialog is shown.
    FormShow();
    resize(420, 360);
}

void TfrmCodeSearch::FormShow()
{
    QList<QTreeWidgetItem*> stocks;
    // Lines are separated by '\r' and split at the first '='. The left part fills column 0 and the
    // rest fills column 1, so "A=B=C" gives "A" and "B=C". A line with no '=' is skipped.
    for (const QString& line : QString::fromStdString(Fdm9140->StockScanData()).split(QLatin1Char('\r'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0)
            stocks << new QTreeWidgetItem(QStringList{line.left(eq), line.mid(eq + 1)});
    }
    lt_Stock->addTopLevelItems(stocks);
    QList<QTreeWidgetItem*> sectors;
    // KOSPI rows come before KOSDAQ rows, so a row's index in lt_Upjong counts across both tables.
    for (const auto* list : {&KospiSectorCodes, &KosdaqSectorCodes})
        for (const TSectorCode& s : *list)
            sectors << new QTreeWidgetItem(QStringList{QString::fromUtf8(s.Code), QString::fromUtf8(s.Name)});
    lt_Upjong->addTopLevelItems(sectors);

    // The futures master afresh: every code in file order, the second to
    // the eighth line name the buttons.
    const auto lines = kivmaster::ReadMasterFile(
        kivmaster::MasterFolder(Fdm9140->ProgramFolder()) / kivmaster::FuturesFile, kivmaster::FuturesCodeWidth);
    FFutCode.clear();
    for (const auto& line : lines)
        FFutCode.push_back(line.Code);
    // Only the lines that exist name buttons: a master of three lines renames buttons 1 and 2, and
    // the others keep their empty captions.
    for (std::size_t i = 1; i <= 7 && i < lines.size(); ++i) {
        btn_fut[i]->setText(QString::fromStdString(lines[i].Name));
        btn_fut[i]->setToolTip(QString::fromStdString(lines[i].Code));
    }
    // Any other market leaves the tab that was added first current.
    switch (FMarket) {
    case 1: pg_Search->setCurrentIndex(0); break;
    case 2:
    case 3: pg_Search->setCurrentIndex(1); break;
    case 4: pg_Search->setCurrentIndex(2); break;
    default: break;
    }
}

void TfrmCodeSearch::StockTyped(const QString& text)
{
    // Picks the first row whose "name=code" text does not sort before the typed text under the
    // Korean collator. When every row sorts before it, the current item stays as it was.
    const QCollator& collator = KoreanCollator();
    for (int row = 0; row < lt_Stock->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = lt_Stock->topLevelItem(row);
        if (collator.compare(item->text(0) + QLatin1Char('=') + item->text(1), text) >= 0) {
            lt_Stock->setCurrentItem(lt_Stock->topLevelItem(row));
            return;
        }
    }
}

void TfrmCodeSearch::Choose(int market, const std::string& code, const std::string& name)
{
    // FMarket is overwritten, so after acceptance it holds the chosen entry's market, not the one
    // passed in.
    FMarket = market;
    FCode = code;
    FCodeName = name;
    accept();
}

void TfrmCodeSearch::StockChosen()
{
    if (const QTreeWidgetItem* item = lt_Stock->currentItem())
        Choose(1, item->text(1).toStdString(), item->text(0).toStdString());
}

void TfrmCodeSearch::SectorChosen(int row)
{
    if (const QTreeWidgetItem* item = lt_Upjong->topLevelItem(row))
        Choose(2, item->text(0).toStdString(), item->text(1).toStdString());
}

void TfrmCodeSearch::FuturesButton(int tag)
{
    // A button beyond the lines of the futures master chooses nothing.
    if (tag >= 0 && static_cast<std::size_t>(tag) < FFutCode.size())
        Choose(4, FFutCode[static_cast<std::size_t>(tag)], "");
}
