/*
 * Maps line-style codes to kit pen styles and implements the base items and the list that owns
 * them. Each TBaseItem stores a value, colours, width, a raw style code and flags. TBaseList
 * creates items bound to its parent series, finds them by name and passes a new parent series on
 * to all of them.
 */
#include "UKivScriptBase.h"

#include "UKivChartUtil.h"

// Goes through Qt's pen style; any Qt style without a kit counterpart, such as SolidLine, falls to
// Solid.
kit::PenStyle LineStyleToKitPen(int Code)
{
    switch (LineStyleToPenStyle(Code)) {
    case Qt::DotLine: return kit::PenStyle::Dot;
    case Qt::DashLine: return kit::PenStyle::Dash;
    case Qt::DashDotLine: return kit::PenStyle::DashDot;
    case Qt::DashDotDotLine: return kit::PenStyle::DashDotDot;
    case Qt::NoPen: return kit::PenStyle::Clear;
    default: return kit::PenStyle::Solid;
    }
}

// ---- TBaseItem ----------------------------------------------------------------

void TBaseItem::SetValue(double Value) { FValue = Value; }

void TBaseItem::SetColor(kit::Color Value) { FColor = Value; }

void TBaseItem::SetInvertColor(kit::Color Value) { FInvertColor = Value; }

void TBaseItem::SetWidth(int Value) { FWidth = Value; }

void TBaseItem::SetStyle(int Value) { FStyle = Value; }

// The raw code is kept, so the pen is worked out on each call.
kit::PenStyle TBaseItem::PenStyle() const { return LineStyleToKitPen(FStyle); }

void TBaseItem::SetValueVisible(bool Value) { FValueVisible = Value; }

void TBaseItem::SetBlink(bool Value) { FBlink = Value; }

// ---- TBaseList ------------------------------------------------------------------

TBaseItem* TBaseList::Add(std::string_view BaseName, double Value, kit::Color Color, int LineWidth, int LineStyle,
                          bool ValueVisible)
{
    auto item = std::make_unique<TBaseItem>();
    item->SetBaseName(BaseName);
    item->SetParentSeries(FParentSeries);
    item->SetValue(Value);
    item->SetColor(Color);
    item->SetWidth(LineWidth);
    item->SetStyle(LineStyle);
    item->SetValueVisible(ValueVisible);
    // The list owns the item; the pointer returned stays valid while it remains listed, since
    // unique_ptr keeps its address when the vector grows.
    FList.push_back(std::move(item));
    return FList.back().get();
}

TBaseItem* TBaseList::Find(std::string_view BaseName) const
{
    // First match wins; Add never checks names, so a repeated name hides the later items.
    for (const auto& item : FList)
        if (item->BaseName() == BaseName) return item.get();
    return nullptr;
}

void TBaseList::SetParentSeries(kit::Series* Value)
{
    FParentSeries = Value;
    // Items added later take FParentSeries in Add, so every item follows the last series set.
    for (const auto& item : FList) item->SetParentSeries(Value);
}
