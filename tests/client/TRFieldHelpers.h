#pragma once
// Building TR fields in tests: a named field of a type, kind and width.
#include <string>

#include "UKivTRItem.h"

namespace clienttest {

// A new scalar field (of a TTRFieldList) or array field (of a TTRFieldArrayList).
template <class List>
auto& addTo(List& list, std::string name, TDataType type, TDataKind kind, int length)
{
    auto& f = list.Add();
    f.FieldName = std::move(name);
    f.DataType = type;
    f.DataKind = kind;
    f.Length = length;
    return f;
}

inline TTRField& addField(TTRFieldList& list, std::string name, TDataType type, TDataKind kind, int length)
{
    return addTo(list, std::move(name), type, kind, length);
}

inline TTRFieldArray& addArray(TTRFieldArrayList& list, std::string name, TDataType type, TDataKind kind,
                               int length)
{
    return addTo(list, std::move(name), type, kind, length);
}

} // namespace clienttest
