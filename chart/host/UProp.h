#pragma once
// The left panel of the embedded form: four pages chosen by buttons at its
// bottom - the catalogue's indicators and signals as trees (a double click
// on an entry adds it to the active chart), the interest list and the code
// search list that the host fills through the exports. Choosing a group on
// those pages tells the host; choosing a row loads that code into the
// active cell; the interest page can step through its rows by itself.
#include <functional>
#include <string>

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLabel;
class QStackedWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;
class TKivChartSetup;
class TKivTreeView;
class TSetupChartItem;
class TSetupChartItems;
class TfrmMain;
struct THostLists;

using TOnSelectItem = std::function<void(QObject* Sender, int Kind, const std::string& Name, TSetupChartItem* SetupItem)>;

// Fills a tree with the entries of a catalogue list grouped by section in
// the order of first appearance; an entry already under its section is not
// added twice. Entry nodes carry their entry.
void FillSetupTree(QTreeWidget* Tree, const TSetupChartItems* List);
// The entry an entry node stands for; nullptr for a section node.
TSetupChartItem* NodeSetupItem(const QTreeWidgetItem* Node);

// The interest page.
class TfrmProp01 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmProp01(QWidget* Parent = nullptr);
    void SetfrmMain(TfrmMain* Value) { FfrmMain = Value; }
    // The lists changed: the groups and rows are brought up to date.
    void Refresh(const THostLists& Lists);
    void cb_InterestChange();
    // Loads data row Index (0 = first row under the titles).
    void LoadRow(int Index);
    void lt_InterestDblClick();
    void btn_AutoClick();
    void cb_AutoChange();
    void tm_InterestTimer();

    QComboBox* cb_Interest = nullptr;
    QComboBox* cb_Auto = nullptr;
    QPushButton* btn_Auto = nullptr;
    QTreeWidget* lt_Interest = nullptr;
    QTimer* tm_Interest = nullptr;

private:
    TfrmMain* FfrmMain = nullptr;
};

// The code-search page.
class TfrmProp02 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmProp02(QWidget* Parent = nullptr);
    void SetfrmMain(TfrmMain* Value) { FfrmMain = Value; }
    void Refresh(const THostLists& Lists);
    void cb_SearchChange();
    void lt_SearchDblClick();

    QComboBox* cb_Search = nullptr;
    QPushButton* btn_Search = nullptr;
    QLabel* lb_SearchTime = nullptr;
    QTreeWidget* lt_Search = nullptr;
    // Over the empty list of an answer that found no stock.
    QLabel* lb_SearchEmpty = nullptr;

    static constexpr const char* kSearchWaiting = "검색 중...";
    static constexpr const char* kSearchFoundNone = "조건에 맞는 종목이 없습니다";

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void PlaceSearchEmpty();

    TfrmMain* FfrmMain = nullptr;
};

class TfrmProp : public QWidget {
    Q_OBJECT
public:
    explicit TfrmProp(QWidget* Parent = nullptr);

    void SetSetup(TKivChartSetup* Value) { FSetup = Value; }
    void SetfrmMain(TfrmMain* Value);
    TOnSelectItem OnSelectItem;
    int Kind() const { return FKind; }

    // The page buttons' handler: the title shows the button's caption.
    void btn_ChartClick(QToolButton* Button);
    void Change(int iKind);
    void ChangeChart();
    void ChangeSignal();
    void tv_SetupDblClick();
    // The host changed the interest (2) or search (3) lists.
    void ListsChanged(int Type);

    QLabel* lb_Title = nullptr;
    QStackedWidget* pan_Prop = nullptr;
    TKivTreeView* tv_Setup = nullptr;
    QToolButton* btn_Chart = nullptr;
    QToolButton* btn_Signal = nullptr;
    QToolButton* btn_Interest = nullptr;
    QToolButton* btn_Search = nullptr;
    TfrmProp01* frmInterest = nullptr;
    TfrmProp02* frmCodeSearch = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    int FKind = -1;
    bool FShown = false;
    TKivChartSetup* FSetup = nullptr;
    TfrmMain* FfrmMain = nullptr;
};
