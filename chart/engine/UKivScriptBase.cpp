/*
 * Keeps the named horizontal reference lines of a chart function, each as a set of look fields
 * mirrored onto one value-line tool when that tool exists. The tool is made by CreateBase only
 * once a parent series is known; until then every setter just stores its value, and CreateBase
 * itself carries only the blink over. TBaseList::Add sets the parent, creates the tool and then
 * runs the setters, so each value reaches the tool. Look and SetLook take a snapshot of a line and
 * put it back, with the tool-only fields (shown, caption, corner, font size) read or written only
 * where a tool exists.
 */
#include "UKivScriptBase.h"

#include "KitSeries.h"
#include "UKivChartPen.h"
#include "UKivChartUtil.h"
#include "UKivColorLineTool.h"

// ---- TBaseItem ----------------------------------------------------------------

TBaseItem::TBaseItem() = default;

TBaseItem::~TBaseItem() = default;

void TBaseItem::CreateBase()
{
    if (FParentSeries == nullptr || FBase) return;
    // The tool is drawn behind the series, cannot be dragged, uses the custom style, sits on the
    // parent's vertical axis and shows no value label until SetValueVisible says so.
    FBase = std::make_unique<TColorLineToolEx>(FParentSeries->chart());
    FBase->SetDrawBehind(true);
    FBase->Pen.width = 1;
    FBase->AllowDrag = false;
    FBase->DragRepaint = false;
    FBase->SetDraw3D(false);
    FBase->SetStyle(clCustom);
    FBase->NoLimitDrag = false;
    FBase->setActive(true);
    FBase->ValueVisible = false;
    FBase->setAxis(FParentSeries->vertAxis());
    // A blink set before the tool existed only stored FBlink; this is where it reaches the tool.
    FBase->SetBlink(FBlink);
}

void TBaseItem::SetValue(double Value)
{
    FValue = Value;
    if (FBase) FBase->SetValue(Value);
}

void TBaseItem::SetColor(kit::Color Value)
{
    FColor = Value;
    if (FBase) {
        FBase->Pen.color = Value;
        // The tool's fill colour follows the pen colour, so both always match the line colour.
        FBase->Color = FBase->Pen.color;
    }
}

void TBaseItem::SetInvertColor(kit::Color Value)
{
    FInvertColor = Value;
    if (FBase) FBase->InvertColor = Value;
}

void TBaseItem::SetWidth(int Value)
{
    FWidth = Value;
    if (FBase) FBase->Pen.width = Value;
}

void TBaseItem::SetStyle(int Value)
{
    FStyle = Value;
    if (FBase) FBase->Pen.style = LineStyleToKitPen(Value);
}

kit::PenStyle TBaseItem::PenStyle() const { return LineStyleToKitPen(FStyle); }

void TBaseItem::SetValueVisible(bool Value)
{
    FValueVisible = Value;
    if (FBase) FBase->ValueVisible = Value;
}

void TBaseItem::SetBlink(bool Value)
{
    FBlink = Value;
    if (FBase) FBase->SetBlink(Value);
}

TBaseItem::TLook TBaseItem::Look() const
{
    TLook look;
    look.Value = FValue;
    look.Color = FColor;
    look.InvertColor = FInvertColor;
    look.Width = FWidth;
    look.Style = FStyle;
    look.ValueVisible = FValueVisible;
    look.Blink = FBlink;
    // Without a tool the snapshot keeps the TLook defaults for these fields (shown, no caption,
    // font size 9).
    if (FBase) {
        look.Shown = FBase->active();
        look.Text = FBase->Text;
        look.TextVisible = FBase->TextVisible;
        look.TextPos = FBase->TextPos;
        look.FontSize = FBase->FontSize;
    }
    return look;
}

void TBaseItem::SetLook(const TLook& Look)
{
    // Each setter runs only when the stored field differs, so a snapshot taken and restored
    // unchanged touches neither the fields nor the tool.
    if (FValue != Look.Value) SetValue(Look.Value);
    if (FColor != Look.Color) SetColor(Look.Color);
    if (FInvertColor != Look.InvertColor) SetInvertColor(Look.InvertColor);
    if (FWidth != Look.Width) SetWidth(Look.Width);
    if (FStyle != Look.Style) SetStyle(Look.Style);
    if (FValueVisible != Look.ValueVisible) SetValueVisible(Look.ValueVisible);
    if (FBlink != Look.Blink) SetBlink(Look.Blink);
    // A line without a tool stops here: its tool-only fields have nowhere to go.
    if (FBase == nullptr) return;
    if (FBase->active() != Look.Shown) FBase->setActive(Look.Shown);
    FBase->Text = Look.Text;
    FBase->TextVisible = Look.TextVisible;
    // TLook keeps the corner as a plain int, so it is cast back to the tool's enum.
    FBase->TextPos = static_cast<TColorLineTextPos>(Look.TextPos);
    FBase->FontSize = Look.FontSize;
}

// ---- TBaseList ------------------------------------------------------------------

TBaseItem* TBaseList::Add(std::string_view BaseName, double Value, kit::Color Color, int LineWidth, int LineStyle,
                          bool ValueVisible)
{
    auto item = std::make_unique<TBaseItem>();
    item->SetBaseName(BaseName);
    item->SetParentSeries(FParentSeries);
    // The tool is made before the setters so that each of them also reaches it; with no parent
    // series there is no tool and the values stay only in the item.
    item->CreateBase();
    item->SetValue(Value);
    item->SetColor(Color);
    item->SetWidth(LineWidth);
    item->SetStyle(LineStyle);
    item->SetValueVisible(ValueVisible);
    FList.push_back(std::move(item));
    return FList.back().get();
}

TBaseItem* TBaseList::Find(std::string_view BaseName) const
{
    // A linear search that returns the first match, since Add never rejects a name that is already
    // in the list.
    for (const auto& item : FList)
        if (item->BaseName() == BaseName) return item.get();
    return nullptr;
}

void TBaseList::SetParentSeries(kit::Series* Value)
{
    FParentSeries = Value;
    // Items only store the new series; a line without a tool still needs CreateBase to get one.
    for (const auto& item : FList) item->SetParentSeries(Value);
}
