#pragma once
// Wire form and meaning of a TR field, and the number conversions that TR
// values use. TR values are held as UTF-8 text; the record bytes that travel
// to and from the servers are code page 949.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The wire form of a field.
enum TDataType : int {
    dtNone = 0,     // Length bytes skipped: nothing written, nothing read
    dtChar = 1,     // CP949 text, Length bytes, no terminator
    dtInt = 2,      // signed 32-bit little-endian
    dtLong = 3,     // the same as dtInt
    dtLongLong = 4, // signed 64-bit little-endian
    dtFloat = 5,    // IEEE double, 8 bytes (not 4)
    dtDouble = 6,   // IEEE double, 8 bytes
};

// The meaning of a field's value text.
enum TDataKind : int {
    dkNon = 0, // plain text
    dkStr = 1, // plain text
    dkInt = 2, // integer text
    dkFlt = 3, // decimal text: raw number / DivValue with FixedPos decimals
    dkOpt = 4, // coded value shown through OptValue / OptDisp
    dkUcd = 5, // plain text
    dkUtf = 6, // text whose record bytes are UTF-8
    dkAtr = 7, // separator: packed as the single byte 0x1C
    dkCnt = 8, // integer text: the row count of the arrays on the same side
};

// Names as the definition files write them ("dtInt", "dkCnt").
std::string_view DataTypeName(TDataType type);
std::string_view DataKindName(TDataKind kind);
std::optional<TDataType> DataTypeFromName(std::string_view name);
std::optional<TDataKind> DataKindFromName(std::string_view name);

// Number conversions of TR values: an optional sign and decimal digits (and
// one '.' with digits for a fraction); no blanks are skipped. Text that is not
// such a number, or lies outside the type's range, gives the default.
int TextToInt(std::string_view text, int def = 0);
std::int64_t TextToInt64(std::string_view text, std::int64_t def = 0);
double TextToFloat(std::string_view text, double def = 0);

// Text without leading and trailing bytes 0x00-0x20 (blanks and controls).
std::string_view TrimText(std::string_view text);

// Text padded with blanks to at least `chars` characters (Unicode code
// points of UTF-8 text); longer text is kept whole.
std::string PadRight(std::string_view text, std::size_t chars);
