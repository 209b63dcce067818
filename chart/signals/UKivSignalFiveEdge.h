#pragma once
// "오북": a cross of a fast average over a middle one against the slow one
// ("오북"), then a turn of the fast average that confirms it when the closes
// since the cross reached beyond those before it ("오북1"); the pane's
// legend line tells of a fresh cross. Modes "5북1" and "5북2" use the 5-,
// 20- and 60-bar averages ("5북2" with the 5/60 order too), "20북" the 20-,
// 60- and 120-bar averages.
#include <string>

#include "UKivSignalFrame.h"

class TFiveEdgeSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override
    {
        FGDPos = FGoldDead = FOldGoldDead = FSignal1 = FOldSignal1 = FSignal2 = FOldSignal2 = 0;
        FOldSignal2AtStart = 0;
        FBC = FOldBC = 0;
        TInterFunction::Reset();
    }

    void Execute(int Index) override
    {
        TSignalFunction::Execute(Index);
        if (!FQuoteValue || FIndex < 20) {
            FError = true;
            return;
        }
        if (FIsAdd) {
            signalrule::CommitSide(FGoldDead, FOldGoldDead, FSignal1);
            if (FOldSignal1 != 0 && FOldSignal1 != FSignal1) FGDPos = FIndex - 1, FSignal1 = FOldSignal1, FSignal2 = 0;
            if (FOldSignal2 != 0) FSignal2 = FOldSignal2;
            signalrule::CommitPair(FBC, FOldBC);
            FOldSignal2AtStart = FOldSignal2;
        } else {
            // A follow-up the bar's earlier execution stored is judged again.
            FOldSignal2 = FOldSignal2AtStart;
        }
        const int mode = Mode();
        const bool twenty = mode == 2;
        const double f = Ma(FC, twenty ? 20 : 5), m = Ma(FC, twenty ? 60 : 20), l = Ma(FC, twenty ? 120 : 60);
        const double c = C();
        const char* label = mode == 0 ? "5북테스트1" : mode == 1 ? "5북테스트2" : "20북테스트";

        FOldGoldDead = f > m ? 1 : f < m ? -1 : 0;
        if (FSignal1 != 1 && f > m && c > f && m < l && (mode != 1 || f > l))
            FOldSignal1 = 1;
        else if (FSignal1 != -1 && f < m && c < f && m > l && (mode != 1 || f < l))
            FOldSignal1 = -1;
        else
            FOldSignal1 = 0;
        SubSignal("오북", 1, label, label, FOldSignal1 == 1, FOldSignal1 == -1);

        const int w = MaWaveEx(FC, FIndex, twenty ? 20 : 5, 3);
        FOldBC = signalrule::CandleState(O(), c, f, FBC);
        const int edge = twenty ? 20 : 10;
        const bool rising = twenty ? (w == 8 || FOldBC == 2) : ((w == 2 || w == 8 || FOldBC == 2) && (mode != 1 || f > l));
        const bool falling = twenty ? (w == 5 || FOldBC == 1) : ((w == 4 || w == 6 || FOldBC == 1) && (mode != 1 || f < l));
        if (FSignal1 == 1 && FSignal2 == 0 && rising) {
            // Without the edge the bar gives, clears and stores nothing.
            if (CheckTwoEdge(FC, FGDPos, FIndex, 1, edge)) {
                Buy("오북1", 0, label);
                FOldSignal2 = 1;
            }
        } else if (FSignal1 == -1 && FSignal2 == 0 && falling) {
            if (CheckTwoEdge(FC, FGDPos, FIndex, -1, edge)) {
                Sell("오북1", 0, label);
                FOldSignal2 = -1;
            }
        } else {
            NotSellBuy("오북1", -1);
            FOldSignal2 = 0;
        }
    }

    // The notice of a cross on the bar executed last, left of the legends
    // at the pane's top.
    void Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft, QPoint& RightTop,
              QPoint& RightBottom) override
    {
        TInterFunction::Draw(Top, Bottom, Left, Right, TopLeft, BottomLeft, RightTop, RightBottom);
        CornerText(NoticeText(), FOldSignal1 == 1 ? clSignalRed : clSignalBlue, Top, RightTop);
    }

    std::string NoticeText() const
    {
        if (FOldSignal1 == -1) return "5북데드 발생 5평균투터치점검";
        if (FOldSignal1 == 1) return "5북골드 발생 5평균투터치 점검";
        return {};
    }

private:
    int FGDPos = 0, FGoldDead = 0, FOldGoldDead = 0, FSignal1 = 0, FOldSignal1 = 0, FSignal2 = 0, FOldSignal2 = 0;
    int FOldSignal2AtStart = 0;
    // The candle state of the mode's fast average (5 or 20).
    int FBC = 0, FOldBC = 0;
};

