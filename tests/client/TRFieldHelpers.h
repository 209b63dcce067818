#pragma once
// Building TR fields in tests: a named field of a type, kind and width.
#include <string>

#include "UKivTRItem.h"

namespace clienttest {

inline TTRField& addField(TTRFieldList& list, std::string name, TDataType type, TDataKind kind, int length)
{
    TTRField& f = list.Add();
    f.FieldName = std::move(name);
    f.DataType = type;
    f.DataKind = kind;
    f.Length = length;
    return f;
}

inline TTRFieldArray& addArray(TTRFieldArrayList& list, std::string name, TDataType type, TDataKind kind,
                               int length)
{
    TTRFieldArray& f = list.Add();
    f.FieldName = std::move(name);
    f.DataType = type;
    f.DataKind = kind;
    f.Length = length;
    return f;
}

} // namespace clienttest
