/*
 * Registers "주식비율" as bars on a fixed 0 to 100 scale. On charts of period 1, each bar's close, its
 * 5-, 20-, 60- and 240-bar averages, Simrido, two MaUpDown directions and two MaGoldDead results
 * are gathered into TInputs. Ratio turns them into a share through an ordered table, and the share
 * is plotted in clSignalRed. Execute flags an error when there is no quote.
 */
#include "UKivFuncStockRatio.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TStockRatioFunction =
    MakeFunctionClass<::TStockRatioFunction>("TStockRatioFunction");
}  // namespace kivclass

void TStockRatioFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "", "주식비율", ctChart, csChart, true);
}

void TStockRatioFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.Section = "VEZ 지표";
    Legend(Item.AddPlot("주식비율", "VOLUME", 1), {ltStrategy});
    Item.AddBase("기준", 0.0, 0, 1, 0, false);
}

void TStockRatioFunction::Initialize()
{
    // The scale is fixed to 0 to 100 before the base Initialize runs, so the axis does not follow
    // the plotted shares.
    FFixedMaxMin = true;
    FMinValue = 0;
    FMaxValue = 100;
    TInterFunction::Initialize();
}

void TStockRatioFunction::Reset()
{
    FPlot = FindPlot("주식비율");
    TInterFunction::Reset();
}

void TStockRatioFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (!FQuoteValue) {
        FError = true;
        return;
    }
    // Execute lets CalcWave run from bar 20, but CalcWave returns before bar 240, so bars 0 to 239
    // get no bar.
    if (Period() == 1 && Index > 19) CalcWave(Index);
}

// Rows are tried in order and the first that holds wins, so later rows only see cases the earlier
// ones rejected. For example, with m5 110, m20 105, m60 100 and m240 90, D5 -1 gives 80 at the
// third row. D5 0 skips the first three rows and still gives 80 at the row m60 > m240, m5 > m60.
// When no row holds, the share is 0.
int TStockRatioFunction::Ratio(const TInputs& In)
{
    const double c = In.C, m5 = In.M5, m20 = In.M20, m60 = In.M60, m240 = In.M240;
    const bool order = m5 > m20 && m20 > m60 && m60 > m240;
    const bool upperThree = m20 > m60 && m60 > m240;
    if (order && In.D5 == 1 && In.S < 75) return 90;
    if (order && In.D5 == 1 && In.S >= 75) return 85;
    if (order && In.D5 == -1) return 80;
    if (m5 < m20 && upperThree && In.D5 == 1) return 70;
    if (m5 < m20 && upperThree && In.D5 == -1) return 50;
    if (m60 > m240 && m5 > m60) return 80;
    if (m60 > m240 && m5 < m60 && In.G60 == 1) return 70;
    if (m60 > m20 && m20 > m240 && In.G20 == 1) return 50;
    if (m60 > m20 && m20 > m240 && In.G20 == -1) return 10;
    if (m20 > m240 && In.D240 == 1 && In.D5 == 1 && m20 < m60 && c > m5) return 30;
    if (m20 > m60 && m60 > m5 && In.D5 == -1) return 20;
    if (m20 > m60 && m60 > m5 && In.D5 == 1) return 30;
    if (m60 > m20 && m5 > m20 && In.D5 == -1) return 20;
    if (m240 > m5 && m5 > m60 && m60 > m20 && In.D5 == -1) return 50;
    if (m240 > m5 && m5 > m60 && m60 > m20 && In.D5 == 1) return 55;
    if (m240 > m60 && m20 > m60 && c < m20 && In.D5 == -1) return 5;
    if (m240 > m60 && m20 > m60 && c < m20 && In.D5 == 1) return 15;
    return 0;
}

void TStockRatioFunction::CalcWave(int Start)
{
    // The 240-bar average needs 240 closes up to Start, so earlier bars plot nothing.
    if (Start < 240) return;
    TInputs in{};
    in.C = FC->GetValue(Start);
    in.M5 = Ma(FC, Start, 5);
    in.M20 = Ma(FC, Start, 20);
    in.M60 = Ma(FC, Start, 60);
    in.M240 = Ma(FC, Start, 240);
    in.S = Simrido(FC, Start, 10);
    in.D5 = MaUpDown(FC, Start, 5);
    in.D240 = MaUpDown(FC, Start, 240);
    in.G20 = MaGoldDead(FO, FC, Start, 20, 3);
    in.G60 = MaGoldDead(FO, FC, Start, 60, 3);
    PlotEx(Ratio(in), FPlot, clSignalRed);
}
