#pragma once
// Base lines of a chart function: named horizontal reference lines (the zero
// line of an oscillator, the 20/80 levels of a stochastic, a month's open),
// each drawn by one value-line tool on the vertical axis of the function's
// pane. The list keeps them in the order added and never checks names;
// callers look a name up with Find first.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KitTypes.h"
#include "UKivChartPen.h"

namespace kit {
class Series;
}
class TColorLineToolEx;

class TBaseItem {
public:
    TBaseItem();
    ~TBaseItem();
    TBaseItem(const TBaseItem&) = delete;
    TBaseItem& operator=(const TBaseItem&) = delete;

    const std::string& BaseName() const { return FBaseName; }
    void SetBaseName(std::string_view Value) { FBaseName = Value; }
    kit::Series* ParentSeries() const { return FParentSeries; }
    void SetParentSeries(kit::Series* Value) { FParentSeries = Value; }

    // Creates the line's value-line tool on the parent series' chart, once;
    // nothing without a parent series. A blink set before is applied to it.
    void CreateBase();
    // The line's tool; nullptr for a line that is not drawn.
    TColorLineToolEx* Base() const { return FBase.get(); }

    double Value() const { return FValue; }
    void SetValue(double Value);
    kit::Color Color() const { return FColor; }
    void SetColor(kit::Color Value);
    kit::Color InvertColor() const { return FInvertColor; }
    void SetInvertColor(kit::Color Value);
    int Width() const { return FWidth; }
    void SetWidth(int Value);
    // The line-style code of the settings (0 solid ... 5 clear, other solid).
    int Style() const { return FStyle; }
    void SetStyle(int Value);
    // The pen style the code gives.
    kit::PenStyle PenStyle() const;
    bool ValueVisible() const { return FValueVisible; }
    void SetValueVisible(bool Value);
    bool Blink() const { return FBlink; }
    void SetBlink(bool Value);

    // Everything the line shows: its value, colours, pen and value label,
    // its blinking, and whether its tool shows with which caption.
    struct TLook {
        double Value = 0;
        kit::Color Color = 0, InvertColor = 0;
        int Width = 1, Style = 0;
        bool ValueVisible = false, Blink = false;
        bool Shown = true;
        std::string Text;
        bool TextVisible = false;
        int TextPos = 0, FontSize = 9;
    };
    TLook Look() const;
    // The line shows Look again (only what differs is set).
    void SetLook(const TLook& Look);

private:
    std::string FBaseName;
    kit::Series* FParentSeries = nullptr;
    std::unique_ptr<TColorLineToolEx> FBase;
    bool FBlink = false;
    double FValue = 0;
    kit::Color FColor = 0;
    kit::Color FInvertColor = 0xFFFFFF;
    int FWidth = 1;
    int FStyle = 0;
    bool FValueVisible = false;
};

class TBaseList {
public:
    TBaseList() = default;
    TBaseList(const TBaseList&) = delete;
    TBaseList& operator=(const TBaseList&) = delete;

    // A new line with the list's parent series (which gives it its tool),
    // value, colour, pen width and style and value label; appended even when
    // the name is already in the list.
    TBaseItem* Add(std::string_view BaseName, double Value, kit::Color Color, int LineWidth, int LineStyle,
                   bool ValueVisible);
    // The first line of exactly that name, or nullptr.
    TBaseItem* Find(std::string_view BaseName) const;

    int Count() const { return static_cast<int>(FList.size()); }
    TBaseItem* Items(int i) const
    {
        return i >= 0 && i < Count() ? FList[static_cast<std::size_t>(i)].get() : nullptr;
    }
    kit::Series* ParentSeries() const { return FParentSeries; }
    // Every line takes the series; tools already made stay where they are.
    void SetParentSeries(kit::Series* Value);

private:
    std::vector<std::unique_ptr<TBaseItem>> FList;
    kit::Series* FParentSeries = nullptr;
};
