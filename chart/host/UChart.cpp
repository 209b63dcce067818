/*
 * Builds one grid cell's form: a widget with a black background that stacks a 16-pixel title
 * strip, the chart and a 20-pixel button bar. The controls are wired so that the chart's own chart
 * bar, not this form, moves and zooms the view. Mouse presses on the title, its labels or the
 * chart reach eventFilter, which activates the cell through its TChartFormItem; a double click on
 * the title toggles maximising. Strategy events from the chart go to the main form only for the
 * active cell. The layout entries of the right-click menu built in BuildMenus reach the manager
 * through FItem and do nothing while no item is attached.
 */
#include "UChart.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "HostCommon.h"
#include "HostWidgets.h"
#include "UChartFormMgr.h"
#include "UChartLib.h"
#include "UKivChart.h"
#include "UKivChartUtil.h"
#include "UMain.h"

namespace {

QColor Rgb(int v)
{
    // Reads v as 0xRRGGBB, with red in the top byte: 0xFF8000 gives (255, 128, 0).
    return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

QToolButton* BarButton(QWidget* parent, const QString& text, int tag)
{
    // A flat 20-by-20 bar button that keeps its number in the dynamic property "Tag" and never
    // takes keyboard focus, so a click leaves focus where it was.
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setAutoRaise(true);
    b->setFixedSize(20, 20);
    b->setProperty("Tag", tag);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The two pictures of the invert button: normal and upside down.
QIcon UpDownGlyph(bool Inverted)
{
    // A red upward triangle when normal and a blue downward one when inverted, drawn on a
    // transparent 16-pixel square.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Inverted ? QColor(0, 0, 255) : QColor(255, 0, 0));
    p.setPen(Qt::NoPen);
    const QPolygon up({QPoint(8, 2), QPoint(14, 13), QPoint(2, 13)});
    const QPolygon down({QPoint(8, 14), QPoint(14, 3), QPoint(2, 3)});
    p.drawPolygon(Inverted ? down : up);
    return QIcon(pm);
}

}  // namespace

TfrmChart::TfrmChart(QWidget* Parent) : QWidget(Parent)
{
    // Closing the form only hides it; the owning item closes it and then deletes it itself.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    // The grid decides the cell's size, however small.
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    outer->setSpacing(0);
    // The black window colour fills the one-pixel margin around the title, the chart and the bar.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    pan_title = new QFrame(this);
    pan_title->setObjectName("pan_title");
    pan_title->setFixedHeight(16);
    pan_title->setAutoFillBackground(true);
    lb_CodeName = new QLabel(pan_title);
    lb_CodeName->setObjectName("lb_CodeName");
    lb_CodeName->setGeometry(0, 1, 169, 14);
    lb_Chart = new QLabel(pan_title);
    lb_Chart->setObjectName("lb_Chart");
    lb_Chart->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lb_Chart->resize(90, 14);
    QFont bold = lb_CodeName->font();
    bold.setBold(true);
    lb_CodeName->setFont(bold);
    // Both labels show white on the title colour and pass their presses to eventFilter, so a click
    // on the text activates the cell just as a click on the strip does.
    for (QLabel* l : {lb_CodeName, lb_Chart}) {
        QPalette lp = l->palette();
        lp.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(lp);
        l->installEventFilter(this);
    }
    pan_title->installEventFilter(this);
    btn_Min = new QToolButton(pan_title);
    btn_Min->setObjectName("btn_Min");
    btn_Min->setText(QStringLiteral("❐"));
    btn_Min->setFixedSize(14, 14);
    btn_Max = new QToolButton(pan_title);
    btn_Max->setObjectName("btn_Max");
    btn_Max->setText(QStringLiteral("□"));
    btn_Max->setFixedSize(14, 14);
    // Both buttons toggle maximising. btn_MaxClick shows whichever of the two matches the new
    // state, and PlaceTitleButtons puts both on the same spot.
    connect(btn_Min, &QToolButton::clicked, this, [this] { btn_MaxClick(); });
    connect(btn_Max, &QToolButton::clicked, this, [this] { btn_MaxClick(); });
    // Every cell starts with the inactive title colour; TChartFormItem::SetActive switches it.
    SetTitleColor(TChartFormMgr::kInactiveTitle);
    outer->addWidget(pan_title);

    FChart = new TKivChart(this);
    FChart->setObjectName("Chart");
    outer->addWidget(FChart, 1);
    FChart->installEventFilter(this);
    // The view-count callback drops the total; ChartChangeView reports only the shown count.
    FChart->OnChangeView = [this](void*, int TotalCount, int ViewCount) { ChartChangeView(TotalCount, ViewCount); };
    // Cursor moves are taken and dropped.
    FChart->OnChangeCursor = [](void*, int, int, int, double, double) {};
    // Strategy events reach the main form only from the active cell: action 1 for an add, 2 for a
    // delete and 3 for a mode change.
    FChart->OnAddStrategy = [this](void*, TChartType Type, const std::string& Strategy, int Mode) {
        if (FItem && FItem->Active() && FfrmMain)
            FfrmMain->ChangeStrategy(Type, 1, Mode, Strategy);
    };
    FChart->OnDelStrategy = [this](void*, TChartType Type, const std::string& Strategy, int Mode) {
        if (FItem && FItem->Active() && FfrmMain)
            FfrmMain->ChangeStrategy(Type, 2, Mode, Strategy);
    };
    FChart->OnModeStrategy = [this](void*, TChartType Type, const std::string& Strategy, int Mode) {
        if (FItem && FItem->Active() && FfrmMain)
            FfrmMain->ChangeStrategy(Type, 3, Mode, Strategy);
    };
    FChart->OnRefuseStrategy = [](void*, const std::string& Refusal) { ShowChartRefusal(Refusal); };
    // The chart starts marked changed; the owning item's constructor clears the mark once the
    // chart has its quote source and setup.
    FChart->Prop().Changed = true;
    FChart->Prop().SetRightMargin(20);

    pan_Bottom = new QFrame(this);
    pan_Bottom->setObjectName("pan_Bottom");
    pan_Bottom->setFixedHeight(20);
    pan_Bottom->setAutoFillBackground(true);
    QPalette bottom = pan_Bottom->palette();
    bottom.setColor(QPalette::Window, QColor(236, 236, 236));
    bottom.setColor(QPalette::Button, QColor(236, 236, 236));
    bottom.setColor(QPalette::ButtonText, Qt::black);
    bottom.setColor(QPalette::WindowText, Qt::black);
    pan_Bottom->setPalette(bottom);
    auto* bar = new QHBoxLayout(pan_Bottom);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    Scrol = new QScrollBar(Qt::Horizontal, pan_Bottom);
    Scrol->setFocusPolicy(Qt::NoFocus);
    Scrol->setMinimumWidth(0);
    bar->addWidget(Scrol, 1);
    // Tags: 1 left, 2 stop, 3 right, 4 invert, 5 zoom in, 6 zoom out, 7 widest. Only the two
    // scroll buttons are checkable, so they stay down while the chart keeps moving.
    btn_LeftScrol = BarButton(pan_Bottom, QStringLiteral("◀"), 1);
    btn_StopScrol = BarButton(pan_Bottom, QStringLiteral("■"), 2);
    btn_RightScrol = BarButton(pan_Bottom, QStringLiteral("▶"), 3);
    btn_LeftScrol->setCheckable(true);
    btn_RightScrol->setCheckable(true);
    auto* btn_Plus = BarButton(pan_Bottom, QStringLiteral("+"), 5);
    auto* btn_Minus = BarButton(pan_Bottom, QStringLiteral("−"), 6);
    auto* btn_MaxSize = BarButton(pan_Bottom, QStringLiteral("↔"), 7);
    btn_UpDown = BarButton(pan_Bottom, QString(), 4);
    btn_UpDown->setIcon(UpDownGlyph(false));
    auto* btn_Left = BarButton(pan_Bottom, QStringLiteral("‹"), 8);
    auto* btn_Right = BarButton(pan_Bottom, QStringLiteral("›"), 9);
    for (QToolButton* b : {btn_LeftScrol, btn_StopScrol, btn_RightScrol, btn_Plus, btn_Minus, btn_MaxSize, btn_UpDown,
                           btn_Left, btn_Right})
        bar->addWidget(b);
    Track = new QSlider(Qt::Horizontal, pan_Bottom);
    Track->setFixedWidth(80);
    Track->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(Track);
    outer->addWidget(pan_Bottom);
    // The bar stays hidden until SetBottomVisible(true), which runs when the cell becomes active.
    pan_Bottom->hide();

    // The chart bar drives the view; the cell form only hands it its controls.
    TChartBar& cb = FChart->ChartBar();
    // The zoom buttons and the track bar belong to the chart bar; only scrolling, stop and invert
    // pass through this form's slots.
    cb.SetTrackControl(Track);
    cb.SetScrollControl(Scrol);
    cb.BindButton(btn_Plus, TChartBar::BtnZoomIn);
    cb.BindButton(btn_Minus, TChartBar::BtnZoomOut);
    cb.BindButton(btn_MaxSize, TChartBar::BtnWidest);
    // The two scroll buttons exclude each other: pressing one lifts the other before the movement
    // starts, and lifting the pressed one stops the chart bar.
    connect(btn_LeftScrol, &QToolButton::clicked, this, [this](bool down) {
        if (down)
            btn_RightScrol->setChecked(false);
        ScrollClick(-1, down);
    });
    connect(btn_RightScrol, &QToolButton::clicked, this, [this](bool down) {
        if (down)
            btn_LeftScrol->setChecked(false);
        ScrollClick(1, down);
    });
    // A click on the stop button stops the chart and lifts both scroll buttons; holding it down
    // opens the speed menu added in BuildMenus.
    connect(btn_StopScrol, &QToolButton::clicked, this, [this] { StopScroll(); });
    connect(btn_UpDown, &QToolButton::clicked, this, [this] { btn_UpDownClick(); });
    BuildMenus();
    // Only the maximise button shows while the grid is not maximised.
    btn_Min->hide();
}

TfrmChart::~TfrmChart() = default;

QWidget* TfrmChart::TitleBar() const
{
    return pan_title;
}

QWidget* TfrmChart::BottomBar() const
{
    return pan_Bottom;
}

void TfrmChart::BuildMenus()
{
    // Movement speeds: each caption's tag times 100 becomes the chart bar's MoveSpeed, so "1.5"
    // sets 1500 and "2", the menu's default entry, sets 2000.
    pm_Time = new QMenu(this);
    const std::pair<const char*, int> steps[] = {{"0.1", 1}, {"0.5", 5}, {"1", 10},   {"1.5", 15},
                                                 {"2", 20},   {"2.5", 25}, {"3", 30}, {"3.5", 35},
                                                 {"4", 40},   {"4.5", 45}, {"5", 50}};
    for (auto [caption, tag] : steps) {
        QAction* a = pm_Time->addAction(QString::fromUtf8(caption));
        a->setData(tag);
        if (tag == 20)
            pm_Time->setDefaultAction(a);
        connect(a, &QAction::triggered, this, [this, speed = tag * 100] { FChart->ChartBar().MoveSpeed = speed; });
    }
    btn_StopScrol->setMenu(pm_Time);
    // With DelayedPopup, a click runs the stop slot and a held press opens the speed menu.
    btn_StopScrol->setPopupMode(QToolButton::DelayedPopup);

    pm_Setup = new QMenu(this);
    pm_Setup->addAction(QStringLiteral("차트 설정"), this, [this] { SetupChart(); });
    pm_Setup->addAction(QStringLiteral("화면 프린트"))->setEnabled(false);
    pm_Setup->addSeparator();
    pm_Setup->addAction(QStringLiteral("설정 초기화"), this, [this] {
        if (FItem)
            FItem->LoadDefault();
    });
    // Loading goes through LoadNamed, which reports a file it cannot use and leaves the grid as it
    // was.
    pm_Setup->addAction(QStringLiteral("설정 불러오기"), this, [this] {
        if (!FItem)
            return;
        const QString file =
            QFileDialog::getOpenFileName(this, QString(), LayoutFolder(), LayoutFilter(true));
        if (!file.isEmpty())
            FItem->ChartMgr()->LoadNamed(file.toStdString());
    });
    pm_Setup->addAction(QStringLiteral("설정 저장하기"), this, [this] {
        if (!FItem)
            return;
        // A dialog object is used rather than the static helper so that the default suffix is
        // added when the user types no extension.
        QFileDialog dlg(this, QString(), LayoutFolder(), LayoutFilter(false));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix(QString::fromStdString(ChartLib().SaveExt));
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            FItem->ChartMgr()->SaveForTrader(dlg.selectedFiles().first().toStdString());
    });
    pm_Setup->addSeparator();
    pm_Setup->addAction(QStringLiteral("확대"))->setEnabled(false);
    QMenu* view = pm_Setup->addMenu(QStringLiteral("보기"));
    view->addAction(QStringLiteral("전체 표시"));
    view->addAction(QStringLiteral("전체 숨기기"));
    view->addSeparator();
    // The margin entries act on every cell of the grid and then re-apply the settings. Their check
    // marks are refreshed from the first cell each time the menu opens.
    QAction* left = view->addAction(QStringLiteral("좌측값 영역"));
    QAction* right = view->addAction(QStringLiteral("우측값 영역"));
    left->setCheckable(true);
    right->setCheckable(true);
    connect(left, &QAction::triggered, this, [this](bool on) {
        if (!FItem)
            return;
        FItem->ChartMgr()->SetLeftLable(on);
        FItem->ChartMgr()->UpdateProp();
    });
    connect(right, &QAction::triggered, this, [this](bool on) {
        if (!FItem)
            return;
        FItem->ChartMgr()->SetRightLable(on);
        FItem->ChartMgr()->UpdateProp();
    });
    connect(pm_Setup, &QMenu::aboutToShow, this, [this, left, right] {
        if (!FItem)
            return;
        left->setChecked(FItem->ChartMgr()->LeftLable());
        right->setChecked(FItem->ChartMgr()->RightLable());
    });
    pm_Setup->addAction(QStringLiteral("차트 우측 여백 조절"), this, [this] {
        if (FfrmMain && FfrmMain->Dialogs())
            FfrmMain->Dialogs()->RightMargin(FChart);
    });
    pm_Setup->addSeparator();
    // The toolbar's data-view button is pressed only while the view is not showing, so choosing
    // this entry while the view is open does nothing.
    pm_Setup->addAction(QStringLiteral("수치조회"), this, [this] {
        IHostToolbar* tool = FfrmMain ? FfrmMain->Tool() : nullptr;
        if (tool && !tool->DataViewVisible())
            tool->PressDataView();
    });
    pm_Setup->addAction(QStringLiteral("수치조회선색상"), this, [this] { ChooseDataViewColor(FChart, this); });
    pm_Setup->addSeparator();
    pm_Setup->addAction(QStringLiteral("색상설정&&옵션"), this, [this] {
        if (FfrmMain && FfrmMain->Dialogs())
            FfrmMain->Dialogs()->AxesSetup(FChart);
    });
    // The chart opens the cell's menu itself at a right click, unless a
    // legend under the mouse opened its indicator's menu for that click.
    FChart->setPopupMenu(pm_Setup);
}

QString TfrmChart::LayoutFolder() const
{
    // Without an item the folder is empty, and the file dialog falls back to its own start folder.
    return FItem ? QString::fromStdString(FItem->ChartMgr()->Path) : QString();
}

QString TfrmChart::LayoutFilter(bool Load)
{
    // Both cases of the extension are listed: with SaveExt "xml", loading shows "Open File(*.xml
    // *.XML)".
    const QString ext = QString::fromStdString(ChartLib().SaveExt);
    // Extensions match without regard to case, as they do where the files come from.
    return QString("%1 File(*.%2 *.%3)").arg(Load ? "Open" : "Save", ext.toLower(), ext.toUpper());
}

void TfrmChart::ChangeCode()
{
    // Without a series, both labels keep their old text.
    const TQuoteValuePtr& value = FChart->QuoteValue();
    if (!value)
        return;
    if (TQuoteGroup* group = value->Group())
        lb_CodeName->setText(QString::fromStdString(" " + group->CodeName()));
    // The serial counts from 0, so the third of four cells reads "[3/4]" after the period; without
    // an item the count reads "[1/1]".
    const int serial = FItem ? FItem->Serial : 0;
    const int cells = FItem ? FItem->ChartMgr()->CellCount() : 1;
    lb_Chart->setText(QString::fromStdString(PeriodToStr(value->Period(), value->Step()) + "[" +
                                             std::to_string(serial + 1) + "/" + std::to_string(cells) + "]"));
}

void TfrmChart::SetupChart()
{
    // The setup dialog gets the manager's layout folder, or an empty path when there is no item.
    if (FfrmMain && FfrmMain->Dialogs())
        FfrmMain->Dialogs()->ChartSetup(FChart, FItem ? FItem->ChartMgr()->Path : std::string());
}

void TfrmChart::SetTitleColor(int RgbValue)
{
    QPalette p = pan_title->palette();
    p.setColor(QPalette::Window, Rgb(RgbValue));
    pan_title->setPalette(p);
}

void TfrmChart::SetTitleVisible(bool Value)
{
    pan_title->setVisible(Value);
}

void TfrmChart::SetBottomVisible(bool Value)
{
    pan_Bottom->setVisible(Value);
    // The bars are synced each time the bottom bar is shown, so they match the chart the moment
    // they appear.
    if (Value)
        SyncBar();
}

void TfrmChart::Activate()
{
    if (FItem)
        FItem->SetActive(true);
}

void TfrmChart::btn_MaxClick()
{
    // Activating first makes this cell the manager's active item, which ChangeGrid then stretches
    // over the view when maximising.
    Activate();
    if (!FItem)
        return;
    TChartFormMgr* mgr = FItem->ChartMgr();
    mgr->Maxized = !mgr->Maxized;
    mgr->ChangeGrid();
    btn_Max->setVisible(!mgr->Maxized);
    btn_Min->setVisible(mgr->Maxized);
}

bool TfrmChart::eventFilter(QObject* Watched, QEvent* Event)
{
    // Presses only activate and are still passed on, so the chart gets its own clicks. A double
    // click on the title strip or its labels toggles maximising and is consumed; a double click on
    // the chart is not handled here.
    if (Event->type() == QEvent::MouseButtonPress) {
        if (Watched == pan_title || Watched == lb_Chart || Watched == lb_CodeName || Watched == FChart)
            Activate();
    } else if (Event->type() == QEvent::MouseButtonDblClick) {
        if (Watched == pan_title || Watched == lb_Chart || Watched == lb_CodeName) {
            btn_MaxClick();
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void TfrmChart::PlaceTitleButtons()
{
    // Both title buttons sit 2 pixels from the right edge, and the period label ends 5 pixels to
    // their left: at width 300 the buttons stand at x 284 and the 90-pixel label at x 189.
    btn_Min->move(width() - btn_Min->width() - 2, 1);
    btn_Max->move(width() - btn_Max->width() - 2, 1);
    lb_Chart->move(btn_Min->x() - lb_Chart->width() - 5, 1);
}

void TfrmChart::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // The title buttons follow the right edge on every resize.
    PlaceTitleButtons();
}

void TfrmChart::ChartChangeView(int, int ViewCount)
{
    // Only the active cell reports its shown bar count to the host window, through the manager's
    // parent handle.
    if (FItem && FItem->Active() && FfrmMain)
        zelhost::PostViewCount(FItem->ChartMgr()->ParentHandle, ViewCount);
}

void TfrmChart::SyncBar()
{
    FChart->ChartBar().SyncControls();
}

void TfrmChart::ScrollClick(int Direct, bool Down)
{
    TChartBar& cb = FChart->ChartBar();
    // Direct is -1 for left and 1 for right. Lifting a scroll button stops the chart bar without
    // clearing its direction, unlike StopScroll.
    if (Down) {
        cb.MoveDirect = Direct;
        cb.Move();
    } else {
        cb.Stop();
    }
}

void TfrmChart::StopScroll()
{
    btn_LeftScrol->setChecked(false);
    btn_RightScrol->setChecked(false);
    // Unlike lifting a scroll button, the stop button also sets the direction back to 0.
    FChart->ChartBar().MoveDirect = 0;
    FChart->ChartBar().Stop();
}

void TfrmChart::btn_UpDownClick()
{
    FChart->ChartBar().OnButtonClick(TChartBar::BtnInvert);
    // The icon is read back from the chart's invert flag after the chart bar toggled it, so it
    // shows the actual state rather than counting clicks.
    btn_UpDown->setIcon(UpDownGlyph(FChart->Prop().IsInvert()));
}
