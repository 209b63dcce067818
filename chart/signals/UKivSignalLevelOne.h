#pragma once
// "LevelOne": the trend entries labelled with the close (and "G" on the first
// bar of a day away from the 20-bar average); mode "2" adds the add-on marks
// "LevelOne2", mode "3" the clear marks as well.
#include "UKivSignalTrend.h"

class TLevelOneSignal : public TTrendSignal {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Execute(int Index) override;
};
