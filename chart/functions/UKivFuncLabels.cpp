#include "UKivFuncLabels.h"

#include <algorithm>

void DrawExtremeLabels(TFunctionCanvas& Canvas, int MaxPos, double High, const std::string& HighText, int MinPos,
                       double Low, const std::string& LowText)
{
    TTextStyle style;
    style.SizePt = 9;
    style.Transparent = true;
    auto label = [&](int Pos, double Price, const std::string& Text, TColor Color, int Room, bool Above) {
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
        const bool right = roomRight || (pastStart > 0 && pastEnd < pastStart);
        const int x = right ? px + 40 : px - w;
        // The text stands on the high's level and hangs from the low's, where
        // no candle of the range reaches, inside the pane and clear of its
        // close box.
        const int h = Canvas.TextHeight(Text, style);
        const int top = std::min(Canvas.PaneStart(), Canvas.PaneEnd());
        const int bottom = std::max(Canvas.PaneStart(), Canvas.PaneEnd());
        int y = Above ? py - h - 1 : py + 2;
        y = std::max(top, std::min(y, bottom - h));
        const QRect button = Canvas.PaneButton();
        if (button.isValid() && button.intersects(QRect(x, y, w - 40, h)))
            y = button.bottom() + 2;
        Canvas.Arrow(QPoint(right ? px + 40 : px - 40, py), QPoint(px, py), 8, 7, Color);
        Canvas.TextOut(x, y, Text, style);
    };
    label(MaxPos, High, HighText, 0x0000FF, 200, true);
    label(MinPos, Low, LowText, 0xFF0000, 0, false);
}
