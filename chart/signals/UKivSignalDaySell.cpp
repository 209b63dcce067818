// "데이매도", on 5-minute charts: sells on bearish bars that close above the
// previous day's close, each later one of the same day closing higher than
// the last one marked.
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalFrame.h"

using namespace kivreg;

class TDaySellSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue*, int iPeriod, int iStep, std::string& Refusal)
    {
        return (iPeriod == 5 && iStep == 5) || RefuseChart(Refusal, "5분봉에서만 사용 가능합니다.");
    }

    void Reset() override
    {
        FUseDay = true;
        FDayPos = 0;
        FClearPrice = 0;
        FSignal = false;
        TInterFunction::Reset();
    }

    void Execute(int Index) override
    {
        TSignalFunction::Execute(Index);
        if (!FQuoteValue) return;
        if (Period() != 5) {
            FError = true;
            return;
        }
        CalcVip1();
    }

private:
    void CalcVip1()
    {
        const int days = FDayC ? FDayC->Count() : 0;
        if (days < 2) {
            FError = true;
            return;
        }
        // A new day forgets the last marked close, unless the previous day's
        // last bar was marked: its close is the new day's first reference.
        if (days != FDayPos + 2) FClearPrice = 0;
        FDayPos = days - 2;
        if (FIsAdd && FSignal) FClearPrice = PrevClose();
        const double c = C();
        if (c > FDayC->GetValue(days - 2) && c > FClearPrice && c < O()) {
            Sell("데이매도", 9, "");
            FSignal = true;
        } else {
            FSignal = false;
            NotSellBuy("데이매도", -1);
        }
    }

    // The number of days in the day aggregate minus 2, as last seen.
    int FDayPos = 0;
    // The close of the last marked bar of the day (0: none).
    double FClearPrice = 0;
    // The bar carries a mark.
    bool FSignal = false;
};

namespace kivclass {
extern const TFunctionClassInfo TDaySellSignal = MakeFunctionClass<::TDaySellSignal>("TDaySellSignal");
}  // namespace kivclass

void TDaySellSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "데이매도", ctSignal, csCandle, true);
}

void TDaySellSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("데이매도", "SELLBUY", 1), {ltStrategy, ltMode});
}
