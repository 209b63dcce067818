/*
 * Converts line-style codes and Qt pen styles to the chart kit's pen styles; a code goes through
 * its Qt style first, so both paths share QtPenToKitPen's mapping.
 */
#include "UKivChartPen.h"

#include "UKivChartUtil.h"

kit::PenStyle LineStyleToKitPen(int Code) { return QtPenToKitPen(LineStyleToPenStyle(Code)); }

kit::PenStyle QtPenToKitPen(Qt::PenStyle Style)
{
    switch (Style) {
    case Qt::DotLine: return kit::PenStyle::Dot;
    case Qt::DashLine: return kit::PenStyle::Dash;
    case Qt::DashDotLine: return kit::PenStyle::DashDot;
    case Qt::DashDotDotLine: return kit::PenStyle::DashDotDot;
    case Qt::NoPen: return kit::PenStyle::Clear;
    default: return kit::PenStyle::Solid;
    }
}
