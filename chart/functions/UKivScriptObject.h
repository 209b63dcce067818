#pragma once
// The output object of one chart function. Every line point, candle,
// coloured bar, base line and buy/sell mark a function produces is written
// through it. It keeps the function's plots, base lines and trade list,
// knows the function's catalogue entry, quote store, bound series and the
// bar being executed; it makes plots and base lines from the catalogue
// entry, re-applies their style settings on every reset, makes a plot when a
// function writes to a name it has none for (in the catalogue entry too, so
// the layout keeps it), and puts the function's buy and sell marks on the
// signal plot of the price function of the same pane.
//
// It also keeps the catalogue entry's source lines; nothing runs them.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "UKivChartQuote.h"
#include "UKivFuncOutput.h"
#include "UKivQuoteList.h"
#include "UKivScriptBase.h"
#include "UKivScriptPlot.h"
#include "UKivScriptTrade.h"
#include "UKivSetupObject.h"

class TInterFunction;
class TKivChartQuote;
class TSetupChartItem;

// The strategy name of the price function, whose signal plot takes the
// marks of every function of its pane.
inline constexpr std::string_view kPriceFunctionName = "가격";

class TKivScriptObject : public TFunctionOutput {
public:
    explicit TKivScriptObject(TInterFunction* AOwner = nullptr);
    ~TKivScriptObject() override;
    TKivScriptObject(const TKivScriptObject&) = delete;
    TKivScriptObject& operator=(const TKivScriptObject&) = delete;

    // ---- binding ------------------------------------------------------------
    TInterFunction* Func() const { return FFunc; }
    // Stores the function; the plots and base lines take its parent series.
    void SetFunc(TInterFunction* Value);
    TSetupChartItem* SetupItem() const { return FSetupItem; }
    void SetSetupItem(TSetupChartItem* Value);
    TQuoteValue* QuoteValue() const { return FQuoteValue; }
    // Takes the series' open, high, low, close, volume, money and event
    // columns; nullptr clears them.
    void SetQuoteValue(TQuoteValue* Value) override;
    TKivChartQuote* Quote() const { return FQuote; }
    void SetQuote(TKivChartQuote* Value) { FQuote = Value; }
    const std::string& Path() const { return FPath; }
    void SetPath(const std::string& Value) { FPath = Value; }
    int Index() const { return FIndex; }
    void SetIndex(int Value) override { FIndex = Value; }
    // The first bar that may receive output.
    int Start() const { return FStart; }
    void SetStart(int Value) { FStart = Value; }

    TPlotList& PlotList() { return FPlotList; }
    const TPlotList& PlotList() const { return FPlotList; }
    TBaseList& BaseList() { return FBaseList; }
    const TBaseList& BaseList() const { return FBaseList; }
    TTradeList& TradeList() { return FTradeList; }
    TValueListGroup& DataGroup() { return FDataGroup; }
    // The catalogue entry's source lines, kept as given.
    std::vector<std::string>& Script() { return FScript; }
    // The script's debug switch, set by the chart; nothing reads it.
    bool Debug() const { return FDebug; }
    void SetDebug(bool Value) { FDebug = Value; }
    bool UsedSignal() const { return FUsedSignal; }

    const TValueListPtr& O() const { return FOpenItem; }
    const TValueListPtr& H() const { return FHighItem; }
    const TValueListPtr& L() const { return FLowItem; }
    const TValueListPtr& C() const { return FCloseItem; }
    const TValueListPtr& V() const { return FTotVolItem; }
    const TValueListPtr& M() const { return FMoneyItem; }
    const TValueListPtr& K() const { return FLockItem; }

    // ---- life cycle -----------------------------------------------------------
    // Binds the function (path, store, series, catalogue entry) and runs
    // Initialize().
    void Initialize(TInterFunction* Func) override;
    // The trade list bound, one plot per plot definition and one base line
    // per base-line definition of the catalogue entry, then Reset.
    void Initialize();
    // Removes this function's marks from the price pane; plots whose style
    // changed get a new series (the answer is then true); every plot
    // variable and base-line definition is applied again.
    bool Reset() override;
    // Index -1; plot data, trade list and scratch columns emptied.
    void Clear() override;
    // Removes every mark of this function from the price pane's signal plot.
    void ClearSignal();
    void ChangeVertAxis(TSetupChartItem* SetupItem) override;
    void FindYMinMax(int aStartPos, int aEndPos, int& aMinPos, int& aMaxPos, double& aMinValue,
                     double& aMaxValue) override;
    void Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft, QPoint& RightTop,
              QPoint& RightBottom) override;

    // ---- plots and base lines ------------------------------------------------
    // The plot of that name, found or made (also as a definition of the
    // catalogue entry); SeriesClass is a style name (LINE, CANDLE ...).
    TPlotItem* AddPlot(std::string_view Name, std::string_view SeriesClass, int Period);
    TBaseItem* AddBaseLine(std::string_view Name, double Value, TColor Color, int LineWidth, int LineStyle,
                           bool ValueVisible);
    // Applies one style variable to the plot of that name; nullptr when none.
    TPlotItem* SetPlot(std::string_view Name, std::string_view PropName, const TSetupValue& Value);
    // Sets the line of that name; nullptr (nothing added) when none.
    TBaseItem* SetBase(std::string_view Name, double Value, TColor Color, int Width, int Style, bool ValueVisible);

    // ---- output at the current bar ----------------------------------------------
    TPlotItem* Buy(const std::string& SignalName, int Image, const std::string& Mark) override;
    TPlotItem* Sell(const std::string& SignalName, int Image, const std::string& Mark) override;
    TPlotItem* NotSellBuy(const std::string& SignalName, int Pos) override;
    TPlotItem* PlotBuy(const std::string& Name, double YValue, int Image, const std::string& Mark,
                       int XValue) override;
    TPlotItem* PlotSell(const std::string& Name, double YValue, int Image, const std::string& Mark,
                        int XValue) override;
    TPlotItem* PlotNotSellBuy(const std::string& Name, int XValue) override;
    TPlotItem* Plot(double Value, const std::string& Name, int XValue) override;
    TPlotItem* PlotEx(double Value, const std::string& Name, TColor Color) override;
    TPlotItem* PlotEx(double Value1, double Value2, const std::string& Name, TColor Color) override;
    TPlotItem* Plot(double dOpen, double dHigh, double dLow, double dClose, const std::string& Name,
                    int XValue) override;
    TPlotItem* Plot(double dOpen, double dHigh, double dLow, double dClose, int Cnt, int Effect,
                    const std::string& Name) override;
    TPlotItem* Plot(const std::string& Name) override;
    void RenamePlot(int Index, const std::string& Name) override;
    TBaseItem* SetBaseLine(const std::string& Name, double Value, TColor Color, int Width, int Style,
                           bool ValueVisible) override;

    // ---- parameters by name --------------------------------------------------------
    // The setting's value; a missing one is added with Default.
    TSetupValue GetVar(std::string_view Name, const TSetupValue& Default);
    double GetVarToDbl(std::string_view Name, double Default);
    // Sets an existing setting; false when there is none (nothing added).
    bool SetVar(std::string_view Name, const TSetupValue& Value);

private:
    // The plot Name, made with style Style when missing; nullptr without a
    // catalogue entry.
    TPlotItem* EnsurePlot(const std::string& Name, std::string_view Style);
    bool BarRefused() const { return FSetupItem == nullptr || FIndex < FStart; }
    TPlotItem* OwnMark(const std::string& Name, int Kind, double YValue, int Image, const std::string& Mark,
                       int XValue);
    // The signal plot of the price function of this function's pane.
    TPlotItem* PriceSignal() const;
    TPlotItem* PaneMark(const std::string& SignalName, int Bar, int Kind, double YValue, int Image,
                        const std::string& Mark);

    std::string FPath;
    bool FUsedSignal = false;
    TValueListPtr FOpenItem, FHighItem, FLowItem, FCloseItem, FTotVolItem, FMoneyItem, FLockItem;
    TKivChartQuote* FQuote = nullptr;
    TSetupChartItem* FSetupItem = nullptr;
    TValueListGroup FDataGroup;
    TPlotList FPlotList;
    TBaseList FBaseList;
    TTradeList FTradeList;
    TInterFunction* FFunc = nullptr;
    std::vector<std::string> FScript;
    bool FDebug = false;
    TQuoteValue* FQuoteValue = nullptr;
    int FIndex = -1;
    int FStart = 0;
};
