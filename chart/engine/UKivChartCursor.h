#pragma once
// The mouse modes of one chart: a left press shows the cross-hair with value
// labels on the side axes and the date (or time) on the time axis until the
// release; the data view keeps it following the mouse; separators between
// panes are dragged to resize them; the host's drawing buttons switch the
// drawing tool on; clicking a moving-average box lets the user drag it.
// The controller also builds the data tip, opens the indicator menu from a
// legend's right click, steps an indicator's mode (or hides a plot) on a
// legend's double click, and runs the menu's setup and delete commands.
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "KitCanvas.h"
#include "KitTypes.h"

namespace kit {
class MagnifyTool;
class MarksTipTool;
class Series;
}  // namespace kit

class TKivChart;
class TCursorToolEx;
class TColorLineToolEx;
class TDrawShapeTool;
class TDragPointToolEx;
class TKivSelectorTool;
class TLegendTool;
class TSubChartItem;

enum TCursorMode : std::uint8_t { cmNormal, cmCrossLine, cmColorLine, cmDrawShape, cmMagnify, cmDataView, cmDragChart };

// The host's indicator setup dialog, as the chart opens it: created with the
// chart as owner, given the indicator and the chart, shown modally, freed.
class TSetupStrategyDialog {
public:
    virtual ~TSetupStrategyDialog() = default;
    virtual void SetSubItem(TSubChartItem* Value) = 0;
    virtual void SetChart(TKivChart* Value) = 0;
    virtual int ShowModal() = 0;
};
using TSetupStrategyDialogFactory = std::function<std::unique_ptr<TSetupStrategyDialog>(TKivChart* Owner)>;
// The host plugs its dialog in here; without one "설정" opens nothing.
void SetSetupStrategyDialogFactory(TSetupStrategyDialogFactory Factory);

class TChartCursor {
public:
    explicit TChartCursor(TKivChart* AOwner);
    ~TChartCursor();
    TChartCursor(const TChartCursor&) = delete;
    TChartCursor& operator=(const TChartCursor&) = delete;

    // Loads the screen cursors and creates the tools.
    void Initialize();

    TCursorMode Mode() const { return fMode; }
    void SetMode(TCursorMode Value);
    // Every drawing goes; the selected drawing goes.
    void DeleteAll();
    void DeleteSelect();

    TCursorToolEx* CursorTool() const { return fCursorTool.get(); }
    kit::MagnifyTool* MagnifyTool() const { return fMagnifyTool; }
    TDrawShapeTool* DrawTool() const { return fDrawTool; }
    kit::MarksTipTool* MarksTipTool() const { return fMarksTipTool.get(); }
    TKivSelectorTool* SelectorTool() const { return FSelectorTool.get(); }
    TDragPointToolEx* DragTool() const { return FDragTool.get(); }
    // The colour of the cross-hair's lines (the data view's pen): kept
    // through every show of the cross-hair; a separator drag draws its own
    // black line meanwhile.
    kit::Color CrossHairColor() const { return FCrossHairColor; }
    void SetCrossHairColor(kit::Color Value);

    // Where the mouse last was: its pixel, the pane under it (-1: none) and
    // the bar under it (-1: none).
    QPoint Mouse() const { return FMouse; }
    int Pos() const { return FPos; }
    int XValue() const { return FXValue; }
    // The boxes of the cross labels last drawn (empty before any).
    QRect OldLeft() const { return FOldLeft; }
    QRect OldRight() const { return FOldRight; }
    QRect OldBottom() const { return FOldBottom; }
    // The chart point below which the last legend menu opened.
    QPoint LastPopup() const { return FLastPopup; }

    // The chart's mouse handlers (they run before the tools').
    void MouseDown(const kit::MouseEvent& e);
    void MouseMove(const kit::MouseEvent& e);
    void MouseUp(const kit::MouseEvent& e);
    // The mouse left the chart, or a menu opened from it took the mouse.
    void MouseLeave();
    // The chart shows other bars (another series, its history reloaded):
    // the pane and bar under the mouse's place are found again; a
    // cross-hair follows the mouse onto the new bars while the mouse is
    // over the chart and goes when it is not.
    void DataChanged();
    // The factory's legend, menu and separator events.
    void LegendClick(TLegendTool* Sender, kit::MouseButton Button, const kit::ShiftState& Shift, int X, int Y);
    void LegendDblClick(TLegendTool* Sender, kit::MouseButton Button, const kit::ShiftState& Shift, int X, int Y);
    void MenuClick(TSubChartItem* Item, int Tag);
    void BeginDragLine(TColorLineToolEx* Line);
    void EndDragLine(TColorLineToolEx* Line);
    // The selector selected something.
    void Selected();

    // The data tip for the bar and pane under the mouse; empty when none.
    QString DataTipText() const;
    // The value text of the side labels: the value left-aligned in ten
    // places, and "(-n)" on a second line when n bars follow.
    static QString CrossValueText(int Digits, double YValue, int BarsAfter);
    // The name column of a data-tip line: the name padded with blanks to 15
    // less its character count in CP949 bytes, never cut.
    static QString DataTipName(const std::string& Name);

private:
    // Keeps the mouse's place and finds the pane (FPos) and bar (FXValue)
    // under it; the first series of that pane, or null.
    kit::Series* Locate(int X, int Y);
    // The cross-hair's labels at the mouse's place, and the report of it.
    void FollowMouse(kit::Series* First);
    void ShowCrossHair(int X, int Y);
    void HideCrossHair();
    void DrawCrossLabels(kit::Canvas& c);
    // Runs Fn on the next event-loop turn, after the mouse dispatch.
    void Later(std::function<void()> Fn);

    TKivChart* fChart;
    kit::TextShape fCrossLabel;
    std::unique_ptr<TCursorToolEx> fCursorTool;
    kit::MagnifyTool* fMagnifyTool = nullptr;
    TColorLineToolEx* fColorLine = nullptr;
    TDrawShapeTool* fDrawTool = nullptr;
    std::unique_ptr<kit::MarksTipTool> fMarksTipTool;
    std::unique_ptr<TKivSelectorTool> FSelectorTool;
    std::unique_ptr<TDragPointToolEx> FDragTool;
    QPoint FMouse{0, 0};
    int FPos = -1;
    int FXValue = -1;
    TCursorMode fMode = cmNormal;
    TCursorMode fOldMode = cmNormal;
    // The mode the last press found.
    TCursorMode FPressMode = cmNormal;
    kit::Color FCrossHairColor = 0x000000;
    // The cross labels shown in the overlay, and the values they show.
    bool FLabels = false;
    int FLabelX = 0, FLabelY = 0;
    double FLabelXValue = 0, FLabelYValue = 0;
    QRect FOldLeft, FOldRight, FOldBottom;
    QPoint FLastPopup;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
