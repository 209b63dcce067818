#pragma once
// A chart function as the chart sees it: the operations through which a pane
// entry binds, runs, draws and scales the function it holds, and through
// which the function's output object reaches the function. The function
// framework's root class implements them; the engine knows functions only
// through this interface and creates them through the catalogue's class
// entries (UKivChartDef.h).
#include <memory>
#include <string>
#include <vector>

#include <QPoint>

#include "UKivChartQuote.h"

class TFunctionOutput;
class TFunctionParent;
class TKivChartQuote;
class TSetupChartItem;

class TChartFunction {
public:
    virtual ~TChartFunction() = default;

    // ---- the execution contract ------------------------------------------------
    virtual void SetQuoteValue(TQuoteValuePtr Value) = 0;
    virtual void FindYMinMax(int aStartPos, int aEndPos, int& aMinPos, int& aMaxPos, double& aMinValue,
                             double& aMaxValue) = 0;
    virtual void SetYMinMax(int aMinPos, int aMaxPos, double aMinValue, double aMaxValue) = 0;
    virtual void Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                      QPoint& RightTop, QPoint& RightBottom) = 0;
    virtual void DrawReverse(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                             QPoint& RightTop, QPoint& RightBottom) = 0;
    virtual void ChangeVertAxis() = 0;
    virtual void Initialize() = 0;
    virtual void ReExecute() = 0;
    virtual void LastAdd(int aIndex, const std::vector<std::string>& Keys) = 0;
    virtual void Execute(int aIndex) = 0;
    virtual void Reset() = 0;
    virtual void Clear() = 0;

    // ---- binding -------------------------------------------------------------------
    virtual void SetParent(TFunctionParent* Parent) = 0;
    virtual TFunctionParent* Parent() const = 0;
    virtual void SetQuote(TKivChartQuote* Quote) = 0;
    virtual TKivChartQuote* Quote() const = 0;
    virtual void SetSetupItem(TSetupChartItem* Item) = 0;
    virtual TSetupChartItem* SetupItem() const = 0;
    virtual const TQuoteValuePtr& QuoteValue() const = 0;
    virtual const std::string& Path() const = 0;
    virtual void SetPath(const std::string& Value) = 0;
    // The series key whose bar count drives a full run; empty: the bound series.
    virtual const std::string& ExecuteKey() const = 0;
    // The bar of the last Execute.
    virtual int Index() const = 0;
    // Column keys read in this run, sorted.
    virtual const std::vector<std::string>& QuoteList() const = 0;

    // ---- the output object ------------------------------------------------------------
    // The function's output (owned by it); nullptr for a function without one.
    virtual TFunctionOutput* Script() const { return nullptr; }
    // Hands the function its output; the chart gives every function that
    // writes output its output object before Initialize.
    virtual void SetScript(std::unique_ptr<TFunctionOutput> Script) { (void)Script; }
};
