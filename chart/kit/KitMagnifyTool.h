#pragma once
// The magnifier: state only. Nothing activates it; the mouse-mode owner
// reads its active flag.
#include "KitTool.h"

namespace kit {

class MagnifyTool : public Tool {
public:
    explicit MagnifyTool(Chart* chart = nullptr) : Tool(chart) {}
    int width = 150, height = 150, left = -150, top = 0;
    void setActive(bool v) override { setActiveFlag(v); } // draws nothing: no render
};

} // namespace kit
