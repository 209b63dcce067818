// "마틴게일6개월": on day charts, while the 6-month average of the monthly
// closes rises, a band around the 5-month average ending last month: the
// average in blue, 105 %, 90 % and 80 % of it in red. A flat or falling
// average puts the four lines at 0.
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSubLineFrame.h"

using namespace kivreg;

class TMGSubLine : public TSubLineFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override
    {
        FUseMon = true;
        TInterFunction::Reset();
    }

    void Execute(int Index) override
    {
        TSignalFunction::Execute(Index);
        const int m = FMonC ? FMonC->Count() : 0;
        if (Period() != 1 || m < 3) {
            FError = true;
            return;
        }
        const double b = Ma(FMonC, m - 1, 6) > Ma(FMonC, m - 2, 6) ? Ma(FMonC, m - 2, 5) : 0;
        BandLines("마틴게일6개월", b);
    }
};

namespace kivclass {
extern const TFunctionClassInfo TMGSubLine = MakeFunctionClass<::TMGSubLine>("TMGSubLine");
}  // namespace kivclass

void TMGSubLine::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "주가보조선", "마틴게일6개월", ctChart, csCandle, true);
}

void TMGSubLine::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("마틴게일6개월", "LINE", 1), {ltStrategy});
    SubLineBase(Item, "마틴게일6개월", 4, 1);
    RegBandLines(Item);
}
