/*
 * Updates the left panel's host-filled lists and the search's waiting state, calling OnChanged
 * with the page number after each change, and ends a chart's mouse mode with or without a toolbar.
 */
#include "UHostPanels.h"

#include "UKivChart.h"

namespace {

bool Blank(const std::string& Text)
{
    // True for an empty string or one of only spaces and tabs.
    return Text.find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

void THostLists::Clear(int Type)
{
    if (Type == 2) {
        InterestRows.clear();
    } else if (Type == 3) {
        SearchRows.clear();
        SearchTime.clear();
        SearchWaiting = false;
    } else {
        // Any other type changes nothing and calls OnChanged for nothing.
        return;
    }
    if (OnChanged)
        OnChanged(Type);
}

void THostLists::AddSearchRow(const std::string& Code, const std::string& Name, const std::string& Time)
{
    // A row is stored as "code=name" unless both parts are blank. The time and the waiting state
    // are updated either way: a blank pair sets only the answer's time.
    if (!Blank(Code) || !Blank(Name))
        SearchRows.push_back(Code + "=" + Name);
    SearchTime = Time;
    SearchWaiting = false;
    if (OnChanged)
        OnChanged(3);
}

void THostLists::SearchSent()
{
    SearchWaiting = true;
    if (OnChanged)
        OnChanged(3);
}

void EndChartMode(IHostToolbar* Toolbar, TKivChart* Chart)
{
    if (Toolbar)
        Toolbar->EndMode(Chart);
    else if (Chart)
        Chart->ChartCursor().SetMode(cmNormal);
}
