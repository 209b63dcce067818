#pragma once
// Whether what a chart's partial repaints left in its frame is what a whole
// render draws: the frame as it stands is compared pixel by pixel with a
// fresh whole render of the same chart. Where they differ, both pictures are
// written as PNG (NAME_ticks.png, NAME_whole.png) for people to look at.
#include <QImage>

#include <string>

#include "KitChart.h"
#include "test_env.h"

namespace kivtest {

// Number of pixels the frame differs in from a whole render (every pixel when
// the sizes differ); the chart is left with the whole render.
inline int PixelsOffTheWholeRender(kit::Chart& chart, const std::string& name)
{
    const QImage afterTicks = chart.frame().copy();
    chart.repaintChart();
    chart.renderFrameIfDirty();
    const QImage whole = chart.frame();
    int differing = 0;
    if (afterTicks.size() != whole.size()) {
        differing = whole.width() * whole.height();
    } else {
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                differing += afterTicks.pixel(x, y) != whole.pixel(x, y);
    }
    if (differing > 0) {
        const auto save = [&](const QImage& image, const char* suffix) {
            image.save(QString::fromStdString((outputDir() / (name + suffix)).string()));
        };
        save(afterTicks, "_ticks.png");
        save(whole, "_whole.png");
    }
    return differing;
}

} // namespace kivtest
