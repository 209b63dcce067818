#include "UKivChartRegistry.h"

namespace {

// One line per class: position, list, class reference, strategy name.
constexpr TChartRegistration kRegistrations[] = {
    {ctChart , &kivclass::TCandleExFunction}, // 0 더블차트
    {ctChart , &kivclass::TSignalFunction}, // 1 신호등
    {ctChart , &kivclass::TSameWayFunction}, // 2 동방향
    {ctChart , &kivclass::TWaveFunction}, // 3 물결
    {ctChart , &kivclass::TVolN2Function}, // 4 2N
    {ctChart , &kivclass::THexaFunction}, // 5 육각형
    {ctChart , &kivclass::THexaHistoryFunction}, // 6 육각형과거
    {ctChart , &kivclass::TOpenFiveFunction}, // 7 시5
    {ctChart , &kivclass::TTrendFollowFunction}, // 8 TrendFollow
    {ctChart , &kivclass::TCandleFunction}, // 9 가격
    {ctChart , &kivclass::TVolumeFunction}, // 10 거래량
    {ctChart , &kivclass::TSimridoFunction}, // 11 심리선
    {ctChart , &kivclass::TTraderDayFunction}, // 12 일별 순매매
    {ctChart , &kivclass::TTraderTodayFunction}, // 13 일중 순매매
    {ctChart , &kivclass::TTraderTodayKospiFunction}, // 14 일중KOSPI순매매
    {ctChart , &kivclass::TForeCastMonFunction}, // 15 Option Band
    {ctChart , &kivclass::TBigGDFunction}, // 16 빅
    {ctChart , &kivclass::TInterLineFunction}, // 17 인터벌선
    {ctChart , &kivclass::TTopCandleFunction}, // 18 탑캔들
    {ctChart , &kivclass::TSameCandleFunction}, // 19 동캔들
    {ctChart , &kivclass::TDiverFunction}, // 20 잠수부
    {ctChart , &kivclass::TStampFunction}, // 21 합격불합격
    {ctChart , &kivclass::TAnalysisFunction}, // 22 종목분석
    {ctChart , &kivclass::TEPSFunction}, // 23 EPS
    {ctChart , &kivclass::TEPSTrendFunction}, // 24 장기
    {ctChart , &kivclass::TSupplyFunction}, // 25 중기
    {ctChart , &kivclass::TPatternFunction}, // 26 단기
    {ctChart , &kivclass::TDayAnalysisFunction}, // 27 종합분석
    {ctChart , &kivclass::TGreenCandleFunction}, // 28 녹색캔들
    {ctChart , &kivclass::TStockRatioFunction}, // 29 주식비율
    {ctChart , &kivclass::TTripleCrownFunction}, // 30 3크라운
    {ctChart , &kivclass::THogaQtyFunction}, // 31 호가잔량
    {ctChart , &kivclass::THogaCntFunction}, // 32 호가건수
    {ctChart , &kivclass::TUpDownVolumeFunction}, // 33 매수매도거래량
    {ctChart , &kivclass::TWaveHighLowFunction}, // 34 파동고저
    {ctChart , &kivclass::TTopDownFunction}, // 35 탑다운
    {ctChart , &kivclass::TForeCastingFunction}, // 36 포캐스팅
    {ctChart , &kivclass::TArrayDispFunction}, // 37 정렬
    {ctChart , &kivclass::TCandlePlusFunction}, // 38 롱숏차트
    {ctChart , &kivclass::TDualChartFunction}, // 39 듀얼차트
    {ctChart , &kivclass::TDualSupplyFunction}, // 40 장단기수급
    {ctChart , &kivclass::TETFOverFunction}, // 41 레인차트
    {ctChart , &kivclass::TAllKillFunction}, // 42 올킬
    {ctSignal, &kivclass::TMinusParaSignal}, // 43 음포선
    {ctSignal, &kivclass::TBigCeilSignal}, // 44 대천정
    {ctSignal, &kivclass::TTripleSignal}, // 45 3중2필
    {ctSignal, &kivclass::TAttackTripleSignal}, // 46 공격3중2필
    {ctSignal, &kivclass::TArrayGradSignal}, // 47 배기
    {ctSignal, &kivclass::TPower60Signal}, // 48 파워60
    {ctSignal, &kivclass::TOnlyOneSignal}, // 49 딱1
    {ctSignal, &kivclass::TNightSignal}, // 50 밤야
    {ctSignal, &kivclass::TCandleSignal}, // 51 캔
    {ctSignal, &kivclass::TFiveForceSignal}, // 52 오강제
    {ctSignal, &kivclass::TFiveUpLowSignal}, // 53 오상하
    {ctSignal, &kivclass::TRainBowSignal}, // 54 공격형레인보우
    {ctSignal, &kivclass::TRainBowSignal2}, // 55 안전형레인보우
    {ctSignal, &kivclass::TLevelOneSignal}, // 56 LevelOne
    {ctSignal, &kivclass::TLevelTwoSignal}, // 57 DT
    {ctSignal, &kivclass::TMBCSignal}, // 58 추세전환
    {ctSignal, &kivclass::TOneWaySignal}, // 59 원웨이
    {ctSignal, &kivclass::TOverOneWaySignal}, // 60 해선원웨이
    {ctSignal, &kivclass::TDayTraderSignal}, // 61 데이트레이드
    {ctSignal, &kivclass::TCrossSignal}, // 62 Cross
    {ctSignal, &kivclass::TMiddleSignal}, // 63 중방
    {ctSignal, &kivclass::TBasicOneSignal}, // 64 BasicOne
    {ctSignal, &kivclass::TGreenBeeSignal}, // 65 녹색꿀벌
    {ctSignal, &kivclass::TGlobalOneSignal}, // 66 GlobalOne
    {ctSignal, &kivclass::TGlobalTwoSignal}, // 67 GlobalTwo
    {ctSignal, &kivclass::TLeverInverSignal}, // 68 레인
    {ctSignal, &kivclass::TLeverInverScalpSignal}, // 69 레인단타
    {ctSignal, &kivclass::TRainOverSignal}, // 70 레인오버
    {ctSignal, &kivclass::TFiveTTSignal}, // 71 5TT
    {ctSignal, &kivclass::TTwentyTTSignal}, // 72 20TT
    {ctSignal, &kivclass::TGlobal30Signal}, // 73 Global30
    {ctSignal, &kivclass::TMonDaySameSignal}, // 74 월일동
    {ctSignal, &kivclass::TDaySellSignal}, // 75 데이매도
    {ctSignal, &kivclass::TSixTwoFiveSignal}, // 76 육이오
    {ctSignal, &kivclass::TFiveEdgeSignal}, // 77 오북
    {ctSignal, &kivclass::TColorTradeSignal}, // 78 색깔매매
    {ctSignal, &kivclass::TGoldDeadSignal}, // 79 골드데드
    {ctSignal, &kivclass::TUpperLowerSignal}, // 80 상방하방
    {ctSignal, &kivclass::TTwinEdgeSignal}, // 81 쌍바닥쌍봉
    {ctSignal, &kivclass::TOpenTradeSignal}, // 82 시가매매
    {ctSignal, &kivclass::TFCFOpenTradeSignal}, // 83 해선시가매매
    {ctSignal, &kivclass::TArrayTradeSignal}, // 84 배열매매
    {ctSignal, &kivclass::TFCFSixTwoFiveSignal}, // 85 해선육이오
    {ctSignal, &kivclass::TFCFMinTrendSignal}, // 86 해선분봉추세
    {ctSignal, &kivclass::TBigCharSignal}, // 87 대자
    {ctSignal, &kivclass::TOneOnlySignal}, // 88 온리1
    {ctChart , &kivclass::TOpenSubLine}, // 89 시가
    {ctChart , &kivclass::TCloseSubLine}, // 90 현재가
    {ctChart , &kivclass::TMonOpenSubLine}, // 91 월시가
    {ctChart , &kivclass::TPrePriceSubLine}, // 92 전일종가
    {ctChart , &kivclass::TBaseSubLine}, // 93 기준선
    {ctSignal, &kivclass::TKMCNTSignal}, // 94 절대수익추구
    {ctSignal, &kivclass::TMagicSARSignal}, // 95 매직
    {ctChart , &kivclass::TMovAvgFunction}, // 96 MA
    {ctChart , &kivclass::TVolMovAvgFunction}, // 97 VMA
    {ctChart , &kivclass::TCCIFunction}, // 98 CCI
    {ctChart , &kivclass::TMACDFunction}, // 99 MACD
    {ctChart , &kivclass::TPRI_OSCfunction}, // 100 Price Ocillator
    {ctChart , &kivclass::TRSIfunction}, // 101 RSI
    {ctChart , &kivclass::TSPR_Jfunction}, // 102 지수이격도
    {ctChart , &kivclass::TSPR_Sfunction}, // 103 단순이격도
    {ctChart , &kivclass::TSTOC_FSTfunction}, // 104 Soch fast
    {ctChart , &kivclass::TSTOC_SLWfunction}, // 105 Soch slow
    {ctChart , &kivclass::TDeMarkfunction}, // 106 DeMark
    {ctChart , &kivclass::TADXfunction}, // 107 ADX
    {ctChart , &kivclass::TTRIXfunction}, // 108 TRIX
    {ctChart , &kivclass::TBBandfunction}, // 109 BBand
    {ctChart , &kivclass::TBand_Bfunction}, // 110 Band_B
    {ctChart , &kivclass::TPivotfunction}, // 111 Pivot
    {ctChart , &kivclass::TParabolicfunction}, // 112 ParabolicSAR
    {ctChart , &kivclass::TStdDevFunction}, // 113 표준편차
    {ctChart , &kivclass::TMACDOCIFunction}, // 114 MACD Ociliator
    {ctChart , &kivclass::TRMIfunction}, // 115 RMI
    {ctChart , &kivclass::TEnvelopfunction}, // 116 Envelop
    {ctChart , &kivclass::TOBVfunction}, // 117 OBV
    {ctChart , &kivclass::TPVIfunction}, // 118 PVI
    {ctChart , &kivclass::TNVIfunction}, // 119 NVI
    {ctChart , &kivclass::TVOLUMOCIFunction}, // 120 Volume Ociliator
    {ctChart , &kivclass::TVOLUMRTOFunction}, // 121 Volume Ratio
    {ctChart , &kivclass::TMFIfunction}, // 122 MFI
    {ctChart , &kivclass::TADLINEfunction}, // 123 AD LINE
    {ctChart , &kivclass::TVHFfunction}, // 124 VHF
    {ctChart , &kivclass::TDMIfunction}, // 125 DMI
    {ctChart , &kivclass::TFomulafunction}, // 126 FOMULAR
    {ctChart , &kivclass::TERBEARFunction}, // 127 Elder Ray Bear
    {ctChart , &kivclass::TERBULLFunction}, // 128 Elder Ray Bull
    {ctChart , &kivclass::TMACDRSIfunction}, // 129 MACD+RSI
    {ctChart , &kivclass::TMACDSTOCfunction}, // 130 MACDSTOC
    {ctChart , &kivclass::TEightMntFunction}, // 131 과열구간
    {ctChart , &kivclass::TThreeColorFunction}, // 132 선물삼색
    {ctChart , &kivclass::TForcastFunction}, // 133 FORECASTING
    {ctChart , &kivclass::THighLowFunction}, // 134 HIGHLOW
    {ctSignal, &kivclass::THoneyBeeAttSignal}, // 135 공격형 꿀벌
    {ctSignal, &kivclass::THoneyBeeStabSignal}, // 136 안정형 꿀벌
    {ctSignal, &kivclass::TSuperTypeSignal}, // 137 슈퍼사이클
    {ctSignal, &kivclass::TTermRateTSignal}, // 138 기간수익률
    {ctSignal, &kivclass::TMidEntrySignal}, // 139 중간진입
    {ctSignal, &kivclass::TBackHandSignal}, // 140 추세이탈(손등형)
    {ctSignal, &kivclass::TThreeMeterSignal}, // 141 삼박자
    {ctSignal, &kivclass::TBigSellSignal}, // 142 큰매도
    {ctChart , &kivclass::TMGSubLine}, // 143 마틴게일6개월
    {ctChart , &kivclass::TMG120SubLine}, // 144 마틴게일120일
    {ctChart , &kivclass::TTCSubLine}, // 145 Turn&Cross
    {ctChart , &kivclass::TYOpenSubLine}, // 146 연초선
    {ctChart , &kivclass::TTC20SubLine}, // 147 Turn&Cross20
    {ctChart , &kivclass::TTrendSubLine}, // 148 추세선
};

static_assert(std::size(kRegistrations) == 149);

} // namespace

std::span<const TChartRegistration> ChartRegistrations()
{
    return kRegistrations;
}

const TChartRegistry& ChartRegistry()
{
    static const TChartRegistry registry{kRegistrations, &kivclass::TMovAvgFunction, &kivclass::TVolMovAvgFunction};
    return registry;
}

namespace {

// Handed over as the library (or a program built with it) is loaded.
[[maybe_unused]] const bool kInstalled = (InstallChartRegistry(&ChartRegistry()), true);

}  // namespace
