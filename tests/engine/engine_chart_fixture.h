#pragma once
// A chart for the engine's series and tools: 1000 x 620 without margins, so
// the chart rectangle spans x 0..1000 and y 0..600; the bottom axis over
// 0..100 (10 pixels per bar) and one vertical axis over the whole height at
// 0..600 (1 pixel per unit, value 0 on row 600).
#include "KitAxis.h"
#include "KitChart.h"

#include <QCoreApplication>
#include <QImage>
#include <memory>

namespace enginetest {

struct ChartFixture {
    ChartFixture()
    {
        chart = std::make_unique<kit::Chart>();
        chart->setAttribute(Qt::WA_DontShowOnScreen);
        chart->resize(1000, 620);
        chart->setMargins(0, 0, 0, 0);
        chart->bottomAxis().setMinMax(0, 100);
        chart->bottomAxis().gridVisible = false;
        chart->bottomAxis().labelsVisible = false;
        axis = chart->addCustomAxis(kit::Axis::Orientation::Vertical);
        axis->setMinMax(0, 600);
        axis->gridVisible = false;
        axis->labelsVisible = false;
    }
    // Pixel colour of the rendered chart.
    kit::Color pixel(const QImage& img, int x, int y) const { return kit::fromQColor(img.pixelColor(x, y)); }
    int row(double v) const { return axis->calcPosValue(v); }
    int col(double x) const { return chart->bottomAxis().calcPosValue(x); }

    std::unique_ptr<kit::Chart> chart;
    kit::Axis* axis = nullptr;
};

} // namespace enginetest
