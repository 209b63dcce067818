#pragma once
// The output object of one chart function. Every line point, candle,
// coloured bar, base line and buy/sell mark a function produces is written
// through it. It keeps the function's plots, base lines and trade list,
// knows the function's catalogue entry, quote store, bound series and the
// bar being executed; it makes plots and base lines from the catalogue
// entry, re-applies their style settings (and the plot options the function
// asked for) on every reset, answers a function's plot handles, and puts the
// function's buy and sell marks on the signal plot of the price function of
// the same pane. A function writes only to the plots its entry registered:
// a name without a plot finds none, and nothing is made for it.
//
// It also keeps the catalogue entry's source lines; nothing runs them.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KitSeriesKinds.h"
#include "UKivAnnotationTool.h"
#include "UKivBarJournal.h"
#include "UKivChartQuote.h"
#include "UKivFuncOutput.h"
#include "UKivQuoteList.h"
#include "UKivScriptBase.h"
#include "UKivScriptPlot.h"
#include "UKivScriptTrade.h"
#include "UKivSetupObject.h"

class QTimer;
class TChartFunction;
class TKivChartQuote;
class TSetupChartItem;

// The strategy name of the price function, whose signal plot takes the
// marks of every function of its pane.
inline constexpr std::string_view kPriceFunctionName = "가격";

// A function's shape: a rectangle shape series on the function's pane, whose
// owner is the drag target the chart's drag tool tells; or a picture shape
// whose body is one of the library's pictures chosen by its up/down state.
class TScriptShape : public TFunctionShape {
public:
    explicit TScriptShape(TShapeDragTarget* DragTarget, bool Picture = false);
    ~TScriptShape() override;
    TScriptShape(const TScriptShape&) = delete;
    TScriptShape& operator=(const TScriptShape&) = delete;

    kit::ShapeSeries& Series() { return *FSeries; }
    const kit::ShapeSeries& Series() const { return *FSeries; }
    // Joins the chart of the parent series with its vertical axis and
    // drawing hooks; nothing for nullptr.
    void Bind(kit::Series* Parent);
    // The pictures of a picture shape, by name.
    void SetPictures(std::string_view Up, std::string_view Down);

    void SetPen(TColor Color, int Width, int Style) override;
    TColor PenColor() const override { return static_cast<TColor>(FSeries->pen.color); }
    int PenWidth() const override { return FSeries->pen.width; }
    int PenStyle() const override { return FStyle; }
    void SetPoints(double X0, double Y0, double X1, double Y1) override;
    double X0() const override;
    double Y0() const override;
    double X1() const override;
    double Y1() const override;
    void SetVisible(bool Value) override { FSeries->setActive(Value); }
    bool Visible() const override { return FSeries->active(); }
    bool FirstCornerPixel(int& X, int& Y) const override;
    void SetHorizLine() override;
    bool ScreenBounds(QRect& R) const override;
    void SetUpDown(int Value) override;
    int UpDown() const override;
    void SetPictureMargins(int Up, int Down) override;
    void SendToBack() override;

private:
    std::unique_ptr<kit::ShapeSeries> FSeries;
    int FStyle = 0;
};

// A function's label: a text box on the function's chart whose owner is the
// function.
class TScriptLabel : public TFunctionLabel {
public:
    explicit TScriptLabel(TChartFunction* Owner);
    TAnnotationExTool& Tool() { return FTool; }
    const TAnnotationExTool& Tool() const { return FTool; }
    void Bind(kit::Series* Parent);

    void SetText(const std::string& Text) override { FTool.SetText(QString::fromStdString(Text)); }
    std::string Text() const override { return FTool.Text().toStdString(); }
    void SetVisible(bool Value) override { FTool.Shape().visible = Value; }
    bool Visible() const override { return FTool.Shape().visible; }

private:
    TAnnotationExTool FTool;
};

// A function's own horizontal axis on the chart of its parent series, at
// the bottom row of the pane (it follows the pane's vertical axis).
class TScriptAxis : public TFunctionAxis {
public:
    explicit TScriptAxis(kit::Series* Parent);
    ~TScriptAxis() override;
    TScriptAxis(const TScriptAxis&) = delete;
    TScriptAxis& operator=(const TScriptAxis&) = delete;

    kit::Axis* Axis() const { return FAxis; }
    void SetRange(double Min, double Max) override;
    double Minimum() const override;
    double Maximum() const override;
    void ClearLabels() override;
    void AddLabel(double Value, const std::string& Text) override;
    std::vector<std::pair<double, std::string>> Labels() const override { return FLabels; }

private:
    kit::Chart* FChart = nullptr;
    kit::Axis* FAxis = nullptr;
    std::vector<std::pair<double, std::string>> FLabels;
};

// The canvas of the paint in progress on the chart of a parent series.
class TScriptCanvas : public TFunctionCanvas {
public:
    // Nothing is drawn unless Canvas and Parent are given.
    void Bind(kit::Canvas* Canvas, kit::Series* Parent, int RightMargin = 20, QRect PaneButton = {})
    {
        FCanvas = Canvas;
        FParent = Parent;
        FRightMargin = RightMargin;
        FPaneButton = PaneButton;
    }
    int TextWidth(const std::string& Text, const TTextStyle& Style) override;
    int TextHeight(const std::string& Text, const TTextStyle& Style) override;
    void TextOut(int X, int Y, const std::string& Text, const TTextStyle& Style) override;
    void TextOutCentered(const QRect& R, const std::string& Text, const TTextStyle& Style) override;
    void FillRect(const QRect& R, TColor Color) override;
    void Arrow(QPoint From, QPoint To, int HeadWidth, int HeadHeight, TColor Color) override;
    void DrawPicture(const QRect& R, std::string_view Name) override;
    void Polygon(const std::vector<QPoint>& Points, TColor Fill, TColor Pen) override;
    bool HasPaneAxis() const override;
    int BarPixel(double Bar) const override;
    int ValuePixel(double Value) const override;
    int PaneStart() const override;
    int PaneEnd() const override;
    int BottomStart() const override;
    int BottomEnd() const override;
    int ChartWidth() const override;
    int RightMargin() const override { return FRightMargin; }
    QRect PaneButton() const override { return FPaneButton; }
    void Ellipse(const QRect& R, TColor Color, int Width) override;

private:
    kit::Font FontOf(const TTextStyle& Style) const;
    // Runs Draw with the style's font (and transparency) set, then puts the
    // canvas back as it was.
    template <class F>
    auto WithFont(const TTextStyle& Style, F Draw);

    kit::Canvas* FCanvas = nullptr;
    kit::Series* FParent = nullptr;
    int FRightMargin = 20;
    QRect FPaneButton;
};

class TKivScriptObject : public TFunctionOutput {
public:
    explicit TKivScriptObject(TChartFunction* AOwner = nullptr);
    ~TKivScriptObject() override;
    TKivScriptObject(const TKivScriptObject&) = delete;
    TKivScriptObject& operator=(const TKivScriptObject&) = delete;

    // ---- binding ------------------------------------------------------------
    TChartFunction* Func() const { return FFunc; }
    // Stores the function; the plots and base lines take its parent series.
    void SetFunc(TChartFunction* Value);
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
    // The bar being executed. The first execution of the last bar starts a
    // record of what the bar changes in the output, so that the bar can run
    // again from what it held before (BeginRepeat).
    void SetIndex(int Value) override;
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
    void Initialize(TChartFunction* Func) override;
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
    // A full run: every plot series gets room for Bars points, and the price
    // pane's signal plot is found once for the run instead of on every mark.
    void BeginRun(int Bars) override;
    void EndRun() override;
    // A repeat of the last bar: what its earlier executions wrote is put
    // back first (points, colours, candles, marks, base lines); at the end
    // the chart is told of the points that came out different.
    void BeginRepeat(int Bar) override;
    void EndRepeat() override;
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
    bool Buy(const std::string& SignalName, int Image, const std::string& Mark) override;
    bool Sell(const std::string& SignalName, int Image, const std::string& Mark) override;
    bool NotSellBuy(const std::string& SignalName, int Pos) override;
    TPlotHandle FindPlot(std::string_view Name) override;
    // The plot of a handle; nullptr for an empty handle or without a
    // catalogue entry.
    TPlotItem* PlotOf(TPlotHandle Plot) const
    {
        return FSetupItem != nullptr && Plot.Valid() ? FPlotList[Plot.Index()] : nullptr;
    }
    bool PlotBuy(TPlotHandle Plot, double YValue, int Image, const std::string& Mark, int XValue) override;
    bool PlotSell(TPlotHandle Plot, double YValue, int Image, const std::string& Mark, int XValue) override;
    bool PlotNotSellBuy(TPlotHandle Plot, int XValue) override;
    bool Plot(double Value, TPlotHandle Plot, int XValue) override;
    bool PlotEx(double Value, TPlotHandle Plot, TColor Color) override;
    bool PlotEx(double Value1, double Value2, TPlotHandle Plot, TColor Color) override;
    bool Plot(double dOpen, double dHigh, double dLow, double dClose, TPlotHandle Plot, int XValue) override;
    bool Plot(double dOpen, double dHigh, double dLow, double dClose, int Cnt, int Effect, TPlotHandle Plot) override;
    void SetPlotOptions(TPlotHandle Plot, const TPlotOptions& Options) override;
    void RenamePlot(int Index, const std::string& Name) override;
    void SetBaseLine(const std::string& Name, double Value, TColor Color, int Width, int Style,
                     bool ValueVisible) override;

    // ---- what the function owns besides its plots ---------------------------------
    TFunctionShape* AddShape(TShapeDragTarget* DragTarget) override;
    TFunctionShape* AddPictureShape(std::string_view UpPicture, std::string_view DownPicture) override;
    void Repaint() override;
    void StartBlink(int ShownMs, int HiddenMs) override;
    void StopBlink() override;
    bool Blinking() const override;
    bool BlinkHidden() const override;
    // One beat of the blink's clock: the phase changes and the chart paints.
    void BlinkBeat();
    TFunctionLabel* AddLabel() override;
    void SetBaseLineText(const std::string& Name, bool Visible, const std::string& Text, bool TextVisible) override;
    bool BaseLineValue(const std::string& Name, double& Value) const override;
    void SetBaseLineBlink(const std::string& Name, bool Blink, TColor InvertColor) override;
    void SetBaseLineCaption(const std::string& Name, const std::string& Text, TLineCorner Corner, int FontSize,
                            bool Visible) override;
    TColor PlotColor(TPlotHandle Plot) const override;
    int PointCount(TPlotHandle Plot) const override;
    TColor PointColor(TPlotHandle Plot, int i) const override;
    void SetPointColor(TPlotHandle Plot, int i, TColor Color) override;
    void SetBlinkColors(TPlotHandle Plot, TColor TargetColor, TColor InvertColor) override;
    void SendCandlesToBack() override;
    void SetAxisLabels(const std::vector<std::pair<double, std::string>>& Labels) override;
    TFunctionAxis* AddHorizAxis() override;
    TScriptAxis* HorizAxis() const { return FHorizAxis.get(); }
    bool CandleExtremes(TPlotHandle Plot, int& MaxPos, double& High, int& MinPos, double& Low) const override;
    TFunctionCanvas* Canvas() override;
    int ShapeCount() const { return static_cast<int>(FShapes.size()); }
    TScriptShape* Shapes(int i) const
    {
        return i >= 0 && i < ShapeCount() ? FShapes[static_cast<std::size_t>(i)].get() : nullptr;
    }
    int LabelCount() const { return static_cast<int>(FLabels.size()); }
    TScriptLabel* Labels(int i) const
    {
        return i >= 0 && i < LabelCount() ? FLabels[static_cast<std::size_t>(i)].get() : nullptr;
    }

private:
    bool BarRefused() const { return FSetupItem == nullptr || FIndex < FStart; }
    bool OwnMark(TPlotHandle Plot, int Kind, double YValue, int Image, const std::string& Mark, int XValue);
    // Every change a function makes to a base line goes through here: the
    // journal records the line Name as it is, then Change(line) changes it.
    // False (nothing changed) when the output has no such line.
    template <class F>
    bool ChangeBase(std::string_view Name, F&& Change);
    // The signal plot of the price function of this function's pane.
    TPlotItem* PriceSignal() const;
    TPlotItem* PaneMark(const std::string& SignalName, int Bar, int Kind, double YValue, int Image,
                        const std::string& Mark);
    // The series of a plot; nullptr when there is none.
    kit::Series* SeriesOf(TPlotHandle Plot) const;
    kit::Series* ParentSeries() const;

    std::string FPath;
    bool FUsedSignal = false;
    TValueListPtr FOpenItem, FHighItem, FLowItem, FCloseItem, FTotVolItem, FMoneyItem, FLockItem;
    TKivChartQuote* FQuote = nullptr;
    TSetupChartItem* FSetupItem = nullptr;
    TValueListGroup FDataGroup;
    TPlotList FPlotList;
    TBaseList FBaseList;
    TTradeList FTradeList;
    TChartFunction* FFunc = nullptr;
    std::vector<std::string> FScript;
    bool FDebug = false;
    TQuoteValue* FQuoteValue = nullptr;
    int FIndex = -1;
    int FStart = 0;
    // Within a full run (FRunDepth > 0): the price pane's signal plot as
    // found when the run began.
    int FRunDepth = 0;
    TPlotItem* FRunSignal = nullptr;
    // The run's last bar (-1 outside a run).
    int FRunLast = -1;
    // and the parent series, filled in bulk with the plots' series.
    kit::Series* FRunParent = nullptr;
    std::vector<std::unique_ptr<TScriptShape>> FShapes;
    std::vector<std::unique_ptr<TScriptLabel>> FLabels;
    std::unique_ptr<TScriptAxis> FHorizAxis;
    TScriptCanvas FCanvas;
    // The clock of a blink (made with the first one), its phases' lengths
    // and whether it is in the hidden phase.
    std::unique_ptr<QTimer> FBlink;
    int FShownMs = 0, FHiddenMs = 0;
    bool FBlinkHidden = false;
    // What the executions of the last bar changed.
    TBarJournal FJournal;
};
