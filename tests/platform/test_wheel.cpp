// The mouse wheel over combo boxes and spin boxes: a box the user has not
// clicked keeps its value and the page that holds it scrolls on; a box the
// user clicked takes the wheel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include "platform/qt.h"
#include "wheel.h"

TEST(WheelRule, OnlyAClickedComboOrSpinBoxTakesTheWheelOtherwiseItsPageScrolls)
{
    platform::qt::install();
    // A page taller than its window, with a combo box and a spin box on it,
    // and a table with a combo box in a cell.
    QScrollArea area;
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* combo = new QComboBox;
    combo->addItems({"가", "나", "다"});
    auto* editable = new QComboBox;
    editable->setEditable(true);
    editable->addItems({"1", "2", "3"});
    auto* spin = new QSpinBox;
    spin->setRange(0, 100);
    spin->setValue(50);
    auto* table = new QTableWidget(30, 1);
    auto* cellBox = new QComboBox;
    cellBox->addItems({"선", "점"});
    table->setCellWidget(0, 0, cellBox);
    table->setFixedHeight(120);
    for (QWidget* w : std::initializer_list<QWidget*>{combo, editable, spin, table})
        column->addWidget(w);
    column->addStretch(1);
    page->setMinimumHeight(1200);
    area.setWidget(page);
    area.resize(300, 400);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &area; }));

    struct Case {
        const char* name;
        QWidget* box;
        QScrollBar* scrolls; // what the wheel moves instead
        std::function<QString()> value;
    };
    const Case cases[] = {
        {"combo box", combo, area.verticalScrollBar(), [&] { return combo->currentText(); }},
        {"editable combo box", editable, area.verticalScrollBar(), [&] { return editable->currentText(); }},
        {"spin box", spin, area.verticalScrollBar(), [&] { return spin->text(); }},
        {"combo box in a table cell", cellBox, table->verticalScrollBar(), [&] { return cellBox->currentText(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        area.verticalScrollBar()->setValue(0);
        table->verticalScrollBar()->setValue(0);
        table->setFocus();
        QCoreApplication::processEvents();
        const QString before = c.value();
        testwheel::notch(c.box);
        EXPECT_EQ(c.value(), before);
        EXPECT_FALSE(c.box->hasFocus());
        EXPECT_GT(c.scrolls->value(), 0) << "the wheel went on to what holds the box";

        // Back in sight and clicked (a combo box's list closed again), the
        // box takes the wheel.
        c.scrolls->setValue(0);
        ASSERT_TRUE(testwheel::clickInto(c.box));
        testwheel::notch(c.box);
        EXPECT_NE(c.value(), before);
        EXPECT_EQ(c.scrolls->value(), 0);
    }
}
