// The engine built and run without the function and signal libraries (this
// program links the engine's library and what lies below it, nothing
// above): the catalogue takes an order table of the program's own, and a
// chart creates its function through the class reference, runs it through
// the function contract and draws what it wrote into its output object.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UKivChart.h"
#include "UKivChartFunction.h"
#include "UKivChartGroup.h"
#include "UKivChartItem.h"
#include "UKivChartQuote.h"
#include "UKivChartSetup.h"
#include "UKivFuncOutput.h"
#include "UKivScriptObject.h"
#include "UKivSetupItem.h"

namespace {

// A function written straight on the engine's contract: a line of the
// closes.
class TCloseLine : public TChartFunction {
public:
    // Files the class under a section and names its strategy "CLOSE", the same name the test later
    // passes to chart.Add to create the chart item.
    static void RegClass(TSetupChartItem& Item)
    {
        Item.Section = "시험";
        Item.Strategy = "CLOSE";
    }
    // Declares one plot named CLOSE drawn as LINE. Reset looks the plot up by this exact name, so
    // renaming one side alone leaves FPlot as an empty handle.
    static void RegSetup(TSetupChartItem& Item) { Item.AddPlot("CLOSE", "LINE", 1); }

    // Keeps the shared series pointer and hands the output only a raw pointer. If the output does
    // not exist yet, it gets the series later only through whatever sets it again.
    void SetQuoteValue(TQuoteValuePtr Value) override
    {
        FQuoteValue = std::move(Value);
        if (FOutput) FOutput->SetQuoteValue(FQuoteValue.get());
    }
    void FindYMinMax(int aStartPos, int aEndPos, int& aMinPos, int& aMaxPos, double& aMinValue,
                     double& aMaxValue) override
    {
        if (FOutput) FOutput->FindYMinMax(aStartPos, aEndPos, aMinPos, aMaxPos, aMinValue, aMaxValue);
    }
    // The bar positions are ignored; the parent's vertical range is set straight from the value
    // range found by FindYMinMax.
    void SetYMinMax(int, int, double aMinValue, double aMaxValue) override
    {
        if (FParent) FParent->SetVertRange(aMinValue, aMaxValue);
    }
    void Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft, QPoint& RightTop,
              QPoint& RightBottom) override
    {
        if (FOutput) FOutput->Draw(Top, Bottom, Left, Right, TopLeft, BottomLeft, RightTop, RightBottom);
    }
    void DrawReverse(int, int, int, int, QPoint&, QPoint&, QPoint&, QPoint&) override {}
    void ChangeVertAxis() override
    {
        if (FOutput) FOutput->ChangeVertAxis(FSetupItem);
    }
    // The output must be initialized with this function before Reset, because Reset's FindPlot and
    // the plotting in ReExecute both go through it.
    void Initialize() override
    {
        if (FOutput) FOutput->Initialize(this);
        Reset();
    }
    // Rebuilds the line from scratch: clears the parent's points, then adds one point per bar
    // before executing that bar. With 30 bars this makes 30 calls to Execute, and Reset may run
    // more than once, which is why the test only expects at least 30.
    void ReExecute() override
    {
        if (!FQuoteValue || FParent == nullptr) return;
        FParent->ClearPoints();
        const int bars = FQuoteValue->Count();
        for (int i = 0; i < bars; ++i) {
            FParent->AddPoint(i, 0);
            Execute(i);
        }
    }
    // Appends one point for the new bar and executes only that bar, rather than rerunning
    // ReExecute over the whole series.
    void LastAdd(int aIndex, const std::vector<std::string>&) override
    {
        if (FParent) FParent->AddPoint(aIndex, 0);
        Execute(aIndex);
    }
    // The index and the counter are updated before the null checks, so Executions counts calls
    // even when nothing is plotted. Bar i plots that bar's close, so bar 29 plots 100 + 29 = 129.
    void Execute(int aIndex) override
    {
        FIndex = aIndex;
        ++Executions;
        if (FOutput == nullptr || !FQuoteValue) return;
        FOutput->SetIndex(aIndex);
        FOutput->Plot(FQuoteValue->Close()->GetValue(aIndex), FPlot, -1);
    }
    // The plot handle is looked up before ReExecute, because each Execute plots into FPlot.
    // Without an output the handle stays default.
    void Reset() override
    {
        FPlot = FOutput ? FOutput->FindPlot("CLOSE") : TPlotHandle();
        if (FOutput) FOutput->Reset();
        ReExecute();
    }
    void Clear() override
    {
        FIndex = -1;
        if (FOutput) FOutput->Clear();
    }

    void SetParent(TFunctionParent* Parent) override { FParent = Parent; }
    TFunctionParent* Parent() const override { return FParent; }
    void SetQuote(TKivChartQuote* Quote) override { FQuote = Quote; }
    TKivChartQuote* Quote() const override { return FQuote; }
    void SetSetupItem(TSetupChartItem* Item) override { FSetupItem = Item; }
    TSetupChartItem* SetupItem() const override { return FSetupItem; }
    const TQuoteValuePtr& QuoteValue() const override { return FQuoteValue; }
    const std::string& Path() const override { return FPath; }
    void SetPath(const std::string& Value) override { FPath = Value; }
    const std::string& ExecuteKey() const override { return FExecuteKey; }
    int Index() const override { return FIndex; }
    const std::vector<std::string>& QuoteList() const override { return FQuoteList; }
    // Returns the output without giving up ownership, which stays with FOutput. The test casts it
    // to TKivScriptObject to read the plot list.
    TFunctionOutput* Script() const override { return FOutput.get(); }
    void SetScript(std::unique_ptr<TFunctionOutput> Script) override { FOutput = std::move(Script); }

    int Executions = 0;

private:
    TFunctionParent* FParent = nullptr;
    TKivChartQuote* FQuote = nullptr;
    TSetupChartItem* FSetupItem = nullptr;
    TQuoteValuePtr FQuoteValue;
    std::string FPath, FExecuteKey;
    std::vector<std::string> FQuoteList;
    int FIndex = -1;
    std::unique_ptr<TFunctionOutput> FOutput;
    TPlotHandle FPlot;
};

const TFunctionClassInfo CloseLineClass = MakeFunctionClass<TCloseLine>("TCloseLine");
const TChartRegistration Registrations[] = {{ctChart, &CloseLineClass}};

}  // namespace

TEST(EngineAlone, ChartRunsAFunctionOfTheProgramsOwnOrderTable)
{
    // The registry carries only this program's order table, with its other two entries null. It is
    // installed before TKivChartSetup is built, and the assertion checks that setup group 1 holds
    // exactly the one registration.
    const TChartRegistry registry{Registrations, nullptr, nullptr};
    InstallChartRegistry(&registry);
    TKivChartSetup setup;
    ASSERT_EQ(setup.GetSetupGroup(1)->ChartSetup().Count(), 1);

    TKivChartQuote store;
    TQuoteValuePtr series = store.AddNoEvent("1", "005930", 1, 0, 0);
    for (int i = 0; i < 30; ++i) {
        // Builds eight-digit dates. For i = 0 to 8 the result is "2023010" plus 1 to 9, giving
        // 20230101 to 20230109. From i = 9 on it is "202301" plus 10 to 30.
        const std::string date = (i < 9 ? "2023010" : "202301") + std::to_string(i + 1);
        const double close = 100 + i;
        series->AddOHLC(date, "00000000", close, close + 1, close - 1, close, 10, 10 * close, 0);
    }
    {
        TKivChart chart;
        chart.resize(800, 500);
        chart.SetQuote(&store);
        chart.SetSetup(&setup);
        chart.SetQuoteValue(series);
        TSubChartItem* sub = chart.Add(ctChart, "CLOSE", -1);
        ASSERT_NE(sub, nullptr);
        chart.ChartUpdate(series->Key(), {});

        auto* func = dynamic_cast<TCloseLine*>(sub->Func());
        ASSERT_NE(func, nullptr);
        // ChartUpdate is what runs the function over the bars, so at least one full pass of 30
        // executions is expected by this point.
        EXPECT_GE(func->Executions, 30);
        auto* output = dynamic_cast<TKivScriptObject*>(func->Script());
        ASSERT_NE(output, nullptr);
        TPlotItem* plot = output->PlotList().Find("CLOSE");
        ASSERT_NE(plot, nullptr);
        ASSERT_NE(plot->ChartSeries(), nullptr);
        ASSERT_EQ(plot->ChartSeries()->count(), 30);
        EXPECT_EQ(plot->ChartSeries()->y(29), 129);
    }
    InstallChartRegistry(nullptr);
}
