// The mouse wheel over the chart library's combo and spin boxes as a trader
// scrolls past them: the search page's group box (each change asks for a
// search) and the boxes in the indicator setup's plot list and plot editor
// (a plot's style, its line width) change only once the trader clicked them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "UKivSetupPlot.h"
#include "UKivSetupStrategy.h"
#include "UProp.h"
#include "panel_fixture.h"
#include "wheel.h"

using namespace hosttest;

TEST_F(PanelFixture, AWheelChangesOnlyTheBoxTheTraderClicked)
{
    Start();
    TfrmProp& prop = *form->frmProp();
    prop.btn_Search->click();
    TfrmProp02& search = *prop.frmCodeSearch;
    THostLists& lists = form->Lists();
    lists.SearchGroups = {"정배열 초기", "골든크로스", "신고가 돌파"};
    lists.OnChanged(3);
    search.cb_Search->setCurrentIndex(0);
    Pump();
    notices.clear();
    const auto searches = [this] {
        Pump();
        std::vector<std::string> asked;
        for (const auto& [code, text] : notices)
            if (code == zelhost::CHN_SEARCH_SELECT)
                asked.push_back(text);
        notices.clear();
        return asked;
    };
    testwheel::notch(search.cb_Search);
    EXPECT_EQ(search.cb_Search->currentIndex(), 0);
    EXPECT_EQ(searches(), std::vector<std::string>{});
    ASSERT_TRUE(testwheel::clickInto(search.cb_Search));
    testwheel::notch(search.cb_Search);
    EXPECT_EQ(search.cb_Search->currentIndex(), 1);
    EXPECT_EQ(searches(), std::vector<std::string>{"골든크로스"});

    // The indicator setup's plot page: a style box in the plot list and the
    // line width of the plot editor.
    TSetupChartItem item;
    item.Strategy = "시험지표";
    item.ChartType = ctChart;
    item.AddPlot("선1", "LINE", 1);
    item.AddPlot("선2", "LINE", 1);
    TfrmSetupStrategy dialog;
    dialog.SetSetupItem(&item);
    dialog.FormShow();
    dialog.show();
    dialog.pg_Setup->setCurrentIndex(1);
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }));
    auto* style = qobject_cast<QComboBox*>(dialog.md_Plot->cellWidget(0, 1));
    ASSERT_NE(style, nullptr);
    ASSERT_NE(dialog.frmPlot(), nullptr);
    auto* width = dialog.frmPlot()->findChild<QSpinBox*>("LINEWIDTH");
    ASSERT_NE(width, nullptr);
    width->setValue(3);
    TfrmSetupPlot* editor = dialog.frmPlot();
    testwheel::notch(width);
    Pump();
    EXPECT_EQ(width->value(), 3);
    testwheel::notch(style);
    Pump();
    EXPECT_EQ(style->currentText(), "선 차트");
    ASSERT_EQ(dialog.frmPlot(), editor) << "the style stayed, and so did its editor";
    dialog.btn_OkClick();
    EXPECT_EQ(item.Plots.Find("선1")->SeriesName(), "LINE");
    EXPECT_EQ(item.Plots.Find("선1")->PlotVars.Find("LINEWIDTH")->AsInteger(), 3);

    ASSERT_TRUE(testwheel::clickInto(width));
    testwheel::notch(width);
    EXPECT_EQ(width->value(), 2);
}
