#pragma once
// The parts of a catalogue entry: named settings (parameters and plot style
// variables), plot definitions and base-line definitions, each an item of an
// owned, ordered collection that finds items by name (ASCII case ignored)
// and reads and writes itself on an element of a layout file.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "UKivChartDef.h"
#include "UKivXmlUtil.h"

// A typed value with the kind code under which it was assigned: 3 integer,
// 5 double, 11 Boolean, 256 text; registrations also give unsigned constant
// kinds (17 for 0..255, 19 above), which are read and written as doubles.
// A class registering its parameters passes integer constants through
// Const (kind 17/19) and colours as plain int (kind 3).
class TSetupValue {
public:
    enum : int {
        vtEmpty = 0,
        vtSmallInt = 2,
        vtInteger = 3,
        vtDouble = 5,
        vtCurrency = 6,
        vtBoolean = 11,
        vtShortInt = 16,
        vtByte = 17,
        vtLongWord = 19,
        vtString = 256,
    };

    TSetupValue() = default;
    TSetupValue(int v) : FKind(vtInteger), FInt(v) {}
    TSetupValue(double v) : FKind(vtDouble), FDouble(v) {}
    TSetupValue(bool v) : FKind(vtBoolean), FInt(v ? -1 : 0) {}
    TSetupValue(const char* v) : FKind(vtString), FText(v ? v : "") {}
    TSetupValue(std::string v) : FKind(vtString), FText(std::move(v)) {}

    // An integer constant of a registration: kind 17 for 0..255, 19 for
    // larger values, 16 / 2 / 3 for negative ones by size.
    static TSetupValue Const(long long v);
    // A value of an explicit kind code (numbers only; 256 takes the text of
    // v). Kinds 4, 6 (fixed-point currency) and 7 keep the fraction.
    static TSetupValue OfKind(int kind, double v);

    int Kind() const { return FKind; }
    bool IsEmpty() const { return FKind == vtEmpty; }
    bool IsText() const { return FKind == vtString; }

    // Conversions never fail: a double gives its nearest integer (halves to
    // even), a number is true when not 0, true is the number -1 (as the
    // files write it), text that is no number reads 0.
    int AsInteger() const;
    double AsDouble() const;
    bool AsBoolean() const;
    // As text: integers in decimal, doubles in the shortest form, Booleans
    // "True"/"False", empty for an unassigned value.
    std::string AsString() const;

    bool operator==(const TSetupValue& other) const;

private:
    int FKind = vtEmpty;
    long long FInt = 0;
    double FDouble = 0;
    std::string FText;
};

class TSetupChartObject {
public:
    virtual ~TSetupChartObject() = default;
    std::string Name;
    virtual void LoadXml(pugi::xml_node aNode);
    virtual void SaveXml(pugi::xml_node aNode) const;
};

// Owned ordered collection of one item class.
template <class T>
class TSetupChartObjects {
public:
    TSetupChartObjects() = default;
    TSetupChartObjects(const TSetupChartObjects&) = delete;
    TSetupChartObjects& operator=(const TSetupChartObjects&) = delete;
    virtual ~TSetupChartObjects() = default;

    T* Add()
    {
        FItems.push_back(std::make_unique<T>());
        return FItems.back().get();
    }
    int Count() const { return static_cast<int>(FItems.size()); }
    T* Items(int i) const { return i >= 0 && i < Count() ? FItems[static_cast<std::size_t>(i)].get() : nullptr; }
    void Clear() { FItems.clear(); }
    // First item whose name equals Name after both are ASCII upper-cased.
    T* Find(std::string_view Name) const
    {
        for (const auto& item : FItems)
            if (SameName(item->Name, Name))
                return item.get();
        return nullptr;
    }
    void LoadXml(pugi::xml_node aNode)
    {
        for (const auto& item : FItems)
            item->LoadXml(aNode);
    }
    void SaveXml(pugi::xml_node aNode) const
    {
        for (const auto& item : FItems)
            item->SaveXml(aNode);
    }

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

protected:
    static bool SameName(std::string_view a, std::string_view b) { return kivxml::SameText(a, b); }
    std::vector<std::unique_ptr<T>> FItems;
};

// One typed setting.
class TSetupChartVar : public TSetupChartObject {
public:
    const TSetupValue& Value() const { return FValue; }
    void SetValue(const TSetupValue& v);
    const TSetupValue& DefaultValue() const { return FDefaultValue; }
    void SetDefaultValue(const TSetupValue& v) { FDefaultValue = v; }
    int ValueType() const { return FValueType; }

    int AsInteger() const { return FValue.AsInteger(); }
    double AsDouble() const { return FValue.AsDouble(); }
    bool AsBoolean() const { return FValue.AsBoolean(); }
    std::string AsString() const { return FValue.AsString(); }
    void SetAsInteger(int v) { SetValue(TSetupValue(v)); }
    void SetAsBoolean(bool v) { SetValue(TSetupValue(v)); }

    void Assign(const TSetupChartVar& Source);
    void LoadXml(pugi::xml_node aNode) override;
    void SaveXml(pugi::xml_node aNode) const override;

private:
    TSetupValue FValue;
    TSetupValue FDefaultValue;
    int FValueType = TSetupValue::vtDouble;
};

class TSetupChartVars : public TSetupChartObjects<TSetupChartVar> {
public:
    // Finds or appends the setting, then sets its value (not its default).
    TSetupChartVar* AddVar(std::string_view Name, const TSetupValue& Value);
    // The setting, or a scratch setting that belongs to no collection.
    TSetupChartVar* Field(std::string_view Name);
    void Assign(const TSetupChartVars& Source);

private:
    TSetupChartVar FScratch;
};

// One output series definition.
class TSetupChartPlot : public TSetupChartObject {
public:
    bool DrawPrice = false;
    int Period = 1;
    TLegendType LegendType{ltTitle};
    TSetupChartVars PlotVars;
    // Set by a class's registration where the plot's values on a bar come
    // from the ticks the bar received while it was the last one, which
    // history does not carry: a reload shows other values on the bars that
    // were followed live. Not saved.
    bool LiveOnly = false;

    const std::string& SeriesName() const { return FSeriesName; }
    // Stores the style name and replaces the variables by the style's defaults.
    void SetSeriesName(std::string_view Value);

    void Assign(const TSetupChartPlot& Source);
    void LoadXml(pugi::xml_node aNode) override;
    void SaveXml(pugi::xml_node aNode) const override;

private:
    std::string FSeriesName;
};

class TSetupChartPlots : public TSetupChartObjects<TSetupChartPlot> {
public:
    TSetupChartPlot* AddPlot(std::string_view Name, std::string_view SeriesName);
    int GetPlotVarInt(std::string_view Name, std::string_view VarName) const;
    bool SetPlotVar(std::string_view Name, std::string_view VarName, const TSetupValue& Value);
    void Assign(const TSetupChartPlots& Source);
};

// One horizontal reference line.
class TSetupChartBaseLine : public TSetupChartObject {
public:
    int Color = 0;
    int InvertColor = 0;
    bool Blink = false;
    double UserValue = 0;
    int Style = 0;
    int Width = 0;
    bool ValueVisible = false;

    double Value() const { return FValue; }
    // Sets the level and the user value together.
    void SetValue(double v)
    {
        FValue = v;
        UserValue = v;
    }

    void Assign(const TSetupChartBaseLine& Source);
    void LoadXml(pugi::xml_node aNode) override;
    void SaveXml(pugi::xml_node aNode) const override;

private:
    double FValue = 0;
};

class TSetupChartBaseLines : public TSetupChartObjects<TSetupChartBaseLine> {
public:
    TSetupChartBaseLine* AddBaseLine(double Value, std::string_view Name);
    void Assign(const TSetupChartBaseLines& Source);
};
