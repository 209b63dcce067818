/*
 * Ties a tool to one chart at a time: registration follows setChart and the destructor, setActive
 * repaints, and an axis tool falls back to a default axis when its own is removed.
 */
#include "KitTool.h"

#include "KitChart.h"

namespace kit {

Tool::Tool(Chart* chart)
{
    if (chart)
        Tool::setChart(chart);
}

Tool::~Tool()
{
    *alive_ = false;
    if (chart_)
        chart_->unregisterTool(this);
}

void Tool::setChart(Chart* chart)
{
    // The early return keeps the same chart from unregistering and registering the tool again.
    if (chart == chart_)
        return;
    if (chart_)
        chart_->unregisterTool(this);
    chart_ = chart;
    if (chart_)
        chart_->registerTool(this);
}

void Tool::setActive(bool v)
{
    if (active_ == v)
        return;
    active_ = v;
    if (chart_)
        chart_->markDirty();
}

void AxisTool::axisRemoved(Axis* a)
{
    if (a != axis_ || !chart())
        return;
    // A removed vertical axis falls back to the left axis, any other to the bottom axis.
    axis_ = a->isVertical() ? &chart()->leftAxis() : &chart()->bottomAxis();
}

} // namespace kit
