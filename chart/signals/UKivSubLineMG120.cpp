// "마틴게일120일": on day charts, while the 120-day average of the daily
// closes rises, a band around the 119-day average (ending today once the
// bar carries a time of the session up to 16:00, else ending yesterday):
// the average in blue, 105 %, 90 % and 80 % of it in red. A flat or falling
// average puts the four lines at 0.
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSubLineFrame.h"

using namespace kivreg;

class TMG120SubLine : public TSubLineFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override
    {
        FUseDay = true;
        TInterFunction::Reset();
    }

    void Execute(int Index) override
    {
        TSignalFunction::Execute(Index);
        const int n = FDayC ? FDayC->Count() : 0;
        if (Period() != 1 || n < 3) {
            FError = true;
            return;
        }
        double b = 0;
        if (Ma(FDayC, n - 1, 120) > Ma(FDayC, n - 2, 120)) {
            const long long t = TimeNumber();
            b = t != 0 && t <= 16000000 ? Ma(FDayC, n - 1, 119) : Ma(FDayC, n - 2, 119);
        }
        BandLines("마틴게일120일", b);
    }
};

namespace kivclass {
extern const TFunctionClassInfo TMG120SubLine = MakeFunctionClass<::TMG120SubLine>("TMG120SubLine");
}  // namespace kivclass

void TMG120SubLine::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "주가보조선", "마틴게일120일", ctChart, csCandle, true);
}

void TMG120SubLine::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("마틴게일120일", "LINE", 1), {ltStrategy});
    SubLineBase(Item, "마틴게일120일", 4, 1);
    RegBandLines(Item);
}
