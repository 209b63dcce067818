/*
 * A left panel with a title, a stack of three pages and four exclusive page buttons whose Tag
 * values pick the page through Change. Page 1 fills the shared tree with chart setups and page 2
 * with signal setups; double-clicking a leaf reports through OnSelectItem. The interest page and
 * the search page draw their rows and groups from the form's THostLists when ListsChanged passes
 * them in. They send picks to the host with the form's parent handle and load a chosen row into a
 * chart cell through the chart manager. They do nothing until SetfrmMain has given them the form.
 */
#include "UProp.h"

#include <algorithm>

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QToolButton>
#include <QVBoxLayout>

#include "HostCommon.h"
#include "HostWidgets.h"
#include "UChartFormMgr.h"
#include "UChartLib.h"
#include "UKivChartSetup.h"
#include "UMain.h"

namespace {

// Icons are drawn at run time: a box shape for section nodes and a line for setup leaves. Each has
// a brighter colour when selected.
QIcon TreePicture(bool Section, bool Selected)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (Section) {
        const QColor c = Selected ? QColor(230, 170, 40) : QColor(200, 150, 50);
        p.setBrush(c);
        p.setPen(c.darker(130));
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 2.5, 6, 3));
    } else {
        p.setPen(QPen(Selected ? QColor(200, 30, 30) : QColor(40, 90, 170), 1.6));
        p.drawPolyline(QPolygonF({QPointF(1, 12), QPointF(5, 7), QPointF(9, 10), QPointF(15, 3)}));
    }
    return QIcon(pm);
}

// A leaf stores a pointer to its setup entry and its strategy name in these roles. Section nodes
// store neither, which is how NodeSetupItem tells the two apart.
constexpr int kSetupRole = Qt::UserRole + 1;
constexpr int kStrategyRole = Qt::UserRole + 2;

QTreeWidget* MakeList(QWidget* Parent, const char* Name, int CodeWidth, int NameWidth)
{
    auto* list = new QTreeWidget(Parent);
    list->setObjectName(Name);
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("종목코드"), QStringLiteral("종목명")});
    list->setColumnWidth(0, CodeWidth);
    list->setColumnWidth(1, NameWidth);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setUniformRowHeights(true);
    return list;
}

// Appends the rows of Rows that the list does not hold yet ("code=name"
// entries shown in two columns); an emptied source empties the list.
void SyncRows(QTreeWidget* List, const std::vector<std::string>& Rows)
{
    // This assumes the existing rows never change in place. With 3 rows shown and 5 given, rows 3
    // and 4 are appended; with 2 given, the list is rebuilt from scratch.
    if (static_cast<int>(Rows.size()) < List->topLevelItemCount())
        List->clear();
    for (std::size_t r = static_cast<std::size_t>(List->topLevelItemCount()); r < Rows.size(); ++r) {
        const QString entry = QString::fromStdString(Rows[r]);
        const int eq = entry.indexOf('=');
        auto* item = new QTreeWidgetItem(List);
        item->setText(0, eq < 0 ? entry : entry.left(eq));
        item->setText(1, eq < 0 ? QString() : entry.mid(eq + 1));
        // The whole entry is kept on the row, so a later load splits it again with SplitEntry.
        item->setData(0, Qt::UserRole, entry);
    }
}

void SyncGroups(QComboBox* Box, const std::vector<std::string>& Groups)
{
    // Keeps the rebuild from firing the box's change signals.
    const QSignalBlocker block(Box);
    if (static_cast<int>(Groups.size()) < Box->count())
        Box->clear();
    // New groups leave the selection as it was (none at first).
    const int selected = Box->currentIndex();
    for (std::size_t i = static_cast<std::size_t>(Box->count()); i < Groups.size(); ++i)
        Box->addItem(QString::fromStdString(Groups[i]));
    // Adding the first item to an empty box would select it; restoring the saved index undoes
    // that, so after a clear the box stays unselected.
    Box->setCurrentIndex(selected);
}

// Splits an entry at its first "=": only when "=" stands at the second
// character or later.
bool SplitEntry(const QString& Entry, std::string& Code, std::string& Name)
{
    const int eq = Entry.indexOf('=');
    // Rejects both a missing '=' and a leading one; "A=B" gives code "A" and name "B".
    if (eq < 1)
        return false;
    Code = Entry.left(eq).toStdString();
    Name = Entry.mid(eq + 1).toStdString();
    return true;
}

}  // namespace

void FillSetupTree(QTreeWidget* Tree, const TSetupChartItems* List)
{
    // A null list leaves the tree empty.
    Tree->clear();
    if (List == nullptr)
        return;
    for (TSetupChartItem* e : *List) {
        if (e == nullptr)
            continue;
        const QString section = QString::fromStdString(e->Section);
        QTreeWidgetItem* node = nullptr;
        // The first node of the whole tree, at any level, with that text.
        for (QTreeWidgetItemIterator it(Tree); *it && node == nullptr; ++it)
            if ((*it)->text(0) == section && NodeSetupItem(*it) == nullptr)
                node = *it;
        if (node == nullptr) {
            node = new QTreeWidgetItem(Tree, {section});
            node->setIcon(0, TreePicture(true, false));
        }
        bool present = false;
        for (int i = 0; i < node->childCount() && !present; ++i)
            present = node->child(i)->data(0, kStrategyRole).toString().toStdString() == e->Strategy;
        // The same strategy twice under one section is listed once; the first entry's pointer
        // stays on the leaf.
        if (present)
            continue;
        auto* leaf = new QTreeWidgetItem(node, {QString::fromStdString(e->Strategy)});
        leaf->setData(0, kStrategyRole, QString::fromStdString(e->Strategy));
        leaf->setData(0, kSetupRole, QVariant::fromValue(static_cast<void*>(e)));
        leaf->setIcon(0, TreePicture(false, false));
    }
}

TSetupChartItem* NodeSetupItem(const QTreeWidgetItem* Node)
{
    // A null node, or a section with no stored pointer, gives nullptr.
    return Node ? static_cast<TSetupChartItem*>(Node->data(0, kSetupRole).value<void*>()) : nullptr;
}

// ---- interest page ---------------------------------------------------------------------

TfrmProp01::TfrmProp01(QWidget* Parent) : QWidget(Parent)
{
    setObjectName("frmProp01");
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(1, 1, 1, 1);
    box->setSpacing(2);
    cb_Interest = new QComboBox(this);
    cb_Interest->setObjectName("cb_Interest");
    cb_Interest->setMaxVisibleItems(11);
    box->addWidget(cb_Interest);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(new QLabel(QStringLiteral("종목순환"), this));
    cb_Auto = new QComboBox(this);
    cb_Auto->setObjectName("cb_Auto");
    cb_Auto->addItems({"10", "15", "20", "30", "60", "90", "120"});
    row->addWidget(cb_Auto);
    row->addWidget(new QLabel(QStringLiteral("초"), this));
    btn_Auto = new QPushButton(QStringLiteral("시작"), this);
    btn_Auto->setObjectName("btn_Auto");
    btn_Auto->setCheckable(true);
    btn_Auto->setStyleSheet(QStringLiteral("color: red;"));
    btn_Auto->setFixedWidth(40);
    row->addWidget(btn_Auto);
    box->addLayout(row);
    lt_Interest = MakeList(this, "lt_Interest", 70, 85);
    box->addWidget(lt_Interest, 1);
    // The first interval, 5000 ms, equals the first cycle choice (10) times 500.
    tm_Interest = new QTimer(this);
    tm_Interest->setObjectName("tm_Interest");
    // Fires only on the user's pick, not when SyncGroups changes the index.
    connect(cb_Interest, &QComboBox::activated, this, [this] { cb_InterestChange(); });
    connect(cb_Auto, &QComboBox::currentIndexChanged, this, [this] { cb_AutoChange(); });
    connect(btn_Auto, &QPushButton::clicked, this, [this] { btn_AutoClick(); });
    connect(lt_Interest, &QTreeWidget::itemDoubleClicked, this, [this] { lt_InterestDblClick(); });
    connect(tm_Interest, &QTimer::timeout, this, [this] { tm_InterestTimer(); });
    tm_Interest->setInterval(5000);
}

void TfrmProp01::Refresh(const THostLists& Lists)
{
    SyncGroups(cb_Interest, Lists.InterestGroups);
    SyncRows(lt_Interest, Lists.InterestRows);
}

void TfrmProp01::cb_InterestChange()
{
    const int index = cb_Interest->currentIndex();
    if (index < 0 || FfrmMain == nullptr)
        return;
    // The notice text is the group's name, a point, its index and a point with a space, such as
    // "Group.2. ".
    zelhost::SendNotice(FfrmMain->ParentHandle(), zelhost::CHN_INTEREST_SELECT,
                        cb_Interest->currentText().toStdString() + "." + std::to_string(index) + ". ");
}

void TfrmProp01::LoadRow(int Index)
{
    if (FfrmMain == nullptr || Index < 0 || Index >= lt_Interest->topLevelItemCount())
        return;
    std::string code, name;
    if (!SplitEntry(lt_Interest->topLevelItem(Index)->data(0, Qt::UserRole).toString(), code, name))
        return;
    const THostLists& lists = FfrmMain->Lists();
    const std::size_t i = static_cast<std::size_t>(Index);
    // The market and decimal lists line up with the rows by position. A missing entry gives an
    // empty market and 0 digits.
    const std::string market = i < lists.MarketList.size() ? lists.MarketList[i] : std::string();
    const int digits = i < lists.FloatList.size() ? lists.FloatList[i] : 0;
    FfrmMain->ChartMgr().ChangeCode(1, digits, market, code, name, "", "");
}

void TfrmProp01::lt_InterestDblClick()
{
    LoadRow(lt_Interest->currentIndex().isValid() ? lt_Interest->currentIndex().row() : -1);
}

void TfrmProp01::btn_AutoClick()
{
    bool ok = false;
    int value = cb_Auto->currentText().toInt(&ok);
    if (!ok)
        value = 1;
    // The cycle value times 500 ms: "30" gives 15000. Text that is no number gives 500.
    tm_Interest->setInterval(value * 500);
    if (btn_Auto->isChecked()) {
        btn_Auto->setText(QStringLiteral("정지"));
        btn_Auto->setStyleSheet(QStringLiteral("color: blue;"));
        tm_Interest->start();
    } else {
        btn_Auto->setText(QStringLiteral("시작"));
        btn_Auto->setStyleSheet(QStringLiteral("color: red;"));
        tm_Interest->stop();
    }
}

void TfrmProp01::cb_AutoChange()
{
    bool ok = false;
    int value = cb_Auto->currentText().toInt(&ok);
    if (!ok)
        value = 10;
    // Text that is no number counts as 10. Only values of 10 or more set the interval, and every
    // listed choice is at least 10.
    if (value > 9)
        tm_Interest->setInterval(value * 500);
}

void TfrmProp01::tm_InterestTimer()
{
    const int count = lt_Interest->topLevelItemCount();
    if (count == 0)
        return;
    const int current = lt_Interest->currentIndex().isValid() ? lt_Interest->currentIndex().row() : -1;
    // Steps to the next row and wraps to row 0 after the last one. With no current row it starts
    // at row 0.
    const int next = current + 1 < count ? current + 1 : 0;
    lt_Interest->setCurrentItem(lt_Interest->topLevelItem(next));
    LoadRow(next);
}

// ---- search page -------------------------------------------------------------------------

TfrmProp02::TfrmProp02(QWidget* Parent) : QWidget(Parent)
{
    setObjectName("frmProp02");
    setWindowTitle(QStringLiteral("종목검색"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(1, 1, 1, 1);
    box->setSpacing(2);
    auto* row = new QHBoxLayout;
    cb_Search = new QComboBox(this);
    cb_Search->setObjectName("cb_Search");
    cb_Search->setMaxVisibleItems(11);
    row->addWidget(cb_Search, 1);
    btn_Search = new QPushButton(QStringLiteral("검색"), this);
    btn_Search->setObjectName("btn_Search");
    btn_Search->setFixedWidth(40);
    row->addWidget(btn_Search);
    box->addLayout(row);
    auto* time = new QHBoxLayout;
    time->addWidget(new QLabel(QStringLiteral("검색시간"), this));
    lb_SearchTime = new QLabel(this);
    lb_SearchTime->setObjectName("lb_SearchTime");
    time->addWidget(lb_SearchTime, 1);
    box->addLayout(time);
    lt_Search = MakeList(this, "lt_Search", 60, 95);
    lt_Search->viewport()->installEventFilter(this);
    box->addWidget(lt_Search, 1);
    // A child of the viewport that lets mouse events through, so clicks still reach the list
    // beneath it.
    lb_SearchEmpty = new QLabel(QString::fromUtf8(kSearchFoundNone), lt_Search->viewport());
    lb_SearchEmpty->setObjectName("lb_SearchEmpty");
    lb_SearchEmpty->setAlignment(Qt::AlignCenter);
    lb_SearchEmpty->setWordWrap(true);
    lb_SearchEmpty->setAttribute(Qt::WA_TransparentForMouseEvents);
    lb_SearchEmpty->hide();
    connect(cb_Search, &QComboBox::activated, this, [this] { cb_SearchChange(); });
    connect(btn_Search, &QPushButton::clicked, this, [this] { cb_SearchChange(); });
    connect(lt_Search, &QTreeWidget::itemDoubleClicked, this, [this] { lt_SearchDblClick(); });
}

void TfrmProp02::Refresh(const THostLists& Lists)
{
    SyncGroups(cb_Search, Lists.SearchGroups);
    // Groups and rows use the same append-only sync as the interest page.
    SyncRows(lt_Search, Lists.SearchRows);
    // A search sent and not answered yet shows so in place of a time; the
    // rows of the search before stay until the answer replaces them.
    lb_SearchTime->setText(Lists.SearchWaiting ? QString::fromUtf8(kSearchWaiting)
                                               : QString::fromStdString(Lists.SearchTime));
    lb_SearchEmpty->setVisible(Lists.SearchFoundNone());
    PlaceSearchEmpty();
}

void TfrmProp02::PlaceSearchEmpty()
{
    // Across the top of the list's empty body.
    const int width = std::max(0, lt_Search->viewport()->width() - 8);
    // The label keeps 4 pixels free on each side and sits 8 from the top. Its height follows the
    // wrapped text at that width.
    lb_SearchEmpty->setGeometry(4, 8, width, lb_SearchEmpty->heightForWidth(width));
}

void TfrmProp02::cb_SearchChange()
{
    if (cb_Search->currentIndex() < 0 || FfrmMain == nullptr)
        return;
    // The form's lists hear of the search before the notice is sent to the host.
    FfrmMain->Lists().SearchSent();
    zelhost::SendNotice(FfrmMain->ParentHandle(), zelhost::CHN_SEARCH_SELECT, cb_Search->currentText().toStdString());
}

void TfrmProp02::lt_SearchDblClick()
{
    const int index = lt_Search->currentIndex().isValid() ? lt_Search->currentIndex().row() : -1;
    if (FfrmMain == nullptr || index < 0 || index >= lt_Search->topLevelItemCount())
        return;
    std::string code, name;
    if (!SplitEntry(lt_Search->topLevelItem(index)->data(0, Qt::UserRole).toString(), code, name))
        return;
    if (QString::fromStdString(code).trimmed().isEmpty())
        return;
    // Unlike interest rows, search rows always load with market "1" and 0 digits. A code that is
    // blank after trimming is not loaded.
    FfrmMain->ChartMgr().ChangeCode(1, 0, "1", code, name, "", "");
}

bool TfrmProp02::eventFilter(QObject* Watched, QEvent* Event)
{
    // A single click loads a search row: every button release over the list.
    const bool result = QWidget::eventFilter(Watched, Event);
    if (Watched == lt_Search->viewport() && Event->type() == QEvent::MouseButtonRelease)
        QTimer::singleShot(0, this, [this] { lt_SearchDblClick(); });
    if (Watched == lt_Search->viewport() && Event->type() == QEvent::Resize)
        PlaceSearchEmpty();
    return result;
}

// ---- the panel ---------------------------------------------------------------------------------

TfrmProp::TfrmProp(QWidget* Parent) : QWidget(Parent)
{
    setObjectName("frmProp");
    setAutoFillBackground(true);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    lb_Title = new QLabel(QStringLiteral("기술적 지표"), this);
    lb_Title->setObjectName("lb_Title");
    lb_Title->setFixedHeight(24);
    lb_Title->setAlignment(Qt::AlignCenter);
    lb_Title->setAutoFillBackground(true);
    QPalette tp = lb_Title->palette();
    tp.setColor(QPalette::Window, QColor(59, 62, 77));
    tp.setColor(QPalette::WindowText, Qt::white);
    lb_Title->setPalette(tp);
    QFont tf = lb_Title->font();
    tf.setBold(true);
    lb_Title->setFont(tf);
    box->addWidget(lb_Title);
    // The page order is tree, interest page, search page; Change switches pages by widget, not by
    // position.
    pan_Prop = new QStackedWidget(this);
    pan_Prop->setObjectName("pan_Prop");
    tv_Setup = new TKivTreeView(pan_Prop);
    tv_Setup->setObjectName("tv_Setup");
    tv_Setup->setHeaderHidden(true);
    tv_Setup->setIndentation(12);
    frmInterest = new TfrmProp01(pan_Prop);
    frmCodeSearch = new TfrmProp02(pan_Prop);
    pan_Prop->addWidget(tv_Setup);
    pan_Prop->addWidget(frmInterest);
    pan_Prop->addWidget(frmCodeSearch);
    box->addWidget(pan_Prop, 1);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    auto page = [&](const QString& caption, const char* name, int tag) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(caption);
        b->setCheckable(true);
        b->setFixedHeight(20);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Tags: 1 chart setups, 2 signal setups, 4 interest, 3 search. Change reads the Tag to
        // pick the page.
        b->setProperty("Tag", tag);
        group->addButton(b);
        box->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, b] { btn_ChartClick(b); });
        return b;
    };
    btn_Chart = page(QStringLiteral("기술적지표"), "btn_Chart", 1);
    btn_Signal = page(QStringLiteral("시스템신호"), "btn_Signal", 2);
    btn_Interest = page(QStringLiteral("관심  종목"), "btn_Interest", 4);
    btn_Search = page(QStringLiteral("종목  검색"), "btn_Search", 3);
    btn_Chart->setChecked(true);
    connect(tv_Setup, &QTreeWidget::itemDoubleClicked, this, [this] { tv_SetupDblClick(); });
    connect(tv_Setup, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem* now, QTreeWidgetItem* before) {
        // Swaps icons to show the current node. A node counts as a section when it carries no
        // setup entry.
        if (before)
            before->setIcon(0, TreePicture(NodeSetupItem(before) == nullptr, false));
        if (now)
            now->setIcon(0, TreePicture(NodeSetupItem(now) == nullptr, true));
    });
}

void TfrmProp::SetfrmMain(TfrmMain* Value)
{
    FfrmMain = Value;
    // Both pages need the form before their lists, notices or loads can act.
    frmInterest->SetfrmMain(Value);
    frmCodeSearch->SetfrmMain(Value);
}

void TfrmProp::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // Only the first show sets which buttons are visible and opens the chart page.
    if (FShown)
        return;
    FShown = true;
    // The interest and search buttons show only when the library's option flags at 2 and 3 are
    // non-zero.
    btn_Interest->setVisible(ChartLib().PropOpt[2] != 0);
    btn_Search->setVisible(ChartLib().PropOpt[3] != 0);
    btn_Chart->setChecked(true);
    btn_ChartClick(btn_Chart);
}

void TfrmProp::btn_ChartClick(QToolButton* Button)
{
    lb_Title->setText(Button->text());
    Change(Button->property("Tag").toInt());
}

void TfrmProp::Change(int iKind)
{
    // Asking for the page already open does nothing, so the tree is not rebuilt twice.
    if (iKind == FKind)
        return;
    switch (iKind) {
    case 4:
        pan_Prop->setCurrentWidget(frmInterest);
        // Opening the interest page with groups but none chosen picks the first group and sends
        // its notice.
        if (frmInterest->cb_Interest->count() > 0 && frmInterest->cb_Interest->currentIndex() < 0) {
            frmInterest->cb_Interest->setCurrentIndex(0);
            frmInterest->cb_InterestChange();
        }
        break;
    case 3:
        pan_Prop->setCurrentWidget(frmCodeSearch);
        break;
    default:
        pan_Prop->setCurrentWidget(tv_Setup);
        break;
    }
    FKind = iKind;
    // Only kinds 1 and 2 fill the tree; the other kinds empty it while it is hidden.
    if (iKind == 1)
        ChangeChart();
    else if (iKind == 2)
        ChangeSignal();
    else
        tv_Setup->clear();
}

void TfrmProp::ChangeChart()
{
    // Without a setup store the tree stays empty.
    FillSetupTree(tv_Setup, FSetup ? &FSetup->ChartSetup() : nullptr);
}

void TfrmProp::ChangeSignal()
{
    FillSetupTree(tv_Setup, FSetup ? &FSetup->SignalSetup() : nullptr);
}

void TfrmProp::tv_SetupDblClick()
{
    QTreeWidgetItem* node = tv_Setup->currentItem();
    // Only childless nodes are reported, and only when OnSelectItem is set.
    if (node == nullptr || !OnSelectItem || node->childCount() > 0)
        return;
    TSetupChartItem* entry = NodeSetupItem(node);
    // A childless section with no setup entry reports kind 3 and its own text; signal entries
    // report 2 and all others 1.
    const int kind = entry == nullptr ? 3 : entry->ChartType == ctSignal ? 2 : 1;
    const std::string name = entry ? entry->Strategy : node->text(0).toStdString();
    OnSelectItem(this, kind, name, entry);
}

void TfrmProp::ListsChanged(int Type)
{
    if (FfrmMain == nullptr)
        return;
    // Type 2 refreshes the interest page and type 3 the search page. Other types are ignored.
    if (Type == 2)
        frmInterest->Refresh(FfrmMain->Lists());
    else if (Type == 3)
        frmCodeSearch->Refresh(FfrmMain->Lists());
}
