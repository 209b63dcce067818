#pragma once
// "동방향": on 30-minute charts, a translucent area under the bar lows
// coloured by whether the bar moves the way the last five trading days did
// (the close against the close five days before, against the 5-bar average,
// and the average's direction), in stronger colours beyond the month open.
#include "UKivFuncInter.h"

class TSameWayFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal);

    void Reset() override;
    void Execute(int Index) override;

    static constexpr TColor PowerUpColor = 0x3333FF;
    static constexpr TColor PowerDownColor = 0x717171;
    static constexpr TColor UpColor = 0xFF00FF;
    static constexpr TColor PreUpColor = 0x55AAFF;
    static constexpr TColor DownColor = 0xFFB9B9;
    static constexpr TColor PreDownColor = 0xFFFF78;
    static constexpr TColor White = 0xFFFFFF;
    // The colour of the signs SC (close against the close five days before),
    // SM (close against the 5-bar average) and R (the average's direction),
    // before the month-open step.
    static TColor WayColor(int SC, int R, int SM);

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlot;

};
