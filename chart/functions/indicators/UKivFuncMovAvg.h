#pragma once
// "MA": the simple moving average of the closes on the price pane, with the
// tools that go with it: colouring by direction and blinking, buy and sell
// marks when the close ("TP") or the candle body ("BC") crosses the average,
// a box over the bars the average covers (which the user may drag), and the
// price levels derived from the short, middle and long averages ("TC") and
// from the average itself ("GD") with their distance to the close.
#include <array>
#include <string>
#include <vector>

#include "UKivFuncInter.h"

class TMovAvgFunction : public TInterFunction, public TShapeDragTarget {
public:
    TMovAvgFunction();
    ~TMovAvgFunction() override;

    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Initialize() override;
    void Reset() override;
    void Execute(int Index) override;
    // The box's change over its bars above the box (box modes) and the TC
    // lines at the pane's top right.
    void Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft, QPoint& RightTop,
              QPoint& RightBottom) override;
    // The GD level at the pane's bottom right.
    void DrawReverse(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                     QPoint& RightTop, QPoint& RightBottom) override;

    // Moves the box so that it starts at bar XValue; a box that would reach
    // the last bar follows the last bar again.
    void MoveBox(int XValue);
    // The user drags the box: it starts at the bar under the mouse.
    void ShapeDragged(int XValue) override { MoveBox(XValue); }

    // The box: a rectangle in axis values that the user may drag; nullptr
    // before Initialize.
    TFunctionShape* Box() const { return FBox; }
    // The box's text label: made with the box, never given a text.
    TFunctionLabel* BoxLabel() const { return FBoxLabel; }
    double BoxGap() const { return FBoxGap; }
    int BoxPos() const { return FBoxPos; }
    // The text of the base line "MA" in the box-line mode.
    const std::string& BaseText() const { return FBaseText; }

    // A text line of the pane's corners with its colour.
    struct TTextLine {
        std::string Text;
        TColor Color = 0;
    };
    // The TC lines at the top right ("장기 " on day charts, "중기 ", "단기 "),
    // empty when TC is off.
    std::vector<TTextLine> TCLines() const;
    // The GD text at the bottom right; empty when GD is off.
    std::string GDText() const;

private:
    void CalcTC(int i);
    void CalcBox();
    // A fresh change of direction on the last bar recolours the line's last
    // four points for blinking; the recolouring is undone before the next
    // execution writes the line.
    void MarkDirectionChange(TColor K);
    void UndoDirectionChange()
    {
        if (FCVChecked) RestoreDirectionColors();
    }
    void RestoreDirectionColors();
    // The average of Count closes ending at bar End (0 outside the column).
    double Average(int End, int Count) const;
    bool Flag(const char* Name) const;
    int Digits() const;

    // Parameters, read in Reset.
    int FPeriod = 1;  // PERIOD, 1 when missing
    bool FUD = false, FTC = false, FGD = false;
    int FTPCheck = 0;
    int FBCCheck = 0;
    int FBlink = 0;
    int FTPSB1 = 0, FTPSB1_2 = 0;
    int FTPSB2 = 0, FTPSB2_2 = 0;
    std::string FPlot1, FPlot2, FStrPeriod;
    // The plots of the registration (the line, the n - 1 line and the mark
    // plot), found in Reset after their renames.
    TPlotHandle FLinePlot, FShortPlot, FMarkPlot;
    TFunctionShape* FBox = nullptr;
    TFunctionLabel* FBoxLabel = nullptr;
    bool FCVChecked = false;
    int FCVPos = 0;
    std::array<TColor, 4> FCVColor{};
    int FBoxPos = 0;
    double FBoxGap = 0;
    std::string FBaseText;
    TColor FOldColor1 = clNone, FOldColor2 = clNone;
    double FTC1 = 0, FTC1Diff = 0, FTC2 = 0, FTC2Diff = 0, FDMTC1 = 0, FDMTCDiff1 = 0;
    double FGC = 0, FGCDiff = 0;
    bool FHasGC = false;
    TColor FUpColor = 0, FDownColor = 0, FCenterColor = 0;
    TColor FTC1Color = 0, FTC2Color = 0, FDM1Color = 0;
};
