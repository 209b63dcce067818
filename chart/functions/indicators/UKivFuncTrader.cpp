/*
 * Builds the investor net-buying indicators. The daily one resolves, in ReExecute, the key of the
 * code's daily series. Each row then sums the mode's columns at that row's date and plots an
 * up/down bar. The intraday base class resolves in ReExecute either the code's or the KOSPI
 * index's tick series, resets the hour labels and the axis range, and plots the three columns per
 * row. On added rows it labels each new hour. The two intraday subclasses only fix the KOSPI flag
 * and their registration.
 */
#include "UKivFuncTrader.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "UKivChartUtil.h"
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TTraderDayFunction = MakeFunctionClass<::TTraderDayFunction>("TTraderDayFunction");
extern const TFunctionClassInfo TTraderTodayFunction =
    MakeFunctionClass<::TTraderTodayFunction>("TTraderTodayFunction");
extern const TFunctionClassInfo TTraderTodayKospiFunction =
    MakeFunctionClass<::TTraderTodayKospiFunction>("TTraderTodayKospiFunction");
}  // namespace kivclass

namespace {

// RegSetup and Reset share this name, so the lookup finds the registered plot.
constexpr const char* kDayPlot = "일별순매수";
// The intraday columns and the lines they feed.
constexpr std::pair<const char*, const char*> kIntradayLines[] = {{"TFV", "외국인"}, {"TIV", "기관"}, {"TPV", "개인"}};

// A null column and an empty column both count as having no rows.
bool HasRows(const TValueListPtr& Column) { return Column && Column->Count() > 0; }

// The value of a column of a daily series at that series' row Row: the
// element of the same date when the column keeps its dates (it may cover
// fewer days than the series), else the element at Row; 0 when none.
double ValueAtRow(const TValueList& Column, const TQuoteValue* Series, int Row)
{
    // The lookup needs the column's dates in ascending string order. For example, series dates d1,
    // d2, d3 and a column dated d2, d3 give row 2 the column's second value and row 0 the value 0.
    if (Series == nullptr || Row < 0 || Row >= Series->Count()) return 0;
    const std::vector<std::string>& dates = Column.Date();
    // A column without one date per value is read by position.
    if (static_cast<int>(dates.size()) != Column.Count()) return Column.GetValue(Row);
    const std::string& date = Series->Date()[static_cast<size_t>(Row)];
    const auto it = std::lower_bound(dates.begin(), dates.end(), date);
    if (it == dates.end() || *it != date) return 0;
    return Column.GetValue(static_cast<int>(it - dates.begin()));
}

// The series key "market.code.period.0" of the chart's code; empty without a code.
std::string CodeSeriesKey(const TQuoteValuePtr& Series, int Period)
{
    // An empty key tells the callers that there is nothing to run, and they plot nothing without
    // an error.
    const TQuoteGroup* group = Series ? Series->Group() : nullptr;
    if (group == nullptr || group->Code().empty()) return {};
    return MakeValueKey(group->Market() + "." + group->Code(), Period, 0);
}

// Only "기관" carries ltStrategy. The order of the plots here does not need to match kIntradayLines,
// because Reset finds the lines by name.
void IntradayPlots(TSetupChartItem& Item)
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

}  // namespace

// ---- 일별 순매매 -------------------------------------------------------------------

void TTraderDayFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "순매매 지표", "일별 순매매", ctChart, csChart, false);
    // Execute reads mode 0 as both investor groups, 1 as foreigners and 2 as institutions, the
    // order in which the modes are added.
    Item.AddMode("외국인+기관", "외국인+기관 일별 순매매");
    Item.AddMode("외국인", "외국인 일별 순매매");
    Item.AddMode("기  관", "기관   일별 순매매");
}

void TTraderDayFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot(kDayPlot, "UPDOWN", 1), {ltStrategy, ltMode});
    Item.AddBase("기준", 0.0, 0, 1, 0, false);
}

void TTraderDayFunction::ReExecute()
{
    // The run goes over the rows of the code's daily series, whatever the
    // chart's period, and reads its investor columns.
    FExecuteKey = CodeSeriesKey(FQuoteValue, kPeriodDay);
    if (!FExecuteKey.empty()) {
        // The returned lists are not kept here. Execute fetches them again on every row.
        GetList(FExecuteKey, "DFV");
        GetList(FExecuteKey, "DIV");
    }
    TInterFunction::ReExecute();
}

void TTraderDayFunction::Reset()
{
    FPlot = FindPlot(kDayPlot);
    TInterFunction::Reset();
}

void TTraderDayFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (!FQuoteValue || FExecuteKey.empty() || FQuote == nullptr) return;
    const TValueListPtr foreign = GetList(FExecuteKey, "DFV");
    const TValueListPtr institution = GetList(FExecuteKey, "DIV");
    const TQuoteValuePtr daily = FQuote->FindValue(FExecuteKey);
    // Without a setup item, the mode is 0 (both).
    const int mode = FSetupItem ? FSetupItem->Mode() : 0;
    const bool useForeign = mode == 0 || mode == 1;
    const bool useInstitution = mode == 0 || mode == 2;
    // Only the columns the mode uses must have rows. For example, mode 1 still plots when "DIV" is
    // empty.
    if (mode < 0 || mode > 2 || (useForeign && !HasRows(foreign)) || (useInstitution && !HasRows(institution))) {
        FError = true;
        return;
    }
    double x = 0;
    if (useForeign) x += ValueAtRow(*foreign, daily.get(), Index);
    if (useInstitution) x += ValueAtRow(*institution, daily.get(), Index);
    // A sum of exactly 0 is drawn in blue, as a negative sum is.
    PlotEx(x, FPlot, x > 0 ? clRed : clBlue);
}

// ---- 일중 순매매, 일중KOSPI순매매 -------------------------------------------------------

void TTraderTodayFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "일중 순매매", ctChart, csChart, true);
    Item.Multiplier = 1;
}

void TTraderTodayFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    IntradayPlots(Item);
    Item.AddVar("주기", N(5));
}

void TTraderTodayKospiFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "일중KOSPI순매매", ctChart, csChart, true);
    Item.Multiplier = 100000;
}

void TTraderTodayKospiFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    IntradayPlots(Item);
}

void TTraderIntradayFunction::Initialize()
{
    // The axis exists before the first run, so that the run already draws
    // on it with its full range.
    if (FHorizAxis == nullptr) FHorizAxis = AddHorizAxis();
    TInterFunction::Initialize();
}

void TTraderIntradayFunction::Reset()
{
    // This keeps the column table and FLines the same length. FLines[i] holds the line of
    // kIntradayLines[i].
    static_assert(std::size(kIntradayLines) == sizeof(FLines) / sizeof(FLines[0]));
    for (size_t i = 0; i < std::size(kIntradayLines); ++i) FLines[i] = FindPlot(kIntradayLines[i].second);
    TInterFunction::Reset();
}

void TTraderIntradayFunction::RestartLabels()
{
    // FHour restarts at 9 to match the "9:00" label, so a row from 9 o'clock adds no second label.
    FHour = 9;
    if (FHorizAxis == nullptr) return;
    FHorizAxis->ClearLabels();
    FHorizAxis->AddLabel(0, "9:00");
}

void TTraderIntradayFunction::ReExecute()
{
    FExecuteKey.clear();
    if (FQuoteValue) {
        // The index variant builds its key from "2." and CodeKospi. Without FQuote the key stays
        // empty, and Execute plots nothing.
        if (!FKospi) FExecuteKey = CodeSeriesKey(FQuoteValue, kPeriodTick1);
        else if (FQuote) FExecuteKey = MakeValueKey("2." + FQuote->CodeKospi, kPeriodTick1, 0);
    }
    if (!FExecuteKey.empty())
        for (const auto& [field, plot] : kIntradayLines) GetList(FExecuteKey, field);
    RestartLabels();
    // The range is set before the base ReExecute runs the rows, so the first plots already use the
    // full axis.
    if (FHorizAxis) FHorizAxis->SetRange(0, FKospi ? 800 : 900);
    TInterFunction::ReExecute();
}

void TTraderIntradayFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    // Row 0 of an added run starts the labels over, so labels from the data before do not remain.
    if (FIsAdd && Index == 0) RestartLabels();
    if (!FQuoteValue || FExecuteKey.empty()) return;
    TValueListPtr columns[std::size(kIntradayLines)];
    for (size_t i = 0; i < std::size(kIntradayLines); ++i) {
        columns[i] = GetList(FExecuteKey, kIntradayLines[i].first);
        // The index lines need all three columns; the code's lines show
        // whichever they have.
        if (FKospi && !HasRows(columns[i])) {
            FError = true;
            return;
        }
    }
    for (size_t i = 0; i < std::size(kIntradayLines); ++i) {
        if (!HasRows(columns[i])) continue;
        // A column shorter than the series is clamped to its last row. For example, 5 rows at
        // Index 8 plot row 4's value at x 4 again.
        const int k = std::min(Index, columns[i]->Count() - 1);
        Plot(columns[i]->GetValue(k), FLines[i], k);
    }
    if (!FKospi && FHorizAxis) FHorizAxis->SetRange(0, 900);

    // A label at the first row of each new hour ("10:02"); the index axis
    // only ever moves forward in time.
    const TQuoteTextList* times = GetTime(FExecuteKey);
    // Labels are added only on added runs and only for rows that have a time.
    if (FHorizAxis == nullptr || times == nullptr || !FIsAdd || Index < 0 || Index >= static_cast<int>(times->size()))
        return;
    const std::string& time = (*times)[static_cast<size_t>(Index)];
    if (time.size() < 4 || !std::isdigit(static_cast<unsigned char>(time[0])) ||
        !std::isdigit(static_cast<unsigned char>(time[1])))
        return;
    const int hour = (time[0] - '0') * 10 + (time[1] - '0');
    // The index axis labels only an hour past the last labelled one, while the code's axis labels
    // any change. For example, FHour 9 and "1002" give "10:02" at Index + 1 for the code, or at
    // Index for KOSPI.
    if (FKospi ? hour <= FHour : hour == FHour) return;
    FHour = hour;
    FHorizAxis->AddLabel(FKospi ? Index : Index + 1, time.substr(0, 2) + ":" + time.substr(2, 2));
}
