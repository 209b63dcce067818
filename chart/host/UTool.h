#pragma once
// The tool strip across the top of the embedded form: the grid picker and
// the code/period sharing switches, the signal-sound switch, layout save and
// load, the drawing tools of the active chart, the data view switch, the
// chart setup button and, to the right, the quick strategy buttons. It acts
// on the grid's active cell and keeps its drawing buttons in step with it.
// The grid picker and the drawing tool's pen dialog belong to it.
#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include "UHostPanels.h"

class QLabel;
class QMenu;
class QScrollArea;
class QSpinBox;
class QTableWidget;
class QToolButton;
class QHBoxLayout;
class TColorCombo;
class TChartFormMgr;
class TDrawShapeTool;
class TKivChart;
class TLineStyleCombo;
class TStickyButtonGroup;
class TToolBarMgr;
class TdmMain;
class TfrmDataView;
class TfrmMain;

// The picture of a tool button (drawn, 20 x 20).
QIcon ToolPicture(const QString& Kind);

class TfrmTool : public QWidget, public IHostToolbar {
    Q_OBJECT
public:
    explicit TfrmTool(TfrmMain* frmMain, QWidget* Parent = nullptr);
    ~TfrmTool() override;

    TfrmMain* frmMain() const { return FfrmMain; }
    TChartFormMgr* ChartMgr() const;
    TfrmDataView* frmDataView() const { return FfrmDataView; }
    TToolBarMgr* ToolBarMgr() const { return FToolBarMgr.get(); }
    const std::vector<std::string>& FileList() const { return FFileList; }

    // ---- what the form and the grid call ----------------------------------------
    void ChangeActiveChart(TKivChart* Chart) override;
    void InitializeQuickButtons(TKivChart* Chart) override;
    void ChangeChart(TKivChart* Chart) override;
    void ChangeCellCount() override;
    bool Alarm() const override { return FAlarm; }
    void SetAlarm(bool Value) override;
    void PressShare(int ShareType) override;
    void ReleaseDrawButtons() override;
    void LoadLayoutClick() override { btn_LoadClick(); }
    void SaveLayoutClick() override { btn_SaveClick(); }
    bool DataViewVisible() const override;
    void PressDataView() override;
    void EndMode(TKivChart* Chart) override;
    void SaveXml(pugi::xml_node Node) const override;
    void LoadXml(pugi::xml_node Node) override;

    // ---- handlers --------------------------------------------------------------
    void btn_ShareCodeClick();
    void btn_DrawLineClick(QToolButton* Button);
    void btn_ColorClick();
    void btn_DeleteSelectClick();
    void btn_DeleteAllClick();
    void btn_DataViewClick();
    void btn_SetupClick();
    void btn_AlarmClick();
    void btn_GridClick();
    void btn_BtnSetupClick();
    void btn_SaveClick();
    // Builds the load menu and pops it up under btn_Load.
    void btn_LoadClick();
    // A load-menu entry by its tag (-1 auto-save, -2 default, else FFileList).
    void mm_AutoLoadClick(int Tag);
    // The load menu's entries after the two fixed ones, without showing it.
    void BuildLoadMenu();

    // The picture btn_Alarm shows: 0 bell (sound on), 1 crossed bell (off).
    int AlarmPicture() const { return FAlarmPicture; }

    QToolButton* btn_Grid = nullptr;
    QLabel* lb_ChartGrid = nullptr;
    QToolButton* btn_ShareCode = nullptr;
    QToolButton* btn_SharePeriod = nullptr;
    QToolButton* btn_Alarm = nullptr;
    QToolButton* btn_Save = nullptr;
    QToolButton* btn_Load = nullptr;
    std::vector<QToolButton*> DrawButtons;   // tags 1..11 in order
    QToolButton* btn_Color = nullptr;
    QToolButton* btn_DeleteSelect = nullptr;
    QToolButton* btn_DeleteAll = nullptr;
    QToolButton* btn_DataView = nullptr;
    QToolButton* btn_Setup = nullptr;
    QToolButton* btn_BtnSetup = nullptr;
    QScrollArea* tb_Scroller = nullptr;
    QWidget* tb_Strategy = nullptr;
    QMenu* pm_Load = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    QToolButton* MakeButton(QWidget* Parent, QHBoxLayout* Row, const QString& Name, const QString& Hint,
                            const QString& Picture);
    TKivChart* ActiveChart() const;
    void FindFiles(const std::string& Folder, const std::string& Ext);

    TfrmMain* FfrmMain;
    bool FAlarm = false;
    int FAlarmPicture = 1;
    TStickyButtonGroup* FShareGroup = nullptr;
    TStickyButtonGroup* FDrawGroup = nullptr;
    TfrmDataView* FfrmDataView = nullptr;
    std::unique_ptr<TToolBarMgr> FToolBarMgr;
    std::vector<std::string> FFileList;
};

// The grid picker: a 5 x 5 field that grows one column and row beyond the
// cell under the mouse; a click closes it with Col + 1 by Row + 1 chosen.
class TfrmGrid : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGrid(QWidget* Parent = nullptr);
    int Col() const { return FCol; }
    int Row() const { return FRow; }
    // Places the picker under the button.
    void ShowList(QWidget* Button);
    // The mouse moved over cell (a, b).
    void grd_CellMouseMove(int a, int b);

    QLabel* pan_Title = nullptr;
    QTableWidget* grd_Cell = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    int FCol = 0;
    int FRow = 0;
};

// The pen dialog of the drawing tool ("도구 설정").
class TfrmDrawShapeTool : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDrawShapeTool(TDrawShapeTool* DrawTool, QWidget* Parent = nullptr);
    void btn_OKClick();

    QSpinBox* edt_LineWidth = nullptr;
    TLineStyleCombo* cb_LineStyle = nullptr;
    TColorCombo* cb_LineColor = nullptr;

private:
    TDrawShapeTool* FDrawTool;
};
