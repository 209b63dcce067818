/*
 * Builds the chart toolbar: a multi-chart panel (grid size and code or period sharing), a tool
 * panel (alarm, save and load, drawing tools, pen, delete, data view, setup) and a scrolling strip
 * of quick buttons filled by a TToolBarMgr. Handlers act on the active chart found through the
 * main form's chart manager and return early when there is none. Button pictures are painted in
 * code by ToolPicture. The grid-size popup and the pen dialog are also defined here. The data view
 * window and the toolbar manager are made in the constructor and released in the destructor,
 * manager first.
 */
#include "UTool.h"

#include <QApplication>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "DMain.h"
#include "HostWidgets.h"
#include "UChart.h"
#include "UChartFormMgr.h"
#include "UChartLib.h"
#include "USetupDataView.h"
#include "UKivChart.h"
#include "UKivChartPen.h"
#include "UKivChartUtil.h"
#include "UKivDrawShapeTool.h"
#include "UMain.h"
#include "UShortBtnEditor.h"
#include "UToolBarMgr.h"
#include "platform/page_scroller.h"

namespace fs = std::filesystem;

namespace {

// Used for the setup picture's centre hole so that it matches the face colour set in MakeButton's
// style sheet, rgb(67,67,67).
constexpr QColor kButtonColor(67, 67, 67);

// One drawing-tool button: its object name, tooltip, the shape style it selects and the
// ToolPicture kind it shows.
struct DrawButtonDef {
    const char* name;
    const char* hint;
    TDrawShapeStyle style;
    const char* picture;
};
// Order matters: the constructor adds entries 0 to 6 before the pen and delete buttons and entries
// 7 to 10 after them, and gives each a Tag counting up from 1 in this order.
constexpr DrawButtonDef kDrawButtons[] = {
    {"btn_DrawLine", "선 그리기", dlLine, "line"},
    {"btn_DrawAngle", "각도 그리기", dlAngle, "angle"},
    {"btn_DrawHorz", "가로선 그리기", dlHorzLine, "horz"},
    {"btn_DrawVert", "세로선 그리기", dlVertLine, "vert"},
    {"btn_DrawCircle", "원 그리기", dlEllipse, "circle"},
    {"btn_DrawRect", "직사각형 그리기", dlRectangle, "rect"},
    {"btn_DrawPencil", "펜", dlPencil, "pencil"},
    {"btn_DrawUpArrow", "위 화살표 그리기", dlUpArrow, "up"},
    {"btn_DrawDownArrow", "아래 화살표 그리기", dlDownArrow, "down"},
    {"btn_DrawLeftArrow", "왼쪽 화살표 그리기", dlLeftArrow, "left"},
    {"btn_DrawRightArrow", "오른쪽 화살표 그리기", dlRightArrow, "right"},
};

// Draws the shaft and then a filled triangular head at to, whose two back corners lie 5 pixels
// back along the line, turned 0.5 radians to each side; the brush takes the pen colour only for
// the head and is reset so that later shapes stay unfilled.
void Arrow(QPainter& p, QPointF from, QPointF to)
{
    p.drawLine(from, to);
    // Direction of the shaft; for the up arrow, from (10,17) to (10,3), a is -π/2 and the corners
    // land near (12.4,7.4) and (7.6,7.4), below the tip at (10,3).
    const double a = std::atan2(to.y() - from.y(), to.x() - from.x());
    const double s = 5;
    QPolygonF head;
    head << to << QPointF(to.x() - s * std::cos(a - 0.5), to.y() - s * std::sin(a - 0.5))
         << QPointF(to.x() - s * std::cos(a + 0.5), to.y() - s * std::sin(a + 0.5));
    p.setBrush(p.pen().color());
    p.drawPolygon(head);
    p.setBrush(Qt::NoBrush);
}

}  // namespace

// Paints a 20x20 transparent pixmap in light ink for Kind; an unknown Kind gives a blank
// transparent icon.
QIcon ToolPicture(const QString& Kind)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(235, 235, 235);
    p.setPen(QPen(ink, 1.5));
    if (Kind == "line") {
        p.drawLine(3, 16, 17, 4);
    } else if (Kind == "angle") {
        p.drawLine(3, 16, 17, 16);
        p.drawLine(3, 16, 15, 5);
        // Angles are in sixteenths of a degree, so this is a 0 to 45 degree arc; the rectangle's
        // centre (3,16) is where the two lines meet.
        p.drawArc(QRect(-3, 10, 12, 12), 0, 45 * 16);
    } else if (Kind == "horz") {
        p.drawLine(2, 10, 18, 10);
    } else if (Kind == "vert") {
        p.drawLine(10, 2, 10, 18);
    } else if (Kind == "circle") {
        p.drawEllipse(QRectF(3, 5, 14, 10));
    } else if (Kind == "rect") {
        p.drawRect(QRectF(3, 5, 14, 10));
    } else if (Kind == "pencil") {
        QPainterPath path(QPointF(3, 14));
        path.cubicTo(7, 2, 11, 18, 17, 6);
        p.drawPath(path);
    } else if (Kind == "up") {
        p.setPen(QPen(QColor(255, 80, 80), 2));
        Arrow(p, {10, 17}, {10, 3});
    } else if (Kind == "down") {
        p.setPen(QPen(QColor(90, 150, 255), 2));
        Arrow(p, {10, 3}, {10, 17});
    } else if (Kind == "left") {
        p.setPen(QPen(ink, 2));
        Arrow(p, {17, 10}, {3, 10});
    } else if (Kind == "right") {
        p.setPen(QPen(ink, 2));
        Arrow(p, {3, 10}, {17, 10});
    } else if (Kind == "color") {
        const QColor c[] = {Qt::red, Qt::yellow, Qt::green, QColor(60, 120, 255)};
        // Four 7x7 squares in a 2x2 layout: i%2 picks the column and i/2 the row, so i=3 lands at
        // (10,10).
        for (int i = 0; i < 4; ++i)
            p.fillRect(QRect(2 + (i % 2) * 8, 2 + (i / 2) * 8, 7, 7), c[i]);
    } else if (Kind == "delselect") {
        p.drawLine(3, 15, 13, 5);
        p.setPen(QPen(QColor(255, 90, 90), 2));
        p.drawLine(11, 11, 17, 17);
        p.drawLine(17, 11, 11, 17);
    } else if (Kind == "delall") {
        p.drawLine(2, 14, 9, 4);
        p.drawLine(6, 17, 14, 6);
        p.setPen(QPen(QColor(255, 90, 90), 2));
        p.drawLine(4, 4, 16, 16);
        p.drawLine(16, 4, 4, 16);
    } else if (Kind == "dataview") {
        p.drawRect(QRectF(3, 3, 14, 14));
        p.drawLine(3, 8, 17, 8);
        p.drawLine(3, 12, 17, 12);
        p.drawLine(9, 3, 9, 17);
    } else if (Kind == "setup") {
        p.setBrush(ink);
        // Eight teeth, each a 3x4 rectangle lying 4 to 8 pixels from the centre, turned in
        // 45-degree steps about (10,10); save and restore keep each turn from adding onto the
        // next.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(10, 10);
            p.rotate(i * 45);
            p.drawRect(QRectF(-1.5, -8, 3, 4));
            p.restore();
        }
        p.drawEllipse(QPointF(10, 10), 5, 5);
        // The inner dot takes the button's face colour so that it reads as a hole in the gear.
        p.setBrush(kButtonColor);
        p.drawEllipse(QPointF(10, 10), 2, 2);
    } else if (Kind == "save") {
        p.drawRect(QRectF(3, 3, 14, 14));
        p.fillRect(QRectF(6, 3, 8, 5), ink);
        p.drawRect(QRectF(6, 11, 8, 6));
    } else if (Kind == "load") {
        p.drawRect(QRectF(2, 7, 16, 10));
        p.drawLine(2, 7, 5, 4);
        p.drawLine(5, 4, 9, 4);
        p.drawLine(9, 4, 10, 7);
    } else if (Kind == "grid") {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                p.drawRect(QRectF(3 + i * 5, 3 + j * 5, 4, 4));
    } else if (Kind == "sharecode" || Kind == "shareperiod") {
        p.drawRect(QRectF(2, 4, 7, 12));
        p.drawRect(QRectF(11, 4, 7, 12));
        QFont f;
        f.setPixelSize(8);
        f.setBold(true);
        p.setFont(f);
        // Both share pictures draw the same two panels; only the centred letter differs.
        const QString t = Kind == "sharecode" ? QStringLiteral("종") : QStringLiteral("주");
        p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, t);
    } else if (Kind == "bell" || Kind == "bell_off") {
        QPainterPath bell(QPointF(4, 14));
        bell.cubicTo(6, 12, 5, 4, 10, 4);
        bell.cubicTo(15, 4, 14, 12, 16, 14);
        bell.closeSubpath();
        p.setBrush(QColor(255, 210, 60));
        p.setPen(QPen(QColor(255, 210, 60), 1));
        p.drawPath(bell);
        p.drawEllipse(QPointF(10, 16), 1.8, 1.8);
        // The off picture is the same bell with a red diagonal stroke across it.
        if (Kind == "bell_off") {
            p.setPen(QPen(QColor(255, 60, 60), 2));
            p.drawLine(3, 3, 17, 17);
        }
    } else if (Kind == "btnsetup") {
        p.drawRect(QRectF(2, 5, 7, 7));
        p.drawRect(QRectF(11, 5, 7, 7));
        p.drawLine(4, 16, 16, 16);
    }
    return QIcon(pm);
}

TfrmTool::TfrmTool(TfrmMain* frmMain, QWidget* Parent) : QWidget(Parent), FfrmMain(frmMain)
{
    setObjectName("frmTool");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(70, 73, 88));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 1, 0, 0);
    row->setSpacing(0);

    auto* pan_Multi = new QWidget(this);
    pan_Multi->setObjectName("pan_Multi");
    pan_Multi->setFixedWidth(93);
    auto* multi = new QHBoxLayout(pan_Multi);
    multi->setContentsMargins(0, 0, 0, 0);
    multi->setSpacing(1);
    btn_Grid = MakeButton(pan_Multi, multi, "btn_Grid", QString(), "grid");
    // The grid button carries a text glyph besides its painted picture.
    btn_Grid->setText(QStringLiteral("▦"));
    lb_ChartGrid = new QLabel(QStringLiteral("1x1"), pan_Multi);
    lb_ChartGrid->setObjectName("lb_ChartGrid");
    lb_ChartGrid->setAlignment(Qt::AlignCenter);
    lb_ChartGrid->setFixedWidth(25);
    multi->addWidget(lb_ChartGrid);
    btn_ShareCode = MakeButton(pan_Multi, multi, "btn_ShareCode", QStringLiteral("종목공유"), "sharecode");
    btn_SharePeriod = MakeButton(pan_Multi, multi, "btn_SharePeriod", QStringLiteral("주기공유"), "shareperiod");
    // The two share buttons are grouped; btn_ShareCodeClick reads both check states to decide the
    // share type.
    FShareGroup = new TStickyButtonGroup(this);
    FShareGroup->Add(btn_ShareCode);
    FShareGroup->Add(btn_SharePeriod);
    row->addWidget(pan_Multi);

    auto* pan_Tool = new QWidget(this);
    pan_Tool->setObjectName("pan_Tool");
    pan_Tool->setFixedWidth(410);
    auto* tools = new QHBoxLayout(pan_Tool);
    tools->setContentsMargins(2, 0, 0, 0);
    tools->setSpacing(1);
    btn_Alarm = MakeButton(pan_Tool, tools, "btn_Alarm", QStringLiteral("소리설정"), "bell_off");
    btn_Save = MakeButton(pan_Tool, tools, "btn_Save", QStringLiteral("설정 저장하기"), "save");
    btn_Load = MakeButton(pan_Tool, tools, "btn_Load", QStringLiteral("설정 불러오기"), "load");
    FDrawGroup = new TStickyButtonGroup(this);
    // tag runs on across both addDraw loops, so the eleven drawing buttons get Tags 1 to 11 in
    // table order; the Style property holds the shape style that btn_DrawLineClick puts on the
    // draw tool.
    int tag = 1;
    auto addDraw = [&](const DrawButtonDef& d) {
        QToolButton* b = MakeButton(pan_Tool, tools, d.name, QString::fromUtf8(d.hint), d.picture);
        b->setProperty("Tag", tag++);
        b->setProperty("Style", static_cast<int>(d.style));
        FDrawGroup->Add(b);
        DrawButtons.push_back(b);
        connect(b, &QToolButton::clicked, this, [this, b] { btn_DrawLineClick(b); });
    };
    // These bounds split the eleven table entries around the pen and delete buttons and must be
    // kept in step with kDrawButtons.
    for (int i = 0; i < 7; ++i)
        addDraw(kDrawButtons[i]);
    btn_Color = MakeButton(pan_Tool, tools, "btn_Color", QStringLiteral("색깔지정"), "color");
    btn_DeleteSelect = MakeButton(pan_Tool, tools, "btn_DeleteSelect", QStringLiteral("선택한 선 지우기"), "delselect");
    btn_DeleteAll = MakeButton(pan_Tool, tools, "btn_DeleteAll", QStringLiteral("전체 지우기"), "delall");
    for (int i = 7; i < 11; ++i)
        addDraw(kDrawButtons[i]);
    btn_DataView = MakeButton(pan_Tool, tools, "btn_DataView", QStringLiteral("수치조회"), "dataview");
    btn_DataView->setCheckable(true);
    btn_Setup = MakeButton(pan_Tool, tools, "btn_Setup", QStringLiteral("차트설정"), "setup");
    tools->addStretch(1);
    row->addWidget(pan_Tool);

    tb_Scroller = new platform::qt::PageScroller(this);
    tb_Scroller->setObjectName("tb_Scroller");
    // Created without a parent and handed to the scroller below; this strip is where TToolBarMgr
    // places the quick buttons, and it copies the toolbar's dark palette.
    tb_Strategy = new QWidget;
    tb_Strategy->setObjectName("tb_Strategy");
    tb_Strategy->setAutoFillBackground(true);
    tb_Strategy->setPalette(pal);
    auto* strategy = new QHBoxLayout(tb_Strategy);
    strategy->setContentsMargins(0, 0, 0, 0);
    strategy->setSpacing(1);
    btn_BtnSetup = MakeButton(tb_Strategy, strategy, "btn_BtnSetup", QStringLiteral("버튼설정"), "btnsetup");
    strategy->addStretch(1);
    tb_Scroller->setWidget(tb_Strategy);
    row->addWidget(tb_Scroller, 1);

    pm_Load = new QMenu(this);
    pm_Load->setObjectName("pm_Load");
    QAction* autoLoad = pm_Load->addAction(QStringLiteral("자동저장"));
    autoLoad->setObjectName("mm_AutoLoad");
    // -1 and -2 mark the two fixed entries; file entries that BuildLoadMenu adds carry their index
    // into FFileList, which is 0 or more, and mm_AutoLoadClick tells the cases apart by this
    // value.
    autoLoad->setData(-1);
    QAction* load = pm_Load->addAction(QStringLiteral("초기설정"));
    load->setObjectName("mm_Load");
    load->setData(-2);
    connect(pm_Load, &QMenu::triggered, this, [this](QAction* a) { mm_AutoLoadClick(a->data().toInt()); });

    connect(btn_ShareCode, &QToolButton::clicked, this, [this] { btn_ShareCodeClick(); });
    // Both share buttons run the same handler because it looks at both buttons anyway.
    connect(btn_SharePeriod, &QToolButton::clicked, this, [this] { btn_ShareCodeClick(); });
    connect(btn_Color, &QToolButton::clicked, this, [this] { btn_ColorClick(); });
    connect(btn_DeleteSelect, &QToolButton::clicked, this, [this] { btn_DeleteSelectClick(); });
    connect(btn_DeleteAll, &QToolButton::clicked, this, [this] { btn_DeleteAllClick(); });
    connect(btn_DataView, &QToolButton::clicked, this, [this] { btn_DataViewClick(); });
    connect(btn_Setup, &QToolButton::clicked, this, [this] { btn_SetupClick(); });
    connect(btn_Alarm, &QToolButton::clicked, this, [this] { btn_AlarmClick(); });
    connect(btn_Grid, &QToolButton::clicked, this, [this] { btn_GridClick(); });
    connect(btn_BtnSetup, &QToolButton::clicked, this, [this] { btn_BtnSetupClick(); });
    connect(btn_Save, &QToolButton::clicked, this, [this] { btn_SaveClick(); });
    connect(btn_Load, &QToolButton::clicked, this, [this] { btn_LoadClick(); });

    // The data view window and the quick buttons belong to the toolbar.
    FfrmDataView = new TfrmDataView(this);
    // When the data view window hides itself, the button is unchecked, so the next click checks it
    // and btn_DataViewClick shows the window again.
    FfrmDataView->OnHide = [this] {
        btn_DataView->setChecked(false);
    };
    FToolBarMgr = std::make_unique<TToolBarMgr>(this);
    FToolBarMgr->SetToolBar(tb_Strategy);
    FToolBarMgr->SetfrmMain(FfrmMain);
}

// The toolbar manager is released first and then the data view window, both before the base
// QWidget destroys its remaining children.
TfrmTool::~TfrmTool()
{
    FToolBarMgr.reset();
    delete FfrmDataView;
}

// Makes a 22x22 button with a 20x20 picture and no focus, dark when up and darker with a light
// border when checked, and appends it to Row.
QToolButton* TfrmTool::MakeButton(QWidget* Parent, QHBoxLayout* Row, const QString& Name, const QString& Hint,
                                  const QString& Picture)
{
    auto* b = new QToolButton(Parent);
    b->setObjectName(Name);
    b->setFixedSize(22, 22);
    b->setToolTip(Hint);
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setIcon(ToolPicture(Picture));
    b->setIconSize(QSize(20, 20));
    b->setStyleSheet(QStringLiteral("QToolButton{background:rgb(67,67,67);border:1px solid black;color:white;}"
                                    "QToolButton:checked{background:rgb(30,30,30);border:1px solid #d0d0d0;}"));
    Row->addWidget(b);
    return b;
}

TChartFormMgr* TfrmTool::ChartMgr() const
{
    // Null when there is no main form, so every caller has to check it.
    return FfrmMain ? &FfrmMain->ChartMgr() : nullptr;
}

TKivChart* TfrmTool::ActiveChart() const
{
    TChartFormMgr* mgr = ChartMgr();
    // Null when there is no manager or no active item.
    return mgr && mgr->ActiveItem() ? mgr->ActiveItem()->Chart() : nullptr;
}

void TfrmTool::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // Read again on every show: the grid picker is disabled when the library allows only one
    // chart.
    btn_Grid->setEnabled(ChartLib().MaxChartCount != 1);
}

// A null chart is ignored and the old bindings stay. Otherwise the data view and the quick buttons
// are rebound, every drawing button is released, and if the new chart is drawing a shape the
// button whose Style matches its draw tool is checked again, so the toolbar shows that chart's own
// mode.
void TfrmTool::ChangeActiveChart(TKivChart* Chart)
{
    if (Chart == nullptr)
        return;
    FfrmDataView->SetChart(Chart);
    FToolBarMgr->SetChart(Chart);
    FDrawGroup->ReleaseAll();
    if (Chart->ChartCursor().Mode() == cmDrawShape)
        if (TDrawShapeTool* tool = Chart->ChartCursor().DrawTool())
            for (QToolButton* b : DrawButtons)
                if (b->property("Style").toInt() == static_cast<int>(tool->Style))
                    b->setChecked(true);
}

// Rebinds the manager to Chart and then runs its Initialize; ChangeChart below rebinds and runs
// ChangeChart instead.
void TfrmTool::InitializeQuickButtons(TKivChart* Chart)
{
    FToolBarMgr->SetChart(Chart);
    FToolBarMgr->Initialize();
}

void TfrmTool::ChangeChart(TKivChart* Chart)
{
    FToolBarMgr->SetChart(Chart);
    FToolBarMgr->ChangeChart();
}

void TfrmTool::ChangeCellCount()
{
    // Shown as columns by rows with a capital X, for example "2X3", while the first text is "1x1".
    if (TChartFormMgr* mgr = ChartMgr())
        lb_ChartGrid->setText(QString("%1X%2").arg(mgr->ColCount()).arg(mgr->RowCount()));
}

void TfrmTool::SetAlarm(bool Value)
{
    // FAlarmPicture 0 stands for the bell and 1 for the crossed bell; btn_AlarmClick toggles by
    // reading it.
    FAlarm = Value;
    FAlarmPicture = Value ? 0 : 1;
    btn_Alarm->setIcon(ToolPicture(Value ? "bell" : "bell_off"));
    if (TChartFormMgr* mgr = ChartMgr())
        mgr->SetAlarm(Value);
}

void TfrmTool::btn_AlarmClick()
{
    // The crossed bell (1) turns the alarm on; any other value turns it off.
    SetAlarm(FAlarmPicture == 1);
}

void TfrmTool::PressShare(int ShareType)
{
    // 4 checks the code button and 5 the period button; any other value leaves both as they are.
    // Nothing here unchecks a button before the share is applied.
    if (ShareType == 4)
        btn_ShareCode->setChecked(true);
    else if (ShareType == 5)
        btn_SharePeriod->setChecked(true);
    btn_ShareCodeClick();
}

void TfrmTool::btn_ShareCodeClick()
{
    TChartFormMgr* mgr = ChartMgr();
    if (mgr == nullptr)
        return;
    // Starts from no sharing; code wins when both buttons are checked, and with neither checked
    // the type stays none and no share call is made.
    mgr->ShareType = kShareNone;
    if (btn_ShareCode->isChecked()) {
        mgr->ShareType = kShareCode;
        mgr->ShareChangeCode();
    } else if (btn_SharePeriod->isChecked()) {
        mgr->ShareType = kSharePeriod;
        mgr->ShareChangePeriod();
    }
}

void TfrmTool::ReleaseDrawButtons()
{
    FDrawGroup->ReleaseAll();
}

void TfrmTool::btn_DrawLineClick(QToolButton* Button)
{
    TKivChart* chart = ActiveChart();
    if (chart == nullptr)
        return;
    // Pressed, the chart goes into shape drawing; released, EndMode lets the data view window
    // choose between normal mode and the data view mode.
    if (Button->isChecked())
        chart->ChartCursor().SetMode(cmDrawShape);
    else
        EndMode(chart);
    // Runs in both cases, whenever the chart has a draw tool.
    if (TDrawShapeTool* tool = chart->ChartCursor().DrawTool())
        tool->Style = static_cast<TDrawShapeStyle>(Button->property("Style").toInt());
}

void TfrmTool::btn_ColorClick()
{
    TKivChart* chart = ActiveChart();
    if (chart == nullptr || chart->ChartCursor().DrawTool() == nullptr)
        return;
    // Opened only when the chart has a draw tool; the modal pen dialog writes straight into that
    // tool.
    TfrmDrawShapeTool dialog(chart->ChartCursor().DrawTool(), this);
    dialog.exec();
}

void TfrmTool::btn_DeleteSelectClick()
{
    if (TKivChart* chart = ActiveChart())
        chart->ChartCursor().DeleteSelect();
}

void TfrmTool::btn_DeleteAllClick()
{
    TKivChart* chart = ActiveChart();
    if (chart == nullptr)
        return;
    chart->ChartCursor().DeleteAll();
    // After all drawings are gone the drawing buttons are released and the mode ended, as if the
    // tool had been let go.
    FDrawGroup->ReleaseAll();
    EndMode(chart);
}

bool TfrmTool::DataViewVisible() const
{
    return FfrmDataView->isVisible();
}

void TfrmTool::EndMode(TKivChart* Chart)
{
    FfrmDataView->EndMode(Chart);
}

void TfrmTool::PressDataView()
{
    // Does nothing while the window is already shown; otherwise checks the button and runs the
    // same path as a click.
    if (FfrmDataView->isVisible())
        return;
    btn_DataView->setChecked(true);
    btn_DataViewClick();
}

void TfrmTool::btn_DataViewClick()
{
    // Reads the check state that the click has just toggled.
    if (btn_DataView->isChecked())
        FfrmDataView->ShowView();
    else
        FfrmDataView->HideView();
}

void TfrmTool::btn_SetupClick()
{
    TChartFormMgr* mgr = ChartMgr();
    // Needs a manager, an active item and a chart form on it; otherwise nothing happens.
    if (mgr && mgr->ActiveItem() && mgr->ActiveItem()->ChartForm())
        mgr->ActiveItem()->ChartForm()->SetupChart();
}

void TfrmTool::btn_GridClick()
{
    // Modal popup placed under the grid button; its size follows the mouse until a release or a
    // double click.
    TfrmGrid grid(this);
    grid.ShowList(btn_Grid);
    grid.exec();
    if (TChartFormMgr* mgr = ChartMgr())
        mgr->ChangeGridCount(grid.Col() + 1, grid.Row() + 1);
    // The label is updated even when there is no manager.
    lb_ChartGrid->setText(QString("%1X%2").arg(grid.Col() + 1).arg(grid.Row() + 1));
}

void TfrmTool::btn_BtnSetupClick()
{
    TfrmShortBtnEditor editor(FToolBarMgr.get(), this);
    editor.exec();
}

void TfrmTool::btn_SaveClick()
{
    if (FfrmMain == nullptr)
        return;
    const std::string folder = FfrmMain->dmMain()->Path();
    SendToLogViewer("SAVE PATH >>" + folder);
    const QString ext = QString::fromStdString(ChartLib().SaveExt);
    // The filter names the save extension in lower and upper case; the default suffix adds it when
    // the typed name has none.
    QFileDialog dlg_Save(this, QString(), QString::fromStdString(folder),
                         QString("Save File(*.%1 *.%2)").arg(ext.toLower(), ext.toUpper()));
    dlg_Save.setObjectName("dlg_Save");
    dlg_Save.setOption(QFileDialog::DontUseNativeDialog);
    dlg_Save.setAcceptMode(QFileDialog::AcceptSave);
    dlg_Save.setDefaultSuffix(ext);
    // A cancelled dialog or an empty selection saves nothing.
    if (dlg_Save.exec() != QDialog::Accepted || dlg_Save.selectedFiles().isEmpty())
        return;
    FfrmMain->ChartMgr().SaveForTrader(dlg_Save.selectedFiles().first().toStdString());
}

// Appends to FFileList, not replaces, the regular files in Folder whose extension matches Ext in
// any case. A missing folder sets ec and adds nothing. Sorting covers only this call's files, so
// earlier entries stay in front.
void TfrmTool::FindFiles(const std::string& Folder, const std::string& Ext)
{
    // The exact extension, case ignored, sorted by name.
    std::vector<std::string> found;
    std::error_code ec;
    const QString want = QString::fromStdString(Ext).toUpper();
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(Folder), ec)) {
        if (!e.is_regular_file(ec))
            continue;
        // extension() keeps the dot, which mid(1) drops; a file with no extension compares as
        // empty.
        const QString ext = QString::fromStdString(e.path().extension().string()).mid(1).toUpper();
        if (ext == want)
            found.push_back(e.path().string());
    }
    std::sort(found.begin(), found.end());
    FFileList.insert(FFileList.end(), found.begin(), found.end());
}

// Keeps the two fixed entries and deletes every later action, separators included, then rebuilds
// the file list: default-extension files first in bold, then save-extension files. Each file
// action's data is its index into FFileList.
void TfrmTool::BuildLoadMenu()
{
    const QList<QAction*> actions = pm_Load->actions();
    for (int i = 2; i < actions.size(); ++i) {
        pm_Load->removeAction(actions[i]);
        delete actions[i];
    }
    FFileList.clear();
    if (FfrmMain == nullptr)
        return;
    const std::string folder = FfrmMain->dmMain()->Path();
    auto addEntries = [this](std::size_t from, bool bold) {
        // A group with no new files adds no separator and no entries.
        if (FFileList.size() <= from)
            return;
        pm_Load->addSeparator();
        for (std::size_t i = from; i < FFileList.size(); ++i) {
            QString name = QString::fromStdString(fs::path(FFileList[i]).filename().string());
            // The last four characters are taken as a three-letter extension and its dot, so
            // "a.xyz" is shown as "a".
            name.chop(4);
            QAction* a = pm_Load->addAction(name);
            a->setData(static_cast<int>(i));
            if (bold) {
                QFont f = a->font();
                f.setBold(true);
                a->setFont(f);
            }
        }
    };
    FindFiles(folder, ChartLib().DefaultExt);
    addEntries(0, true);
    // n is where the save-extension files begin, so they get indices n onward and the normal font.
    const std::size_t n = FFileList.size();
    FindFiles(folder, ChartLib().SaveExt);
    addEntries(n, false);
}

void TfrmTool::btn_LoadClick()
{
    const std::string folder = FfrmMain ? FfrmMain->dmMain()->Path() : std::string();
    SendToLogViewer("Load >>>>" + folder);
    std::error_code ec;
    // With no main form, an empty path or a folder that is not a directory, no menu is shown.
    if (folder.empty() || !fs::is_directory(fs::path(folder), ec))
        return;
    BuildLoadMenu();
    // Pops the menu up just below the load button's lower left corner.
    pm_Load->popup(btn_Load->mapToGlobal(QPoint(0, btn_Load->height())));
}

void TfrmTool::mm_AutoLoadClick(int Tag)
{
    if (FfrmMain == nullptr)
        return;
    const std::string folder = FfrmMain->dmMain()->Path();
    std::string path;
    if (Tag == -1 || Tag == -2) {
        // The file name is appended directly onto the folder string; a fixed file that does not
        // exist loads nothing.
        path = folder + (Tag == -1 ? ChartLib().AutoFileName : ChartLib().DefaultFileName);
        std::error_code ec;
        if (!fs::exists(fs::path(path), ec))
            return;
    } else if (Tag >= 0 && Tag < static_cast<int>(FFileList.size())) {
        path = FFileList[static_cast<std::size_t>(Tag)];
    } else {
        return;
    }
    // The grid label is refreshed only when the load reports success.
    if (FfrmMain->ChartMgr().LoadNamed(path))
        ChangeCellCount();
}

void TfrmTool::SaveXml(pugi::xml_node Node) const
{
    // The toolbar state is simply the quick-button manager's state.
    FToolBarMgr->SaveXml(Node);
}

void TfrmTool::LoadXml(pugi::xml_node Node)
{
    FToolBarMgr->LoadXml(Node);
}

// ---- grid picker ----------------------------------------------------------------

TfrmGrid::TfrmGrid(QWidget* Parent) : QDialog(Parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName("frmGrid");
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(1, 1, 1, 1);
    box->setSpacing(0);
    pan_Title = new QLabel(QStringLiteral("1 X 1"), this);
    pan_Title->setObjectName("pan_Title");
    pan_Title->setFixedHeight(22);
    pan_Title->setAlignment(Qt::AlignCenter);
    pan_Title->setAutoFillBackground(true);
    QPalette p = pan_Title->palette();
    p.setColor(QPalette::Window, QColor(192, 192, 192));
    pan_Title->setPalette(p);
    box->addWidget(pan_Title);
    // Starts as a 5x5 table of 23-pixel cells; grd_CellMouseMove adds and removes rows and columns
    // as the mouse moves.
    grd_Cell = new QTableWidget(5, 5, this);
    grd_Cell->setObjectName("grd_Cell");
    grd_Cell->horizontalHeader()->hide();
    grd_Cell->verticalHeader()->hide();
    grd_Cell->horizontalHeader()->setMinimumSectionSize(1);
    grd_Cell->verticalHeader()->setMinimumSectionSize(1);
    grd_Cell->horizontalHeader()->setDefaultSectionSize(23);
    grd_Cell->verticalHeader()->setDefaultSectionSize(23);
    grd_Cell->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grd_Cell->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grd_Cell->setSelectionMode(QAbstractItemView::NoSelection);
    grd_Cell->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tracking on the viewport lets moves arrive with no button pressed; the event filter turns
    // them into grd_CellMouseMove calls.
    grd_Cell->setMouseTracking(true);
    grd_Cell->viewport()->setMouseTracking(true);
    grd_Cell->viewport()->installEventFilter(this);
    box->addWidget(grd_Cell);
    resize(117, 138);
    // Shades the first cell so the popup opens at 1 X 1.
    grd_CellMouseMove(0, 0);
}

void TfrmGrid::ShowList(QWidget* Button)
{
    const QPoint corner = Button->mapToGlobal(QPoint(0, Button->height()));
    // Places the popup below the button, 2 pixels to its left.
    move(corner.x() - 2, corner.y());
}

void TfrmGrid::grd_CellMouseMove(int a, int b)
{
    // columnAt and rowAt give -1 outside the cells; such moves change nothing.
    if (a < 0 || b < 0)
        return;
    FCol = a;
    FRow = b;
    const int cols = grd_Cell->columnCount();
    // Hovering the last column adds one, so 5 columns with a=4 become 6; hovering column 3 or
    // later while at least two columns lie past it trims the table to a+1, so 8 columns with a=3
    // become 4. Columns 0 to 2 never trim, and rows follow the same rule.
    if (a == cols - 1)
        grd_Cell->setColumnCount(cols + 1);
    else if (2 < a && a < cols - 2)
        grd_Cell->setColumnCount(a + 1);
    const int rows = grd_Cell->rowCount();
    if (b == rows - 1)
        grd_Cell->setRowCount(rows + 1);
    else if (2 < b && b < rows - 2)
        grd_Cell->setRowCount(b + 1);
    // 23 pixels per cell plus room for the 1-pixel margins, and in height also for the 22-pixel
    // title.
    resize(grd_Cell->columnCount() * 23 + 2, grd_Cell->rowCount() * 23 + 24);
    pan_Title->setText(QString("%1 X %2").arg(FCol + 1).arg(FRow + 1));
    for (int r = 0; r < grd_Cell->rowCount(); ++r)
        for (int c = 0; c < grd_Cell->columnCount(); ++c) {
            QTableWidgetItem* item = grd_Cell->item(r, c);
            if (item == nullptr) {
                item = new QTableWidgetItem;
                grd_Cell->setItem(r, c, item);
            }
            // Every cell at or above and left of the hovered one is black, showing the chosen
            // columns by rows.
            item->setBackground(c <= FCol && r <= FRow ? Qt::black : Qt::white);
        }
}

bool TfrmGrid::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == grd_Cell->viewport()) {
        if (Event->type() == QEvent::MouseMove) {
            // Both moves and button ends are consumed here, so the table never sees them.
            const QPoint pos = static_cast<QMouseEvent*>(Event)->position().toPoint();
            grd_CellMouseMove(grd_Cell->columnAt(pos.x()), grd_Cell->rowAt(pos.y()));
            return true;
        }
        if (Event->type() == QEvent::MouseButtonRelease || Event->type() == QEvent::MouseButtonDblClick) {
            // A release or a double click anywhere on the cells ends the popup with the size last
            // hovered.
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// ---- pen dialog -------------------------------------------------------------------

TfrmDrawShapeTool::TfrmDrawShapeTool(TDrawShapeTool* DrawTool, QWidget* Parent)
    : QDialog(Parent, Qt::WindowStaysOnTopHint), FDrawTool(DrawTool)
{
    setObjectName("frmDrawShapeTool");
    setWindowTitle(QStringLiteral("도구 설정"));
    auto* box = new QVBoxLayout(this);
    auto row = [&](const QString& caption, QWidget* w) {
        auto* line = new QHBoxLayout;
        auto* l = new QLabel(caption, this);
        l->setFixedWidth(60);
        line->addWidget(l);
        line->addWidget(w, 1);
        box->addLayout(line);
    };
    edt_LineWidth = new QSpinBox(this);
    edt_LineWidth->setObjectName("edt_LineWidth");
    // Widths from 0 to 100.
    edt_LineWidth->setRange(0, 100);
    cb_LineStyle = new TLineStyleCombo(this);
    cb_LineStyle->setObjectName("cb_LineStyle");
    cb_LineColor = new TColorCombo(this);
    cb_LineColor->setObjectName("cb_LineColor");
    // Blue is only the default; a given tool's own colour replaces it below.
    cb_LineColor->SetColor(chartcolor::Blue);
    row(QStringLiteral("선 굵기"), edt_LineWidth);
    row(QStringLiteral("선 모양"), cb_LineStyle);
    row(QStringLiteral("선 색상"), cb_LineColor);
    AddDialogButtons(this, box, QStringLiteral("확인"), "btn_OK", "btn_Cancel", [this] { btn_OKClick(); });
    if (FDrawTool) {
        edt_LineWidth->setValue(FDrawTool->Pen.width);
        cb_LineStyle->SetStyle(static_cast<int>(FDrawTool->Pen.style));
        cb_LineColor->SetColor(static_cast<int>(FDrawTool->Pen.color));
    }
}

void TfrmDrawShapeTool::btn_OKClick()
{
    // Without a tool nothing is written.
    if (FDrawTool == nullptr)
        return;
    FDrawTool->Pen.width = edt_LineWidth->value();
    FDrawTool->Pen.style = LineStyleToKitPen(cb_LineStyle->currentIndex());
    // Width, style and colour are written straight into the tool's pen, so later shapes drawn with
    // it use them.
    FDrawTool->Pen.color = static_cast<kit::Color>(cb_LineColor->Color());
}
