#include "UKivChartBar.h"

#include "UKivChart.h"

void TChartBar::SetTrackPosition(int Value)
{
    FTrack.Position = Value;
    if (FTrack.Tag == 0)
        if (TChartSetupPropItem* item = FOwner->Prop().CurrentProp())
            item->SetViewCount(Value);
}

void TChartBar::ChangeTrack()
{
    FOwner->bottomAxis().setMinMax(FScroll.Position - 0.5, FScroll.Position + FScroll.PageSize);
    FOwner->ChartDraw().ChangeSize();
}
