#pragma once
// Tool bases: objects on the chart's tool list that draw in the frame's two
// tool phases or in the overlay, and receive mouse events after the chart.
#include "KitTypes.h"

#include <QString>
#include <any>
#include <memory>

namespace kit {

class Axis;
class Canvas;
class Chart;
class Series;

enum class DrawPhase { BeforeSeries, AfterDraw };

class Tool {
public:
    explicit Tool(Chart* chart = nullptr);
    virtual ~Tool();
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    Chart* chart() const { return chart_; }
    // Joins the end of the chart's tool list (nullptr: leaves it).
    virtual void setChart(Chart* chart);
    bool active() const { return active_; }
    // Marks the frame dirty; tools that draw only in the overlay override it.
    virtual void setActive(bool v);
    int tag = 0;
    std::any owner;
    template <class T> T* ownerAs() const
    {
        auto p = std::any_cast<T*>(&owner);
        return p ? *p : nullptr;
    }
    // The name its editor form is registered under (KitToolClasses.h);
    // empty: it has none.
    virtual QString editorClassName() const { return {}; }
    // What the tool is, in a few words and in a sentence.
    virtual QString description() const { return {}; }
    virtual QString longDescription() const { return {}; }
    // Shared with the dispatch loop: false once the tool is destroyed.
    const std::shared_ptr<bool>& aliveToken() const { return alive_; }

protected:
    friend class Chart;
    virtual void chartEvent(DrawPhase, Canvas&) {}
    virtual void mouseEvent(const MouseEvent&) {}
    virtual void drawOverlay(Canvas&) {}
    // A series or axis of the chart is going away.
    virtual void seriesRemoved(Series*) {}
    virtual void axisRemoved(Axis*) {}
    // Another tool left the chart.
    virtual void toolRemoved(Tool*) {}
    // The chart died first: the tool is off its list now.
    virtual void chartDestroyed() {}
    // The mouse left the chart widget.
    virtual void mouseLeft() {}
    void setActiveFlag(bool v) { active_ = v; }

private:
    Chart* chart_ = nullptr;
    bool active_ = true;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A tool bound to one series; the binding is cleared when the series leaves.
class SeriesTool : public Tool {
public:
    using Tool::Tool;
    Series* series() const { return series_; }
    virtual void setSeries(Series* s) { series_ = s; }

protected:
    void seriesRemoved(Series* s) override
    {
        if (s == series_)
            series_ = nullptr;
    }

private:
    Series* series_ = nullptr;
};

// A tool bound to one axis; a deleted custom axis falls back to the left or
// bottom axis.
class AxisTool : public Tool {
public:
    using Tool::Tool;
    Axis* axis() const { return axis_; }
    void setAxis(Axis* a) { axis_ = a; }

protected:
    void axisRemoved(Axis* a) override;
    void chartDestroyed() override { axis_ = nullptr; } // its axes died with it

private:
    Axis* axis_ = nullptr;
};

} // namespace kit
