/*
 * Builds a tool dialog with two checkable lists of the toolbar manager's items, one for signal
 * items and one for every other chart type, and writes the check marks back as the items'
 * visibility when OK is pressed. Each row keeps its item's index in the manager under
 * Qt::UserRole, so the OK handler finds the item again without depending on list order or on which
 * list holds the row. With no manager both lists stay empty and OK does nothing.
 */
#include "UShortBtnEditor.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "HostWidgets.h"
#include "UToolBarMgr.h"

TfrmShortBtnEditor::TfrmShortBtnEditor(TToolBarMgr* ToolBarMgr, QWidget* Parent)
    : QDialog(Parent, Qt::Tool), FToolBarMgr(ToolBarMgr)
{
    setObjectName("frmShortBtnEditor");
    setWindowTitle(QStringLiteral("단축버튼선택"));
    auto* box = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    auto makeList = [&](const QString& caption, const char* name) {
        auto* group = new QGroupBox(caption, this);
        auto* inner = new QVBoxLayout(group);
        auto* list = new QListWidget(group);
        list->setObjectName(name);
        list->setIconSize(QSize(16, 16));
        list->setUniformItemSizes(true);
        inner->addWidget(list);
        lists->addWidget(group);
        return list;
    };
    lst_Chart = makeList(QStringLiteral("기술적 지표"), "lst_Chart");
    lst_Signal = makeList(QStringLiteral("시스템 매매"), "lst_Signal");
    box->addLayout(lists, 1);
    AddDialogButtons(this, box, QStringLiteral("확인"), "btn_Ok", "btn_Cancel", [this] { btn_OkClick(); });
    resize(420, 460);

    if (FToolBarMgr == nullptr)
        return;
    for (int i = 0; i < FToolBarMgr->Count(); ++i) {
        TToolBarItem* item = FToolBarMgr->Items(i);
        // Any chart type other than ctSignal goes to the indicator list, so the signal list holds
        // only ctSignal items.
        QListWidget* list = item->FChartType == ctSignal ? lst_Signal : lst_Chart;
        auto* row = new QListWidgetItem(QIcon(item->Glyph), QString::fromStdString(item->FStrategy), list);
        row->setSizeHint(QSize(0, 17));
        // Made checkable here; the initial check mirrors the item's current visibility, so
        // pressing OK without changes leaves every item as it was.
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(item->Visible() ? Qt::Checked : Qt::Unchecked);
        row->setData(Qt::UserRole, i);
    }
}

void TfrmShortBtnEditor::btn_OkClick()
{
    if (FToolBarMgr == nullptr)
        return;
    for (QListWidget* list : {lst_Chart, lst_Signal})
        for (int r = 0; r < list->count(); ++r) {
            QListWidgetItem* row = list->item(r);
            // The stored index is looked up again; a row whose index yields no item is skipped.
            if (TToolBarItem* item = FToolBarMgr->Items(row->data(Qt::UserRole).toInt()))
                item->SetVisible(row->checkState() == Qt::Checked);
        }
}
