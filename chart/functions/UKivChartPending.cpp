// Catalogue descriptions of the chart function classes that cannot compute
// yet. Each placeholder registers exactly as its class will (section,
// strategy, chart and band type, modes, parameters, plots and base lines), so
// the catalogue's order, period groups and stored layouts are complete. Its
// class entry creates no function, so a chart shows nothing for it, and the
// indicator lists mark it as computing nothing yet (ListCaption).
//
// Each class is one block, from its "// <position> <strategy>" line to its
// kivclass definition. When a class is built, its block moves (cut, never
// retyped) into the class's own unit: the two operations become the class's
// RegClass and RegSetup (the helpers they call are in UKivFuncRegister.h),
// the kivclass line becomes MakeFunctionClass<...>, and the block leaves this
// file.
#include "UKivChartRegistry.h"
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace {

constexpr TFunctionClassInfo Pending(const char* Name, void (*RegClass)(TSetupChartItem&),
    void (*RegSetup)(TSetupChartItem&))
{
    TFunctionClassInfo info;
    info.ClassName = Name;
    info.RegClass = RegClass;
    info.RegSetup = RegSetup;
    return info;
}

} // namespace

// 12 일별 순매매
static void TTraderDayFunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "순매매 지표", "일별 순매매", ctChart, csChart, false);
    Item.AddMode("외국인+기관", "외국인+기관 일별 순매매");
    Item.AddMode("외국인", "외국인 일별 순매매");
    Item.AddMode("기  관", "기관   일별 순매매");
}
static void TTraderDayFunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("일별순매수", "UPDOWN", 1), {ltStrategy, ltMode});
    Item.AddBase("기준", 0.0, 0, 1, 0, false);
}
const TFunctionClassInfo kivclass::TTraderDayFunction = Pending("TTraderDayFunction", &TTraderDayFunction_RegClass, &TTraderDayFunction_RegSetup);

// 13 일중 순매매
static void TTraderTodayFunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "VEZ 지표", "일중 순매매", ctChart, csChart, true);
    Item.Multiplier = 1;
}
static void TTraderTodayFunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    {
        TSetupChartPlot* plot = Legend(Item.AddPlot("기관", "LINE", 1), {ltStrategy, ltTitle, ltColorValue});
        plot->PlotVars.AddVar("COLOR", V(0xFF0000));
        plot->PlotVars.AddVar("LINEWIDTH", N(2));
    }
    {
        TSetupChartPlot* plot = Legend(Item.AddPlot("외국인", "LINE", 1), {ltTitle, ltColorValue});
        plot->PlotVars.AddVar("COLOR", V(0x0000FF));
        plot->PlotVars.AddVar("LINEWIDTH", N(2));
    }
    {
        TSetupChartPlot* plot = Legend(Item.AddPlot("개인", "LINE", 1), {ltTitle, ltColorValue});
        plot->PlotVars.AddVar("COLOR", V(0x008000));
        plot->PlotVars.AddVar("LINEWIDTH", N(2));
    }
    Item.AddBase("기준", 0.0, 0, 1, 0, false);
    Item.AddVar("주기", N(5));
}
const TFunctionClassInfo kivclass::TTraderTodayFunction = Pending("TTraderTodayFunction", &TTraderTodayFunction_RegClass, &TTraderTodayFunction_RegSetup);

// 14 일중KOSPI순매매
static void TTraderTodayKospiFunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "VEZ 지표", "일중KOSPI순매매", ctChart, csChart, true);
    Item.Multiplier = 100000;
}
static void TTraderTodayKospiFunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    {
        TSetupChartPlot* plot = Legend(Item.AddPlot("기관", "LINE", 1), {ltStrategy, ltTitle, ltColorValue});
        plot->PlotVars.AddVar("COLOR", V(0xFF0000));
        plot->PlotVars.AddVar("LINEWIDTH", N(2));
    }
    {
        TSetupChartPlot* plot = Legend(Item.AddPlot("외국인", "LINE", 1), {ltTitle, ltColorValue});
        plot->PlotVars.AddVar("COLOR", V(0x0000FF));
        plot->PlotVars.AddVar("LINEWIDTH", N(2));
    }
    {
        TSetupChartPlot* plot = Legend(Item.AddPlot("개인", "LINE", 1), {ltTitle, ltColorValue});
        plot->PlotVars.AddVar("COLOR", V(0x008000));
        plot->PlotVars.AddVar("LINEWIDTH", N(2));
    }
    Item.AddBase("기준", 0.0, 0, 1, 0, false);
}
const TFunctionClassInfo kivclass::TTraderTodayKospiFunction = Pending("TTraderTodayKospiFunction", &TTraderTodayKospiFunction_RegClass, &TTraderTodayKospiFunction_RegSetup);

// 31 호가잔량
static void THogaQtyFunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "시장 지표", "호가잔량", ctChart, csChart, true);
    Item.Multiplier = 1;
}
static void THogaQtyFunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("호가잔량", "CANDLE", 1), {ltTitle, ltValue});
    {
        TSetupChartPlot* plot = Legend(Item.AddPlot("MA5", "LINE", 1), {ltTitle, ltValue});
        plot->PlotVars.AddVar("COLOR", V(0x000000));
        plot->PlotVars.AddVar("LINEWIDTH", N(2));
    }
    {
        TSetupChartPlot* plot = Legend(Item.AddPlot("MA20", "LINE", 1), {ltTitle, ltValue});
        plot->PlotVars.AddVar("COLOR", V(0x0000FF));
        plot->PlotVars.AddVar("LINEWIDTH", N(2));
    }
    Item.AddBase("현재가", 0.0, 0, 2, 0, true);
}
const TFunctionClassInfo kivclass::THogaQtyFunction = Pending("THogaQtyFunction", &THogaQtyFunction_RegClass, &THogaQtyFunction_RegSetup);

// 32 호가건수
static void THogaCntFunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "시장 지표", "호가건수", ctChart, csChart, true);
    Item.Multiplier = 1;
}
static void THogaCntFunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("호가건수", "CANDLE", 1), {ltTitle, ltValue});
}
const TFunctionClassInfo kivclass::THogaCntFunction = Pending("THogaCntFunction", &THogaCntFunction_RegClass, &THogaCntFunction_RegSetup);

// 33 매수매도거래량
static void TUpDownVolumeFunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "시장 지표", "매수매도거래량", ctChart, csChart, false);
    Item.Multiplier = 1;
}
static void TUpDownVolumeFunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("매수매도거래량", "UPDOWN", 1), {ltTitle, ltValue});
    Item.AddVar("수량제한", N(0));
    Item.AddBase("기준", 0.0, 0, 1, 0, false);
}
const TFunctionClassInfo kivclass::TUpDownVolumeFunction = Pending("TUpDownVolumeFunction", &TUpDownVolumeFunction_RegClass, &TUpDownVolumeFunction_RegSetup);

// 59 원웨이
static void TOneWaySignal_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "VEZ 시스템", "원웨이", ctSignal, csCandle, true);
}
static void TOneWaySignal_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("원웨이", "SELLBUY", 1), {ltStrategy, ltMode});
    Item.Bases.AddBaseLine(0, "원웨이")->Width = 2;
    Item.Bases.Find("원웨이")->ValueVisible = true;
}
const TFunctionClassInfo kivclass::TOneWaySignal = Pending("TOneWaySignal", &TOneWaySignal_RegClass, &TOneWaySignal_RegSetup);

// 60 해선원웨이
static void TOverOneWaySignal_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "VEZ 시스템", "해선원웨이", ctSignal, csCandle, true);
}
static void TOverOneWaySignal_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("해선원웨이", "SELLBUY", 1), {ltStrategy, ltMode});
    Item.Bases.AddBaseLine(0, "해선원웨이")->Width = 2;
    Item.Bases.Find("해선원웨이")->ValueVisible = true;
}
const TFunctionClassInfo kivclass::TOverOneWaySignal = Pending("TOverOneWaySignal", &TOverOneWaySignal_RegClass, &TOverOneWaySignal_RegSetup);

// 65 녹색꿀벌
static void TGreenBeeSignal_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "VEZ 시스템", "녹색꿀벌", ctSignal, csCandle, true);
}
static void TGreenBeeSignal_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("녹색꿀벌", "SELLBUY", 1), {ltStrategy, ltMode});
}
const TFunctionClassInfo kivclass::TGreenBeeSignal = Pending("TGreenBeeSignal", &TGreenBeeSignal_RegClass, &TGreenBeeSignal_RegSetup);

// 74 월일동
static void TMonDaySameSignal_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "VEZ 시스템", "월일동", ctSignal, csCandle, true);
}
static void TMonDaySameSignal_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("월일동", "SELLBUY", 1), {ltStrategy, ltMode});
}
const TFunctionClassInfo kivclass::TMonDaySameSignal = Pending("TMonDaySameSignal", &TMonDaySameSignal_RegClass, &TMonDaySameSignal_RegSetup);

// 75 데이매도
static void TDaySellSignal_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "VEZ 시스템", "데이매도", ctSignal, csCandle, true);
}
static void TDaySellSignal_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("데이매도", "SELLBUY", 1), {ltStrategy, ltMode});
}
const TFunctionClassInfo kivclass::TDaySellSignal = Pending("TDaySellSignal", &TDaySellSignal_RegClass, &TDaySellSignal_RegSetup);

// 89 시가
static void TOpenSubLine_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "주가보조선", "시가", ctChart, csCandle, true);
    Item.AddMode("기본", "단색 표시");
    Item.AddMode("깜박", "색 깜박 표시");
}
static void TOpenSubLine_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("시가", "LINE", 1), {ltStrategy, ltMode});
    SubLineBase(Item, "시가", 2, 0);
}
const TFunctionClassInfo kivclass::TOpenSubLine = Pending("TOpenSubLine", &TOpenSubLine_RegClass, &TOpenSubLine_RegSetup);

// 90 현재가
static void TCloseSubLine_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "주가보조선", "현재가", ctChart, csCandle, true);
}
static void TCloseSubLine_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("현재가", "LINE", 1), {ltStrategy, ltMode});
    SubLineBase(Item, "현재가", 2, 0);
}
const TFunctionClassInfo kivclass::TCloseSubLine = Pending("TCloseSubLine", &TCloseSubLine_RegClass, &TCloseSubLine_RegSetup);

// 91 월시가
static void TMonOpenSubLine_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "주가보조선", "월시가", ctChart, csCandle, true);
}
static void TMonOpenSubLine_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("월시가", "LINE", 1), {ltStrategy});
    SubLineBase(Item, "월시가", 2, 0);
}
const TFunctionClassInfo kivclass::TMonOpenSubLine = Pending("TMonOpenSubLine", &TMonOpenSubLine_RegClass, &TMonOpenSubLine_RegSetup);

// 92 전일종가
static void TPrePriceSubLine_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "주가보조선", "전일종가", ctChart, csCandle, true);
}
static void TPrePriceSubLine_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("전일종가", "LINE", 1), {ltStrategy});
    SubLineBase(Item, "전일종가", 2, 0);
}
const TFunctionClassInfo kivclass::TPrePriceSubLine = Pending("TPrePriceSubLine", &TPrePriceSubLine_RegClass, &TPrePriceSubLine_RegSetup);

// 93 기준선
static void TBaseSubLine_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "주가보조선", "기준선", ctChart, csCandle, false);
}
static void TBaseSubLine_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("기준선", "LINE", 1), {ltStrategy, ltMode});
    SubLineBase(Item, "기준선", 2, 0);
}
const TFunctionClassInfo kivclass::TBaseSubLine = Pending("TBaseSubLine", &TBaseSubLine_RegClass, &TBaseSubLine_RegSetup);

// 143 마틴게일6개월
static void TMGSubLine_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "주가보조선", "마틴게일6개월", ctChart, csCandle, true);
}
static void TMGSubLine_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("마틴게일6개월", "LINE", 1), {ltStrategy});
    SubLineBase(Item, "마틴게일6개월", 4, 1);
    Legend(Item.AddPlot("마틴게일5%", "LINE", 1), {});
    SubLineBase(Item, "마틴게일5%", 1, 1);
    Legend(Item.AddPlot("마틴게일-10%", "LINE", 1), {});
    SubLineBase(Item, "마틴게일-10%", 1, 1);
    Legend(Item.AddPlot("마틴게일-20%", "LINE", 1), {});
    SubLineBase(Item, "마틴게일-20%", 1, 1);
}
const TFunctionClassInfo kivclass::TMGSubLine = Pending("TMGSubLine", &TMGSubLine_RegClass, &TMGSubLine_RegSetup);

// 144 마틴게일120일
static void TMG120SubLine_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "주가보조선", "마틴게일120일", ctChart, csCandle, true);
}
static void TMG120SubLine_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("마틴게일120일", "LINE", 1), {ltStrategy});
    SubLineBase(Item, "마틴게일120일", 4, 1);
    Legend(Item.AddPlot("마틴게일5%", "LINE", 1), {});
    SubLineBase(Item, "마틴게일5%", 1, 1);
    Legend(Item.AddPlot("마틴게일-10%", "LINE", 1), {});
    SubLineBase(Item, "마틴게일-10%", 1, 1);
    Legend(Item.AddPlot("마틴게일-20%", "LINE", 1), {});
    SubLineBase(Item, "마틴게일-20%", 1, 1);
}
const TFunctionClassInfo kivclass::TMG120SubLine = Pending("TMG120SubLine", &TMG120SubLine_RegClass, &TMG120SubLine_RegSetup);

// 145 Turn&Cross
static void TTCSubLine_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "주가보조선", "Turn&Cross", ctChart, csCandle, true);
}
static void TTCSubLine_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("Turn&Cross", "LINE", 1), {ltStrategy});
    SubLineBase(Item, "Turn&Cross", 2, 0);
}
const TFunctionClassInfo kivclass::TTCSubLine = Pending("TTCSubLine", &TTCSubLine_RegClass, &TTCSubLine_RegSetup);

// 146 연초선
static void TYOpenSubLine_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "주가보조선", "연초선", ctChart, csCandle, true);
}
static void TYOpenSubLine_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("연초선", "LINE", 1), {ltStrategy});
    SubLineBase(Item, "연초선", 2, 0);
}
const TFunctionClassInfo kivclass::TYOpenSubLine = Pending("TYOpenSubLine", &TYOpenSubLine_RegClass, &TYOpenSubLine_RegSetup);

// 147 Turn&Cross20
static void TTC20SubLine_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "주가보조선", "Turn&Cross20", ctChart, csCandle, true);
}
static void TTC20SubLine_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("Turn&Cross20", "LINE", 1), {ltStrategy});
    SubLineBase(Item, "Turn&Cross20", 2, 0);
}
const TFunctionClassInfo kivclass::TTC20SubLine = Pending("TTC20SubLine", &TTC20SubLine_RegClass, &TTC20SubLine_RegSetup);

// 148 추세선
static void TTrendSubLine_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "주가보조선", "추세선", ctChart, csCandle, true);
}
static void TTrendSubLine_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("추세선", "LINE", 1), {ltStrategy});
    SubLineBase(Item, "추세선", 3, 1);
}
const TFunctionClassInfo kivclass::TTrendSubLine = Pending("TTrendSubLine", &TTrendSubLine_RegClass, &TTrendSubLine_RegSetup);
