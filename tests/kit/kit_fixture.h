#pragma once
// A chart laid out as the engine lays out its cells: 1000 x 600, margins
// 55/0/55/0, the bottom axis over -0.5..n with a 20 px right gap, a price
// pane axis at 0-60 % (offsets 36/18) and a lower pane axis at 60-100 %
// (offsets 18/5).
#include "KitChart.h"
#include "KitSeriesKinds.h"

#include <QCoreApplication>
#include <QImage>
#include <filesystem>
#include <memory>
#include <string>

#include "test_env.h"

namespace kittest {

struct Panes {
    explicit Panes(int bars = 10)
    {
        chart = std::make_unique<kit::Chart>();
        chart->setAttribute(Qt::WA_DontShowOnScreen);
        chart->resize(1000, 600);
        chart->setMargins(55, 0, 55, 0);
        chart->bottomAxis().setMinMax(-0.5, bars);
        chart->bottomAxis().setMaximumOffset(20);
        chart->bottomAxis().gridVisible = false;
        price = chart->addCustomAxis(kit::Axis::Orientation::Vertical);
        price->setStartPosition(0);
        price->setEndPosition(60);
        price->setMaximumOffset(36);
        price->setMinimumOffset(18);
        price->labelsSize = 55;
        price->gridVisible = false;
        lower = chart->addCustomAxis(kit::Axis::Orientation::Vertical);
        lower->setStartPosition(60);
        lower->setEndPosition(100);
        lower->setMaximumOffset(18);
        lower->setMinimumOffset(5);
        lower->labelsSize = 55;
        lower->gridVisible = false;
    }
    std::unique_ptr<kit::Chart> chart;
    kit::Axis* price = nullptr;
    kit::Axis* lower = nullptr;
};

inline kit::Color pixel(const QImage& img, int x, int y)
{
    return kit::fromQColor(img.pixelColor(x, y));
}

// Saves an image for people to look at.
inline void save(const QImage& img, const std::string& name)
{
    img.save(QString::fromStdString((kivtest::outputDir() / (name + ".png")).string()));
}

inline kit::MouseEvent mouse(kit::MouseAction a, int x = 100, int y = 100, kit::MouseButton b = kit::MouseButton::Left)
{
    kit::MouseEvent e;
    e.action = a;
    e.button = b;
    e.x = x;
    e.y = y;
    return e;
}

inline void processEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace kittest
