#pragma once
// The quick-button editor ("단축버튼선택"): two check lists with the buttons'
// pictures, indicators and signals; OK shows the checked buttons and hides
// the others.
#include <QDialog>

class QListWidget;
class TToolBarMgr;

class TfrmShortBtnEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmShortBtnEditor(TToolBarMgr* ToolBarMgr, QWidget* Parent = nullptr);
    void btn_OkClick();

    QListWidget* lst_Chart = nullptr;
    QListWidget* lst_Signal = nullptr;

private:
    TToolBarMgr* FToolBarMgr;
};
