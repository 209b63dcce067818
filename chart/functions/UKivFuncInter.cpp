/*
 * Implements the chart-function base by forwarding nearly every output call to the owned FScript,
 * guarded so that a missing output or the error flag writes nothing. Parameters are read from
 * FSetupItem's variables by name, and plot names are checked against FSetupItem's plots;
 * unregistered names collect until the next Reset. Routine calls turn columns into views: ViewFor
 * shares one kept view across a run, while routines needing several columns at once build separate
 * TArg views. RunBegins and RunEnds count nested runs, so the window sums are cleared only at the
 * outermost begin and end.
 */
#include "UKivFuncInter.h"

#include "UKivChartUtil.h"
#include "UKivSetupItem.h"

using routines::TColumnView;

namespace {

// A routine's column argument: the view, or nullptr for a missing column.
class TArg {
public:
    // Holds a plain view with no running sums; a null list leaves a default view and FValid false.
    explicit TArg(const TValueList* List)
        : FView(List ? TColumnView(List->Data(), List->Count()) : TColumnView()), FValid(List != nullptr)
    {
    }
    // Overloads unary & so a routine call can write &o: it yields the view's address, or nullptr
    // for a missing column, which is how the routines receive an absent column.
    const TColumnView* operator&() const { return FValid ? &FView : nullptr; }

private:
    TColumnView FView;
    bool FValid;
};

}  // namespace

TInterFunction::TInterFunction() = default;
TInterFunction::~TInterFunction() = default;

void TInterFunction::SetScript(std::unique_ptr<TFunctionOutput> Script) { FScript = std::move(Script); }

routines::TColumnView TInterFunction::View(const TValueList* List)
{
    return List ? TColumnView(List->Data(), List->Count()) : TColumnView();
}

routines::TTextView TInterFunction::Dates() const
{
    // Without a date column the result is an empty text view, not a null, so the period routines
    // always receive a view.
    return FDate ? routines::TTextView(*FDate) : routines::TTextView();
}

void TInterFunction::SetQuoteValue(TQuoteValuePtr Value)
{
    TObjectFunction::SetQuoteValue(std::move(Value));
    // The base stores the value first; the output is then given only the raw pointer held by
    // FQuoteValue.
    if (FScript) FScript->SetQuoteValue(FQuoteValue.get());
}

void TInterFunction::Initialize()
{
    TObjectFunction::Initialize();
    if (FScript) FScript->Initialize(this);
    // Reset is virtual, so the class's own Reset runs here, after the output has been bound to
    // this function.
    Reset();
}

void TInterFunction::Reset()
{
    TObjectFunction::Reset();
    // The class found its plots before it called this: what it asked for
    // against its registration decides the run.
    FContractBreaks = std::move(FPendingBreaks);
    FPendingBreaks.clear();
    if (FScript) FScript->Reset();
#ifndef NDEBUG
    // A debug build refuses the run of a class that breaks the contract, so
    // that its tests see it: the function shows nothing.
    if (!FContractBreaks.empty()) {
        // The refused run also wipes the parent's points and this function's output, so no earlier
        // drawing lingers.
        if (FParent) FParent->ClearPoints();
        Clear();
        return;
    }
#endif
    // A release build reaches this line even with contract breaks; they stay readable through
    // ContractBreaks.
    ReExecute();
}

void TInterFunction::RunBegins(int Bars)
{
    // Only the outermost of nested runs clears the window sums. The kept view is dropped at every
    // begin and end, so no cached view outlives the run it was made in.
    if (FRunDepth++ == 0) FRunSums.Clear();
    FKeptList = nullptr;
    TObjectFunction::RunBegins(Bars);
}

void TInterFunction::RunEnds()
{
    TObjectFunction::RunEnds();
    // The FRunDepth > 0 guard keeps an unmatched RunEnds from driving the depth negative.
    if (FRunDepth > 0 && --FRunDepth == 0) FRunSums.Clear();
    FKeptList = nullptr;
}

void TInterFunction::Clear()
{
    TObjectFunction::Clear();
    if (FScript) FScript->Clear();
}

void TInterFunction::FindYMinMax(int aStartPos, int aEndPos, int& aMinPos, int& aMaxPos, double& aMinValue,
                                 double& aMaxValue)
{
    // A function run over another series shows nothing until that data came.
    if (!FExecuteKey.empty() && (FQuote == nullptr || FQuote->DataCount(FQuoteList) <= 0)) return;
    // The output computes the visible range into the reference arguments; without an output they
    // keep the values the caller passed.
    if (FScript) FScript->FindYMinMax(aStartPos, aEndPos, aMinPos, aMaxPos, aMinValue, aMaxValue);
    FMinPos = aMinPos;
    FMaxPos = aMaxPos;
    // A fixed range replaces the computed bounds with the stored ones; otherwise the computed
    // bounds become the stored ones. The positions are stored either way.
    if (FFixedMaxMin) {
        aMinValue = FMinValue;
        aMaxValue = FMaxValue;
    } else {
        FMinValue = aMinValue;
        FMaxValue = aMaxValue;
    }
}

void TInterFunction::SetYMinMax(int, int, double aMinValue, double aMaxValue)
{
    // Only the values reach the parent's vertical range; the positions are ignored.
    if (FParent) FParent->SetVertRange(aMinValue, aMaxValue);
}

void TInterFunction::Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                          QPoint& RightTop, QPoint& RightBottom)
{
    if (FScript) FScript->Draw(Top, Bottom, Left, Right, TopLeft, BottomLeft, RightTop, RightBottom);
}

// This base draws nothing in reverse mode.
void TInterFunction::DrawReverse(int, int, int, int, QPoint&, QPoint&, QPoint&, QPoint&) {}

void TInterFunction::ChangeVertAxis()
{
    // The setup item and quote are re-read from the parent so the output gets the current ones;
    // without a parent the previous ones stay.
    if (FParent) {
        FSetupItem = FParent->SetupItem();
        FQuote = FParent->Quote();
    }
    if (FScript) FScript->ChangeVertAxis(FSetupItem);
}

// --- parameters ----------------------------------------------------------------

int TInterFunction::GetVarToInt(std::string_view Name, int Default) const
{
    // Find gives nullptr for a missing name, and the lookup is skipped when no setup item is
    // bound, so Default answers both cases.
    const TSetupChartVar* var = FSetupItem ? FSetupItem->Vars.Find(Name) : nullptr;
    return var ? var->AsInteger() : Default;
}

double TInterFunction::GetVarToDbl(std::string_view Name, double Default) const
{
    const TSetupChartVar* var = FSetupItem ? FSetupItem->Vars.Find(Name) : nullptr;
    return var ? var->AsDouble() : Default;
}

bool TInterFunction::GetVarToBln(std::string_view Name, bool Default) const
{
    const TSetupChartVar* var = FSetupItem ? FSetupItem->Vars.Find(Name) : nullptr;
    return var ? var->AsBoolean() : Default;
}

bool TInterFunction::SetIntToVar(std::string_view Name, int Value)
{
    TSetupChartVar* var = FSetupItem ? FSetupItem->Vars.Find(Name) : nullptr;
    if (var == nullptr) return false;
    var->SetAsInteger(Value);
    return true;
}

bool TInterFunction::SetBlnToVar(std::string_view Name, bool Value)
{
    TSetupChartVar* var = FSetupItem ? FSetupItem->Vars.Find(Name) : nullptr;
    if (var == nullptr) return false;
    var->SetAsBoolean(Value);
    return true;
}

// --- output operations -------------------------------------------------------------

TPlotHandle TInterFunction::FindPlot(std::string_view Name)
{
    // With no setup item or no output, an empty handle is returned and no contract break is
    // recorded.
    if (FSetupItem == nullptr || FScript == nullptr) return {};
    bool registered = false;
    // The scan has no break; once a name matches, the || short-circuits the remaining comparisons.
    for (const auto& plot : FSetupItem->Plots) registered = registered || plot->Name == Name;
    if (!registered) {
        // Each call with an unregistered name appends and logs it again, so a name asked for twice
        // is listed twice.
        FPendingBreaks.emplace_back(Name);
        SendToLogViewer("UNREGISTERED PLOT >>" + FSetupItem->Strategy + "/" + std::string(Name));
        return {};
    }
    return FScript->FindPlot(Name);
}

bool TInterFunction::Buy(const std::string& SignalName, int Image, const std::string& Mark)
{
    // FError is checked directly rather than through Gated, so the sound can be requested even
    // when there is no output.
    if (FError) return false;
    // Requested before the mark is placed, so it sounds even where no price
    // pane takes the mark.
    if (FIsLast && FParent) FParent->SignalSound(2, Image);
    return FScript && FScript->Buy(SignalName, Image, Mark);
}

bool TInterFunction::Sell(const std::string& SignalName, int Image, const std::string& Mark)
{
    if (FError) return false;
    // Requests code 1 where Buy requests 2; on an error bar the early return comes first, so no
    // sound is requested.
    if (FIsLast && FParent) FParent->SignalSound(1, Image);
    return FScript && FScript->Sell(SignalName, Image, Mark);
}

bool TInterFunction::PlotBuy(TPlotHandle Plot, double YValue, int Image, const std::string& Mark, int XValue)
{
    // Gated() is tested first, so FScript is never dereferenced while it is null.
    return !Gated() && FScript->PlotBuy(Plot, YValue, Image, Mark, XValue);
}

bool TInterFunction::PlotSell(TPlotHandle Plot, double YValue, int Image, const std::string& Mark, int XValue)
{
    return !Gated() && FScript->PlotSell(Plot, YValue, Image, Mark, XValue);
}

bool TInterFunction::PlotNotSellBuy(TPlotHandle Plot, int XValue)
{
    return !Gated() && FScript->PlotNotSellBuy(Plot, XValue);
}

bool TInterFunction::PlotRange(double Value1, double Value2, TPlotHandle Plot, TColor Color)
{
    // Both values are forwarded to the output's two-value PlotEx overload.
    return !Gated() && FScript->PlotEx(Value1, Value2, Plot, Color);
}

bool TInterFunction::PlotCandle(double dOpen, double dHigh, double dLow, double dClose, TPlotHandle Plot,
                                int XValue)
{
    return !Gated() && FScript->Plot(dOpen, dHigh, dLow, dClose, Plot, XValue);
}

bool TInterFunction::PlotCandleEx(double dOpen, double dHigh, double dLow, double dClose, int Cnt, int Effect,
                                  TPlotHandle Plot)
{
    return !Gated() && FScript->Plot(dOpen, dHigh, dLow, dClose, Cnt, Effect, Plot);
}

void TInterFunction::SetPlotOptions(TPlotHandle Plot, const TPlotOptions& Options)
{
    if (FScript) FScript->SetPlotOptions(Plot, Options);
}

TFunctionCanvas* TInterFunction::PaintCanvas() const { return FScript ? FScript->Canvas() : nullptr; }

TFunctionShape* TInterFunction::AddShape(TShapeDragTarget* DragTarget)
{
    return FScript ? FScript->AddShape(DragTarget) : nullptr;
}

TFunctionLabel* TInterFunction::AddLabel() { return FScript ? FScript->AddLabel() : nullptr; }

void TInterFunction::SetBaseLineText(const std::string& Name, bool Visible, const std::string& Text,
                                     bool TextVisible)
{
    if (FScript) FScript->SetBaseLineText(Name, Visible, Text, TextVisible);
}

TColor TInterFunction::PlotColor(TPlotHandle Plot) const { return FScript ? FScript->PlotColor(Plot) : clNone; }

int TInterFunction::PointCount(TPlotHandle Plot) const { return FScript ? FScript->PointCount(Plot) : 0; }

TColor TInterFunction::PointColor(TPlotHandle Plot, int i) const
{
    return FScript ? FScript->PointColor(Plot, i) : clNone;
}

void TInterFunction::SetPointColor(TPlotHandle Plot, int i, TColor Color)
{
    if (FScript) FScript->SetPointColor(Plot, i, Color);
}

void TInterFunction::SetBlinkColors(TPlotHandle Plot, TColor TargetColor, TColor InvertColor)
{
    if (FScript) FScript->SetBlinkColors(Plot, TargetColor, InvertColor);
}

void TInterFunction::SendCandlesToBack()
{
    if (FScript) FScript->SendCandlesToBack();
}

void TInterFunction::SetAxisLabels(const std::vector<std::pair<double, std::string>>& Labels)
{
    if (FScript) FScript->SetAxisLabels(Labels);
}

TFunctionAxis* TInterFunction::AddHorizAxis() { return FScript ? FScript->AddHorizAxis() : nullptr; }

bool TInterFunction::CandleExtremes(TPlotHandle Plot, int& MaxPos, double& High, int& MinPos, double& Low) const
{
    return FScript != nullptr && FScript->CandleExtremes(Plot, MaxPos, High, MinPos, Low);
}

void TInterFunction::RenamePlot(int Index, const std::string& Name)
{
    // The definition is looked up first. An out-of-range Index renames neither the output nor the
    // definition; with a definition but no output, only the definition changes. FError does not
    // block it.
    TSetupChartPlot* definition = FSetupItem ? FSetupItem->Plots.Items(Index) : nullptr;
    if (definition == nullptr) return;
    if (FScript) FScript->RenamePlot(Index, Name);
    definition->Name = Name;
}

void TInterFunction::SetBaseLine(const std::string& Name, double Value, TColor Color, int Width, int Style,
                                 bool ValueVisible)
{
    if (FScript) FScript->SetBaseLine(Name, Value, Color, Width, Style, ValueVisible);
}

// --- routines ------------------------------------------------------------------------

const routines::TColumnView* TInterFunction::MakeView(const TValueList* List)
{
    // Cleared first because FKeptView is about to be overwritten, so the old list must no longer
    // be matched to it.
    FKeptList = nullptr;
    if (List == nullptr) return nullptr;
    FKeptView = TColumnView(List->Data(), List->Count());
    // A non-price column gets a plain view and is not remembered, so the next ViewFor rebuilds it.
    if (!IsPriceColumn(List)) return &FKeptView;
    // Whole-column prefix sums take precedence over the run sums; outside a run, a column without
    // prefix sums gets a plain view.
    if (const double* prefix = List->WholeSums()) {
        FKeptView.Prefix = prefix;
        FKeptView.Bound = List->WholeBound();
    } else if (FRunDepth > 0) {
        FKeptView.Sums = &FRunSums;
    }
    // The view is cached only during a run; outside one, every ViewFor rebuilds it.
    if (FRunDepth > 0) FKeptList = List;
    return &FKeptView;
}

int TInterFunction::MaWave(TColumnArg VList, int Start, int Period)
{
    return routines::MaWave(ViewFor(VList.List()), Start, Period, FError);
}

int TInterFunction::MaWaveEx(TColumnArg VList, int Start, int Period, int Count)
{
    return routines::MaWaveEx(ViewFor(VList.List()), Start, Period, Count, FError);
}

int TInterFunction::MaEdge(TColumnArg VList, int Start, int Period, int front, int back)
{
    return routines::MaEdge(ViewFor(VList.List()), Start, Period, front, back, FError);
}

int TInterFunction::LineWaveEx(TColumnArg VList, int Start, int Count)
{
    return routines::LineWaveEx(ViewFor(VList.List()), Start, Count, FError);
}

int TInterFunction::MaMiddle(TColumnArg VList, int Start, int Period1, int Period2, int Count)
{
    // This routine, MaUpLowerEx and CheckTwoEdge are not handed FError, so they cannot set it.
    return routines::MaMiddle(ViewFor(VList.List()), Start, Period1, Period2, Count);
}

int TInterFunction::MaUpLowerEx(TColumnArg VList, int Start, int Period1, int Period2, int Seq, int Front,
                                int MaxGap)
{
    return routines::MaUpLowerEx(ViewFor(VList.List()), Start, Period1, Period2, Seq, Front, MaxGap);
}

int TInterFunction::MaCrossTurn(TColumnArg VList, int Start, int Period1, int Period2, int Front, int Back)
{
    return routines::MaCrossTurn(ViewFor(VList.List()), Start, Period1, Period2, Front, Back, FError);
}

int TInterFunction::MaGoldDead(TColumnArg Open, TColumnArg Close, int Start, int Period, int Count)
{
    // Two columns at once cannot use ViewFor, because every result it returns points at the one
    // FKeptView; each TArg gives its column its own plain view.
    const TArg o(Open.List()), c(Close.List());
    return routines::MaGoldDead(&o, &c, Start, Period, Count);
}

int TInterFunction::MaTwin(TColumnArg VList, int Start, int Period, int Count, int Front, int Back, int MaxGap)
{
    // Three columns need three TArg views, for the same reason as MaGoldDead; the FL and FH
    // columns are the bound series' own, whatever VList is.
    const TArg v(VList.List()), low(FL.get()), high(FH.get());
    return routines::MaTwin(&v, &low, &high, Start, Period, Count, Front, Back, MaxGap, FError);
}

int TInterFunction::MaTwin2(TColumnArg VList, int Start, int Period, int Count, int Front, int Back, int MaxGap,
                            int& PPos)
{
    const TArg v(VList.List()), low(FL.get()), high(FH.get());
    // Calls the same routine as MaTwin, with PPos as an extra out argument.
    return routines::MaTwin(&v, &low, &high, Start, Period, Count, Front, Back, MaxGap, FError, &PPos);
}

int TInterFunction::MaTwinEx(TColumnArg VList, int Start, int Period, int Count, int Front, int Back, int MaxGap)
{
    const TArg v(VList.List()), low(FL.get()), high(FH.get());
    return routines::MaTwinEx(&v, &low, &high, Start, Period, Count, Front, Back, MaxGap, FError);
}

bool TInterFunction::CheckTwoEdge(TColumnArg VList, int First, int Second, int UpDown, int Count)
{
    return routines::CheckTwoEdge(ViewFor(VList.List()), First, Second, UpDown, Count);
}

double TInterFunction::MaxPosValue(TColumnArg VList, int Start, int Count)
{
    return routines::MaxPosValue(ViewFor(VList.List()), Start, Count, FError);
}

double TInterFunction::MinPosValue(TColumnArg VList, int Start, int Count)
{
    return routines::MinPosValue(ViewFor(VList.List()), Start, Count, FError);
}

double TInterFunction::Simrido(TColumnArg VList, int Start, int Period)
{
    return routines::Simrido(ViewFor(VList.List()), Start, Period, FError);
}

double TInterFunction::MonthOpen(int Start)
{
    // A Start below 0 stands for the current bar FIndex; the dates and the FO column are passed as
    // plain views.
    return routines::MonthOpen(Dates(), Column(FO), Start < 0 ? FIndex : Start, FError);
}

double TInterFunction::YearOpen(int Start)
{
    return routines::YearOpen(Dates(), Column(FO), Start < 0 ? FIndex : Start, FError);
}

// Always works at the current bar, with the chart's Period() passed through.
double TInterFunction::DayOpen() { return routines::DayOpen(Dates(), Column(FO), FIndex, Period(), FError); }

int TInterFunction::PosMonStart(int MonCnt, int Start) { return routines::PosMonStart(Dates(), MonCnt, Start); }

double TInterFunction::CalcRate(int Index)
{
    // Returns 0 without quote data or for an Index at or past BarCount(); with 100 bars, Index 100
    // gives 0.
    if (!FQuoteValue || Index >= BarCount()) return 0;
    return routines::CalcRate(Column(FC), Index);
}

bool TInterFunction::IsMinPrice(int Index)
{
    if (!FQuoteValue) return false;
    // A negative Index means the last bar: with 100 bars it becomes 99.
    return routines::IsMinPrice(Column(FC), Index < 0 ? BarCount() - 1 : Index);
}

bool TInterFunction::IsLongMBong(int Index, int iCnt)
{
    return routines::IsLongMBong(Column(FO), Column(FC), Index, iCnt);
}

bool TInterFunction::CandleUpDown()
{
    double bottomMaximum = 0, paneMinimum = 0, paneMaximum = 0;
    // The three bounds start at 0 and are filled by AxisRanges; with no parent, or if the lookup
    // fails, the answer is false.
    if (FParent == nullptr || !FParent->AxisRanges(bottomMaximum, paneMinimum, paneMaximum)) return false;
    return routines::CandleUpDown(Column(FO), Column(FC), bottomMaximum, paneMinimum, paneMaximum);
}

bool TInterFunction::RefuseChart(std::string& Refusal, std::string Text)
{
    // Always answers false, so a CheckStrategy can return RefuseChart(...) directly; Text is taken
    // by value and moved in.
    Refusal = std::move(Text);
    return false;
}
