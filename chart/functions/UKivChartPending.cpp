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

// 98 CCI
static void TCCIFunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "추세 지표", "CCI", ctChart, csChart, false);
}
static void TCCIFunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("CCI", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddPlot("SIGNAL", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000080));
    if (Item.Period > 0) {
        Item.AddVar("기간", N(14));
        Item.AddVar("시그널기간", N(9));
    }
    if (Item.Period > 0) {
        Item.AddBase("하단", -100.0, 0, 1, 0, false);
        Item.AddBase("상단", 100.0, 0, 1, 0, false);
    }
}
const TFunctionClassInfo kivclass::TCCIFunction = Pending("TCCIFunction", &TCCIFunction_RegClass, &TCCIFunction_RegSetup);

// 99 MACD
static void TMACDFunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "추세 지표", "MACD", ctChart, csChart, true);
}
static void TMACDFunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("MACD", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddPlot("SIGNAL", "LINE", 1)->PlotVars.AddVar("COLOR", V(0xFF0000));
    if (Item.Period > 0) {
        Item.AddVar("장기", N(26));
        Item.AddVar("단기", N(12));
        Item.AddVar("시그널", N(9));
    }
    if (Item.Period > 0) {
        Item.AddBase("기준", 0.0, 0, 1, 0, false);
    }
}
const TFunctionClassInfo kivclass::TMACDFunction = Pending("TMACDFunction", &TMACDFunction_RegClass, &TMACDFunction_RegSetup);

// 100 Price Ocillator
static void TPRI_OSCfunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "추세 지표", "Price Ocillator", ctChart, csChart, false);
}
static void TPRI_OSCfunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("PRI_OSC", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x008000));
    Item.AddPlot("SIGNAL", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000080));
    if (Item.Period > 0) {
        Item.AddVar("단기", N(5));
        Item.AddVar("장기", N(20));
        Item.AddVar("시그널", N(9));
    }
    if (Item.Period > 0) {
        Item.AddBase("기준", 0.0, 0, 1, 0, false);
    }
}
const TFunctionClassInfo kivclass::TPRI_OSCfunction = Pending("TPRI_OSCfunction", &TPRI_OSCfunction_RegClass, &TPRI_OSCfunction_RegSetup);

// 101 RSI
static void TRSIfunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "변동성 지표", "RSI", ctChart, csChart, true);
}
static void TRSIfunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("RSI", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000000));
    Item.AddPlot("SIGNAL", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x008000));
    if (Item.Period > 0) {
        Item.AddVar("기간", N(14));
        Item.AddVar("시그널", N(9));
    }
    if (Item.Period > 0) {
        Item.AddBase("하단", 30.0, 0, 1, 0, false);
        Item.AddBase("상단", 70.0, 0, 1, 0, false);
    }
}
const TFunctionClassInfo kivclass::TRSIfunction = Pending("TRSIfunction", &TRSIfunction_RegClass, &TRSIfunction_RegSetup);

// 102 지수이격도
static void TSPR_Jfunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "변동성 지표", "지수이격도", ctChart, csChart, true);
}
static void TSPR_Jfunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("지수이격1", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddPlot("이격2", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x008000));
    Item.AddPlot("이격3", "LINE", 1)->PlotVars.AddVar("COLOR", V(0xFF0000));
    Item.AddPlot("이격4", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000000));
    if (Item.Period > 0) {
        Item.AddVar("기간1", N(5));
        Item.AddVar("기간2", N(10));
        Item.AddVar("기간3", N(20));
        Item.AddVar("기간4", N(60));
    }
    if (Item.Period > 0) {
        Item.AddBase("하단", 30.0, 0, 1, 0, false);
        Item.AddBase("상단", 70.0, 0, 1, 0, false);
    }
}
const TFunctionClassInfo kivclass::TSPR_Jfunction = Pending("TSPR_Jfunction", &TSPR_Jfunction_RegClass, &TSPR_Jfunction_RegSetup);

// 103 단순이격도
static void TSPR_Sfunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "변동성 지표", "단순이격도", ctChart, csChart, true);
}
static void TSPR_Sfunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("단순이격1", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddPlot("이격2", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x008000));
    Item.AddPlot("이격3", "LINE", 1)->PlotVars.AddVar("COLOR", V(0xFF0000));
    Item.AddPlot("이격4", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000000));
    if (Item.Period > 0) {
        Item.AddVar("기간1", N(5));
        Item.AddVar("기간2", N(10));
        Item.AddVar("기간3", N(20));
        Item.AddVar("기간4", N(60));
    }
    if (Item.Period > 0) {
        Item.AddBase("하단", 30.0, 0, 1, 0, false);
        Item.AddBase("상단", 70.0, 0, 1, 0, false);
    }
}
const TFunctionClassInfo kivclass::TSPR_Sfunction = Pending("TSPR_Sfunction", &TSPR_Sfunction_RegClass, &TSPR_Sfunction_RegSetup);

// 104 Soch fast
static void TSTOC_FSTfunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "변동성 지표", "Soch fast", ctChart, csChart, true);
}
static void TSTOC_FSTfunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("STOC_FST", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddPlot("STOC_KFST", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x008000));
    if (Item.Period > 0) {
        Item.AddVar("D기간", N(5));
        Item.AddVar("K기간", N(3));
    }
    if (Item.Period > 0) {
        Item.AddBase("상단", 80.0, 0, 1, 0, false);
        Item.AddBase("하단", 20.0, 0, 1, 0, false);
    }
}
const TFunctionClassInfo kivclass::TSTOC_FSTfunction = Pending("TSTOC_FSTfunction", &TSTOC_FSTfunction_RegClass, &TSTOC_FSTfunction_RegSetup);

// 105 Soch slow
static void TSTOC_SLWfunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "변동성 지표", "Soch slow", ctChart, csChart, true);
}
static void TSTOC_SLWfunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("STOC_DSLW", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddPlot("STOC_KSLW", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x008000));
    if (Item.Period > 0) {
        Item.AddVar("기간", N(5));
        Item.AddVar("K기간", N(3));
        Item.AddVar("D기간", N(3));
    }
    if (Item.Period > 0) {
        Item.AddBase("상단", 80.0, 0, 1, 0, false);
        Item.AddBase("하단", 20.0, 0, 1, 0, false);
    }
}
const TFunctionClassInfo kivclass::TSTOC_SLWfunction = Pending("TSTOC_SLWfunction", &TSTOC_SLWfunction_RegClass, &TSTOC_SLWfunction_RegSetup);

// 106 DeMark
static void TDeMarkfunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "가격 지표", "DeMark", ctChart, csCandle, true);
}
static void TDeMarkfunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("TG_HIGH", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddPlot("TG_LOW", "LINE", 1)->PlotVars.AddVar("COLOR", V(0xFF0000));
}
const TFunctionClassInfo kivclass::TDeMarkfunction = Pending("TDeMarkfunction", &TDeMarkfunction_RegClass, &TDeMarkfunction_RegSetup);

// 107 ADX
static void TADXfunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "추세 지표", "ADX", ctChart, csChart, true);
}
static void TADXfunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("ADX", "LINE", 1)->PlotVars.AddVar("COLOR", V(0xFF0000));
    Item.AddPlot("PDI", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddPlot("MDI", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddVar("기간", N(14));
    Item.AddBase("하단", 10.0, 0, 1, 0, false);
    Item.AddBase("상단", 50.0, 0, 1, 0, false);
}
const TFunctionClassInfo kivclass::TADXfunction = Pending("TADXfunction", &TADXfunction_RegClass, &TADXfunction_RegSetup);

// 108 TRIX
static void TTRIXfunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "추세 지표", "TRIX", ctChart, csChart, true);
}
static void TTRIXfunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("TRIX", "LINE", 1)->PlotVars.AddVar("COLOR", V(0xFF0000));
    Item.AddPlot("SIGNAL", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddVar("기간", N(12));
    Item.AddVar("시그널기간", N(9));
    Item.AddBase("하단", 10.0, 0, 1, 0, false);
    Item.AddBase("상단", 50.0, 0, 1, 0, false);
}
const TFunctionClassInfo kivclass::TTRIXfunction = Pending("TTRIXfunction", &TTRIXfunction_RegClass, &TTRIXfunction_RegSetup);

// 109 BBand
static void TBBandfunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "가격 지표", "BBand", ctChart, csCandle, true);
}
static void TBBandfunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("BBAND_M", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000000));
    Item.AddPlot("BBAND_H", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddPlot("BBAND_L", "LINE", 1)->PlotVars.AddVar("COLOR", V(0xFF0000));
    Item.AddVar("기간", N(20));
}
const TFunctionClassInfo kivclass::TBBandfunction = Pending("TBBandfunction", &TBBandfunction_RegClass, &TBBandfunction_RegSetup);

// 110 Band_B
static void TBand_Bfunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "가격 지표", "Band_B", ctChart, csCandle, true);
}
static void TBand_Bfunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("BBAND_M", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000000));
    Item.AddPlot("BBAND_H", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddPlot("BBAND_L", "LINE", 1)->PlotVars.AddVar("COLOR", V(0xFF0000));
    Item.AddVar("기간", N(20));
    Item.AddVar("승수", N(2));
}
const TFunctionClassInfo kivclass::TBand_Bfunction = Pending("TBand_Bfunction", &TBand_Bfunction_RegClass, &TBand_Bfunction_RegSetup);

// 111 Pivot
static void TPivotfunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "가격 지표", "Pivot", ctChart, csCandle, true);
}
static void TPivotfunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("PIVOT", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000000));
    Item.AddPlot("RST_01", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000080));
    Item.AddPlot("RST_02", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddPlot("SPO_01", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x008000));
    Item.AddPlot("SPO_02", "LINE", 1)->PlotVars.AddVar("COLOR", V(0xFF0000));
}
const TFunctionClassInfo kivclass::TPivotfunction = Pending("TPivotfunction", &TPivotfunction_RegClass, &TPivotfunction_RegSetup);

// 112 ParabolicSAR
static void TParabolicfunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "가격 지표", "ParabolicSAR", ctChart, csCandle, true);
}
static void TParabolicfunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("PSAR", "POINT", 1);
}
const TFunctionClassInfo kivclass::TParabolicfunction = Pending("TParabolicfunction", &TParabolicfunction_RegClass, &TParabolicfunction_RegSetup);

// 113 표준편차
static void TStdDevFunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "변동성 지표", "표준편차", ctChart, csChart, false);
}
static void TStdDevFunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("STDDEV", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    if (Item.Period > 0) {
        Item.AddVar("기간", N(11));
    }
    if (Item.Period > 0) {
        Item.AddBase("하단", -100.0, 0, 1, 0, false);
        Item.AddBase("상단", 100.0, 0, 1, 0, false);
    }
}
const TFunctionClassInfo kivclass::TStdDevFunction = Pending("TStdDevFunction", &TStdDevFunction_RegClass, &TStdDevFunction_RegSetup);

// 114 MACD Ociliator
static void TMACDOCIFunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "추세 지표", "MACD Ociliator", ctChart, csChart, true);
}
static void TMACDOCIFunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("MACDOCI", "UPDOWN", 1);
    if (Item.Period > 0) {
        Item.AddVar("장기", N(26));
        Item.AddVar("단기", N(12));
        Item.AddVar("시그널", N(9));
    }
    if (Item.Period > 0) {
        Item.AddBase("기준", 0.0, 0, 1, 0, false);
    }
}
const TFunctionClassInfo kivclass::TMACDOCIFunction = Pending("TMACDOCIFunction", &TMACDOCIFunction_RegClass, &TMACDOCIFunction_RegSetup);

// 115 RMI
static void TRMIfunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "변동성 지표", "RMI", ctChart, csChart, true);
}
static void TRMIfunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("RMI", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    if (Item.Period > 0) {
        Item.AddVar("RS기간", N(14));
        Item.AddVar("RMI기간", N(5));
    }
    if (Item.Period > 0) {
        Item.AddBase("하단", 30.0, 0, 1, 0, false);
        Item.AddBase("상단", 70.0, 0, 1, 0, false);
    }
}
const TFunctionClassInfo kivclass::TRMIfunction = Pending("TRMIfunction", &TRMIfunction_RegClass, &TRMIfunction_RegSetup);

// 116 Envelop
static void TEnvelopfunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "가격 지표", "Envelop", ctChart, csCandle, true);
}
static void TEnvelopfunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("ENV_M", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000000));
    Item.AddPlot("ENV_H", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddPlot("ENV_L", "LINE", 1)->PlotVars.AddVar("COLOR", V(0xFF0000));
    Item.AddVar("기간", N(13));
    Item.AddVar("상한", N(8));
    Item.AddVar("하한", N(8));
}
const TFunctionClassInfo kivclass::TEnvelopfunction = Pending("TEnvelopfunction", &TEnvelopfunction_RegClass, &TEnvelopfunction_RegSetup);

// 117 OBV
static void TOBVfunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "거래량 지표", "OBV", ctChart, csChart, true);
}
static void TOBVfunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("OBV", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000000));
    Item.AddPlot("SIGNAL", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x008000));
    if (Item.Period > 0) {
        Item.AddVar("시그널", N(9));
    }
}
const TFunctionClassInfo kivclass::TOBVfunction = Pending("TOBVfunction", &TOBVfunction_RegClass, &TOBVfunction_RegSetup);

// 118 PVI
static void TPVIfunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "거래량 지표", "PVI", ctChart, csChart, true);
}
static void TPVIfunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("PVI", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000000));
    Item.AddPlot("SIGNAL", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x008000));
    if (Item.Period > 0) {
        Item.AddVar("시그널", N(14));
    }
}
const TFunctionClassInfo kivclass::TPVIfunction = Pending("TPVIfunction", &TPVIfunction_RegClass, &TPVIfunction_RegSetup);

// 119 NVI
static void TNVIfunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "거래량 지표", "NVI", ctChart, csChart, true);
}
static void TNVIfunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("NVI", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000000));
    Item.AddPlot("SIGNAL", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x008000));
    if (Item.Period > 0) {
        Item.AddVar("시그널", N(14));
    }
}
const TFunctionClassInfo kivclass::TNVIfunction = Pending("TNVIfunction", &TNVIfunction_RegClass, &TNVIfunction_RegSetup);

// 120 Volume Ociliator
static void TVOLUMOCIFunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "거래량 지표", "Volume Ociliator", ctChart, csChart, true);
}
static void TVOLUMOCIFunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("VOLUMOCI", "UPDOWN", 1);
    if (Item.Period > 0) {
        Item.AddVar("장기", N(10));
        Item.AddVar("단기", N(5));
        Item.AddVar("시그널", N(9));
    }
    if (Item.Period > 0) {
        Item.AddBase("기준", 0.0, 0, 1, 0, false);
    }
}
const TFunctionClassInfo kivclass::TVOLUMOCIFunction = Pending("TVOLUMOCIFunction", &TVOLUMOCIFunction_RegClass, &TVOLUMOCIFunction_RegSetup);

// 121 Volume Ratio
static void TVOLUMRTOFunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "거래량 지표", "Volume Ratio", ctChart, csChart, true);
}
static void TVOLUMRTOFunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("VOLUMRTO", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    if (Item.Period > 0) {
        Item.AddVar("기간", N(20));
    }
    if (Item.Period > 0) {
        Item.AddBase("기준", 0.0, 0, 1, 0, false);
    }
}
const TFunctionClassInfo kivclass::TVOLUMRTOFunction = Pending("TVOLUMRTOFunction", &TVOLUMRTOFunction_RegClass, &TVOLUMRTOFunction_RegSetup);

// 122 MFI
static void TMFIfunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "거래량 지표", "MFI", ctChart, csChart, true);
}
static void TMFIfunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("MFI", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000000));
    Item.AddPlot("SIGNAL", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x008000));
    if (Item.Period > 0) {
        Item.AddVar("기간", N(14));
        Item.AddVar("시그널", N(9));
    }
}
const TFunctionClassInfo kivclass::TMFIfunction = Pending("TMFIfunction", &TMFIfunction_RegClass, &TMFIfunction_RegSetup);

// 123 AD LINE
static void TADLINEfunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "추세 지표", "AD LINE", ctChart, csChart, true);
}
static void TADLINEfunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("ADLINE", "LINE", 1)->PlotVars.AddVar("COLOR", V(0xFF0000));
    Item.AddPlot("SIGNAL", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddVar("시그널기간", N(10));
    Item.AddBase("하단", 10.0, 0, 1, 0, false);
    Item.AddBase("상단", 50.0, 0, 1, 0, false);
}
const TFunctionClassInfo kivclass::TADLINEfunction = Pending("TADLINEfunction", &TADLINEfunction_RegClass, &TADLINEfunction_RegSetup);

// 124 VHF
static void TVHFfunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "추세 지표", "VHF", ctChart, csChart, true);
}
static void TVHFfunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("VHF", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddVar("기간", N(14));
    Item.AddBase("기준", 0.5, 0, 1, 0, false);
}
const TFunctionClassInfo kivclass::TVHFfunction = Pending("TVHFfunction", &TVHFfunction_RegClass, &TVHFfunction_RegSetup);

// 125 DMI
static void TDMIfunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "추세 지표", "DMI", ctChart, csChart, true);
}
static void TDMIfunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("PDI", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddPlot("MDI", "LINE", 1)->PlotVars.AddVar("COLOR", V(0xFF0000));
    Item.AddVar("기간", N(14));
    Item.AddBase("하단", 10.0, 0, 1, 0, false);
    Item.AddBase("상단", 50.0, 0, 1, 0, false);
}
const TFunctionClassInfo kivclass::TDMIfunction = Pending("TDMIfunction", &TDMIfunction_RegClass, &TDMIfunction_RegSetup);

// 126 FOMULAR
static void TFomulafunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "변동성 지표", "FOMULAR", ctChart, csChart, true);
}
static void TFomulafunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("FOMULA", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000000));
    if (Item.Period > 0) {
        Item.AddVar("기간", N(5));
    }
}
const TFunctionClassInfo kivclass::TFomulafunction = Pending("TFomulafunction", &TFomulafunction_RegClass, &TFomulafunction_RegSetup);

// 127 Elder Ray Bear
static void TERBEARFunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "변동성 지표", "Elder Ray Bear", ctChart, csChart, true);
}
static void TERBEARFunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("Elder Ray Bear", "UPDOWN", 1);
    if (Item.Period > 0) {
        Item.AddVar("기간", N(13));
    }
    if (Item.Period > 0) {
        Item.AddBase("기준", 0.0, 0, 1, 0, false);
    }
}
const TFunctionClassInfo kivclass::TERBEARFunction = Pending("TERBEARFunction", &TERBEARFunction_RegClass, &TERBEARFunction_RegSetup);

// 128 Elder Ray Bull
static void TERBULLFunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "변동성 지표", "Elder Ray Bull", ctChart, csChart, true);
}
static void TERBULLFunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("Elder Ray Bull", "UPDOWN", 1);
    if (Item.Period > 0) {
        Item.AddVar("기간", N(13));
    }
    if (Item.Period > 0) {
        Item.AddBase("기준", 0.0, 0, 1, 0, false);
    }
}
const TFunctionClassInfo kivclass::TERBULLFunction = Pending("TERBULLFunction", &TERBULLFunction_RegClass, &TERBULLFunction_RegSetup);

// 129 MACD+RSI
static void TMACDRSIfunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "2차파생 지표", "MACD+RSI", ctChart, csChart, true);
}
static void TMACDRSIfunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("MACDRSI", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000000));
    Item.AddPlot("SIGNAL", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x008000));
    if (Item.Period > 0) {
        Item.AddVar("RSI기간", N(14));
        Item.AddVar("단기", N(12));
        Item.AddVar("장기", N(26));
        Item.AddVar("시그널", N(9));
    }
    if (Item.Period > 0) {
        Item.AddBase("하단", 30.0, 0, 1, 0, false);
        Item.AddBase("상단", 70.0, 0, 1, 0, false);
    }
}
const TFunctionClassInfo kivclass::TMACDRSIfunction = Pending("TMACDRSIfunction", &TMACDRSIfunction_RegClass, &TMACDRSIfunction_RegSetup);

// 130 MACDSTOC
static void TMACDSTOCfunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "2차파생 지표", "MACDSTOC", ctChart, csChart, true);
}
static void TMACDSTOCfunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Item.AddPlot("STOC_DSLW", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddPlot("STOC_KSLW", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x008000));
    if (Item.Period > 0) {
        Item.AddVar("기간", N(14));
        Item.AddVar("K기간", N(3));
        Item.AddVar("D기간", N(3));
        Item.AddVar("단기", N(12));
        Item.AddVar("장기", N(26));
    }
    if (Item.Period > 0) {
        Item.AddBase("상단", 80.0, 0, 1, 0, false);
        Item.AddBase("하단", 20.0, 0, 1, 0, false);
    }
}
const TFunctionClassInfo kivclass::TMACDSTOCfunction = Pending("TMACDSTOCfunction", &TMACDSTOCfunction_RegClass, &TMACDSTOCfunction_RegSetup);

// 131 과열구간
static void TEightMntFunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "VEZ 지표", "과열구간", ctChart, csCandle, true);
}
static void TEightMntFunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("과열구간", "AREA", 1), {ltStrategy})->PlotVars.AddVar("TRANSPARENT", N(70));
}
const TFunctionClassInfo kivclass::TEightMntFunction = Pending("TEightMntFunction", &TEightMntFunction_RegClass, &TEightMntFunction_RegSetup);

// 132 선물삼색
static void TThreeColorFunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "VEZ 지표", "선물삼색", ctChart, csChart, true);
}
static void TThreeColorFunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("ThreeColor", "UPDOWN", 1), {ltStrategy})->PlotVars.AddVar("TRANSPARENT", N(10));
    if (Item.Period > 0) {
        Item.AddVar("장기", N(26));
        Item.AddVar("단기", N(12));
        Item.AddVar("시그널", N(9));
        Item.AddBase("기준", 0.0, 0, 1, 0, false);
        Item.AddBase("최대", 100.0, 0, 1, 0, false);
        Item.AddBase("최소", -100.0, 0, 1, 0, false);
    }
}
const TFunctionClassInfo kivclass::TThreeColorFunction = Pending("TThreeColorFunction", &TThreeColorFunction_RegClass, &TThreeColorFunction_RegSetup);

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
