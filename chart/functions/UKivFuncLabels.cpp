#include "UKivFuncLabels.h"

void DrawExtremeLabels(TFunctionCanvas& Canvas, int MaxPos, double High, const std::string& HighText, int MinPos,
                       double Low, const std::string& LowText)
{
    TTextStyle style;
    style.SizePt = 9;
    style.Transparent = true;
    auto label = [&](int Pos, double Price, const std::string& Text, TColor Color, int Room) {
        const int px = Canvas.BarPixel(Pos);
        const int py = Canvas.ValuePixel(Price);
        style.Color = Color;
        const int w = Canvas.TextWidth(Text, style) + 40;
        // A left label that would run past the axis start goes right when
        // it runs less far past the axis end there (or fits), even without
        // the high's extra room.
        const bool roomRight = Canvas.BottomEnd() > px + w + Room;
        const int pastStart = Canvas.BottomStart() - (px - w);
        const int pastEnd = px + w - Canvas.BottomEnd();
        if (roomRight || (pastStart > 0 && pastEnd < pastStart)) {
            Canvas.Arrow(QPoint(px + 40, py), QPoint(px, py), 8, 7, Color);
            Canvas.TextOut(px + 40, py - 8, Text, style);
        } else {
            Canvas.Arrow(QPoint(px - 40, py), QPoint(px, py), 8, 7, Color);
            Canvas.TextOut(px - w, py - 8, Text, style);
        }
    };
    label(MaxPos, High, HighText, 0x0000FF, 200);
    label(MinPos, Low, LowText, 0xFF0000, 0);
}
