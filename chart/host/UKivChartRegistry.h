/*
 * Declares the two accessors of the registration table and one class reference per registered
 * class. The references are declarations only, so any unit that includes this header can name them
 * and take their addresses, while the linker binds each one to the single definition in its
 * class's unit. ChartRegistrations returns a view of the same constant array the registry is built
 * from, and ChartRegistry builds that registry once, on its first call. The declarations below
 * follow the table's order and fall into runs by the list each class goes to.
 */
#pragma once
// The order table of the chart library: every chart function class, in the
// fixed order in which the catalogue registers it, with the list that
// receives its entries, and the classes of the charts' moving averages. The
// order is that of the menus and of the stored layouts; it never changes.
// The library hands the table to the catalogue as it is loaded, before any
// form or chart exists.
//
// Every class has a class reference kivclass::<class name>, declared here
// and defined, with external linkage, in the class's own unit:
//   namespace kivclass {
//   extern const TFunctionClassInfo TMovAvgFunction =
//       MakeFunctionClass<::TMovAvgFunction>("TMovAvgFunction");
//   }
#include <span>

#include "UKivChartSetup.h"

// The 149 registrations, in order.
std::span<const TChartRegistration> ChartRegistrations();
// The table the library hands the catalogue.
const TChartRegistry& ChartRegistry();

namespace kivclass {
// Positions 0 to 42 of the table, all registered to ctChart. The table takes the address of each
// of these, so a class declared here but never defined fails at link time.
extern const TFunctionClassInfo TCandleExFunction;
extern const TFunctionClassInfo TSignalFunction;
extern const TFunctionClassInfo TSameWayFunction;
extern const TFunctionClassInfo TWaveFunction;
extern const TFunctionClassInfo TVolN2Function;
extern const TFunctionClassInfo THexaFunction;
extern const TFunctionClassInfo THexaHistoryFunction;
extern const TFunctionClassInfo TOpenFiveFunction;
extern const TFunctionClassInfo TTrendFollowFunction;
// TCandleFunction and TVolumeFunction sit at positions 9 and 10, inside the first ctChart run.
extern const TFunctionClassInfo TCandleFunction;
extern const TFunctionClassInfo TVolumeFunction;
extern const TFunctionClassInfo TSimridoFunction;
extern const TFunctionClassInfo TTraderDayFunction;
extern const TFunctionClassInfo TTraderTodayFunction;
extern const TFunctionClassInfo TTraderTodayKospiFunction;
extern const TFunctionClassInfo TForeCastMonFunction;
extern const TFunctionClassInfo TBigGDFunction;
extern const TFunctionClassInfo TInterLineFunction;
extern const TFunctionClassInfo TTopCandleFunction;
extern const TFunctionClassInfo TSameCandleFunction;
extern const TFunctionClassInfo TDiverFunction;
extern const TFunctionClassInfo TStampFunction;
extern const TFunctionClassInfo TAnalysisFunction;
extern const TFunctionClassInfo TEPSFunction;
extern const TFunctionClassInfo TEPSTrendFunction;
extern const TFunctionClassInfo TSupplyFunction;
extern const TFunctionClassInfo TPatternFunction;
extern const TFunctionClassInfo TDayAnalysisFunction;
extern const TFunctionClassInfo TGreenCandleFunction;
extern const TFunctionClassInfo TStockRatioFunction;
extern const TFunctionClassInfo TTripleCrownFunction;
extern const TFunctionClassInfo THogaQtyFunction;
extern const TFunctionClassInfo THogaCntFunction;
extern const TFunctionClassInfo TUpDownVolumeFunction;
extern const TFunctionClassInfo TWaveHighLowFunction;
extern const TFunctionClassInfo TTopDownFunction;
extern const TFunctionClassInfo TForeCastingFunction;
extern const TFunctionClassInfo TArrayDispFunction;
extern const TFunctionClassInfo TCandlePlusFunction;
extern const TFunctionClassInfo TDualChartFunction;
extern const TFunctionClassInfo TDualSupplyFunction;
extern const TFunctionClassInfo TETFOverFunction;
extern const TFunctionClassInfo TAllKillFunction;
// Positions 43 to 88, all registered to ctSignal.
extern const TFunctionClassInfo TMinusParaSignal;
extern const TFunctionClassInfo TBigCeilSignal;
extern const TFunctionClassInfo TTripleSignal;
extern const TFunctionClassInfo TAttackTripleSignal;
extern const TFunctionClassInfo TArrayGradSignal;
extern const TFunctionClassInfo TPower60Signal;
extern const TFunctionClassInfo TOnlyOneSignal;
extern const TFunctionClassInfo TNightSignal;
extern const TFunctionClassInfo TCandleSignal;
extern const TFunctionClassInfo TFiveForceSignal;
extern const TFunctionClassInfo TFiveUpLowSignal;
extern const TFunctionClassInfo TRainBowSignal;
// TRainBowSignal2 is a separate class reference at position 55, not a second registration of
// TRainBowSignal at 54.
extern const TFunctionClassInfo TRainBowSignal2;
extern const TFunctionClassInfo TLevelOneSignal;
extern const TFunctionClassInfo TLevelTwoSignal;
extern const TFunctionClassInfo TMBCSignal;
extern const TFunctionClassInfo TOneWaySignal;
extern const TFunctionClassInfo TOverOneWaySignal;
extern const TFunctionClassInfo TDayTraderSignal;
extern const TFunctionClassInfo TCrossSignal;
extern const TFunctionClassInfo TMiddleSignal;
extern const TFunctionClassInfo TBasicOneSignal;
extern const TFunctionClassInfo TGreenBeeSignal;
extern const TFunctionClassInfo TGlobalOneSignal;
extern const TFunctionClassInfo TGlobalTwoSignal;
extern const TFunctionClassInfo TLeverInverSignal;
extern const TFunctionClassInfo TLeverInverScalpSignal;
extern const TFunctionClassInfo TRainOverSignal;
extern const TFunctionClassInfo TFiveTTSignal;
extern const TFunctionClassInfo TTwentyTTSignal;
extern const TFunctionClassInfo TGlobal30Signal;
extern const TFunctionClassInfo TMonDaySameSignal;
extern const TFunctionClassInfo TDaySellSignal;
extern const TFunctionClassInfo TSixTwoFiveSignal;
extern const TFunctionClassInfo TFiveEdgeSignal;
extern const TFunctionClassInfo TColorTradeSignal;
extern const TFunctionClassInfo TGoldDeadSignal;
extern const TFunctionClassInfo TUpperLowerSignal;
extern const TFunctionClassInfo TTwinEdgeSignal;
extern const TFunctionClassInfo TOpenTradeSignal;
extern const TFunctionClassInfo TFCFOpenTradeSignal;
extern const TFunctionClassInfo TArrayTradeSignal;
extern const TFunctionClassInfo TFCFSixTwoFiveSignal;
extern const TFunctionClassInfo TFCFMinTrendSignal;
extern const TFunctionClassInfo TBigCharSignal;
extern const TFunctionClassInfo TOneOnlySignal;
// Positions 89 to 93 go back to ctChart.
extern const TFunctionClassInfo TOpenSubLine;
extern const TFunctionClassInfo TCloseSubLine;
extern const TFunctionClassInfo TMonOpenSubLine;
extern const TFunctionClassInfo TPrePriceSubLine;
extern const TFunctionClassInfo TBaseSubLine;
// Positions 94 and 95, registered to ctSignal.
extern const TFunctionClassInfo TKMCNTSignal;
extern const TFunctionClassInfo TMagicSARSignal;
// Position 96, and also the first moving-average class handed to the registry constructor. It is
// therefore referenced twice: once in the table and once as that argument.
extern const TFunctionClassInfo TMovAvgFunction;
// Position 97, and the second moving-average class given to the registry.
extern const TFunctionClassInfo TVolMovAvgFunction;
// Positions 98 to 134, all registered to ctChart.
extern const TFunctionClassInfo TCCIFunction;
extern const TFunctionClassInfo TMACDFunction;
extern const TFunctionClassInfo TPRI_OSCfunction;
extern const TFunctionClassInfo TRSIfunction;
extern const TFunctionClassInfo TSPR_Jfunction;
extern const TFunctionClassInfo TSPR_Sfunction;
extern const TFunctionClassInfo TSTOC_FSTfunction;
extern const TFunctionClassInfo TSTOC_SLWfunction;
extern const TFunctionClassInfo TDeMarkfunction;
extern const TFunctionClassInfo TADXfunction;
extern const TFunctionClassInfo TTRIXfunction;
extern const TFunctionClassInfo TBBandfunction;
extern const TFunctionClassInfo TBand_Bfunction;
extern const TFunctionClassInfo TPivotfunction;
extern const TFunctionClassInfo TParabolicfunction;
extern const TFunctionClassInfo TStdDevFunction;
extern const TFunctionClassInfo TMACDOCIFunction;
extern const TFunctionClassInfo TRMIfunction;
extern const TFunctionClassInfo TEnvelopfunction;
extern const TFunctionClassInfo TOBVfunction;
extern const TFunctionClassInfo TPVIfunction;
extern const TFunctionClassInfo TNVIfunction;
extern const TFunctionClassInfo TVOLUMOCIFunction;
extern const TFunctionClassInfo TVOLUMRTOFunction;
extern const TFunctionClassInfo TMFIfunction;
extern const TFunctionClassInfo TADLINEfunction;
extern const TFunctionClassInfo TVHFfunction;
extern const TFunctionClassInfo TDMIfunction;
extern const TFunctionClassInfo TFomulafunction;
extern const TFunctionClassInfo TERBEARFunction;
extern const TFunctionClassInfo TERBULLFunction;
extern const TFunctionClassInfo TMACDRSIfunction;
extern const TFunctionClassInfo TMACDSTOCfunction;
extern const TFunctionClassInfo TEightMntFunction;
extern const TFunctionClassInfo TThreeColorFunction;
extern const TFunctionClassInfo TForcastFunction;
extern const TFunctionClassInfo THighLowFunction;
// Positions 135 to 142, all registered to ctSignal.
extern const TFunctionClassInfo THoneyBeeAttSignal;
extern const TFunctionClassInfo THoneyBeeStabSignal;
extern const TFunctionClassInfo TSuperTypeSignal;
extern const TFunctionClassInfo TTermRateTSignal;
extern const TFunctionClassInfo TMidEntrySignal;
extern const TFunctionClassInfo TBackHandSignal;
extern const TFunctionClassInfo TThreeMeterSignal;
extern const TFunctionClassInfo TBigSellSignal;
// Positions 143 to 148, all registered to ctChart.
extern const TFunctionClassInfo TMGSubLine;
extern const TFunctionClassInfo TMG120SubLine;
extern const TFunctionClassInfo TTCSubLine;
extern const TFunctionClassInfo TYOpenSubLine;
extern const TFunctionClassInfo TTC20SubLine;
// Position 148 is the last entry of the table. Appending a new class after it keeps every existing
// position, which the menus and stored layouts rely on. The static_assert in the table's unit
// fixes the count at 149 and has to change along with the table.
extern const TFunctionClassInfo TTrendSubLine;
} // namespace kivclass
