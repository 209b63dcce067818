#pragma once
// Investor net buying in an own pane.
//
// "일별 순매매": one up/down bar per day of the daily net buying of
// foreigners plus institutions, foreigners or institutions (the mode), read
// from the columns "DFV" and "DIV" of the code's daily series, row by row of
// that series.
//
// "일중 순매매" and "일중KOSPI순매매": the intraday cumulative net buying of
// institutions, foreigners and individuals ("TIV", "TFV", "TPV" of the
// one-tick series of the chart's code, or of the KOSPI index) as three lines
// along a time axis of their own: x is the row of the tick series, the axis
// runs 0..900 rows (KOSPI 0..800) and is labelled "9:00" at 0 and "HH:MM" at
// the first row of each new hour.
//
// All three run once per row of the series they read (the execute key) and
// ask for their columns at the start of every run, so that the columns they
// no longer read (another code's) are released after it.
#include "UKivFuncInter.h"

class TTraderDayFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void ReExecute() override;
    void Execute(int Index) override;

private:
    // The plot of the registration, found in Reset.
    TPlotHandle FPlot;
    TValueListPtr FForeign, FInstitution;
    TQuoteValuePtr FDaily;
};

// The two intraday classes: the code's tick series or the KOSPI index's.
class TTraderIntradayFunction : public TInterFunction {
public:
    void Initialize() override;
    void Reset() override;
    void ReExecute() override;
    void Execute(int Index) override;

protected:
    explicit TTraderIntradayFunction(bool Kospi) : FKospi(Kospi) {}

private:
    void RestartLabels();

    // The lines of the registration (foreigners, institutions,
    // individuals), found in Reset.
    TPlotHandle FLines[3];

    const bool FKospi;
    int FHour = 9;
    TFunctionAxis* FHorizAxis = nullptr;
};

class TTraderTodayFunction : public TTraderIntradayFunction {
public:
    TTraderTodayFunction() : TTraderIntradayFunction(false) {}
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
};

class TTraderTodayKospiFunction : public TTraderIntradayFunction {
public:
    TTraderTodayKospiFunction() : TTraderIntradayFunction(true) {}
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
};
