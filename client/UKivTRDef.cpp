/*
 * Maps the field type and kind enums to and from their definition-file names by position in two
 * name tables. It also converts TR value text to numbers and pads or trims that text. The integer
 * parsers first require the whole text to be a sign and digits, then leave the range check to
 * std::from_chars, so any text it cannot take whole gives the caller's default. TextToFloat checks
 * its own pattern and strips the sign before parsing, then applies it to the result.
 */
#include "UKivTRDef.h"

#include <array>
#include <charconv>
#include <limits>

namespace {

// Index i holds the name of enum value i, so the order of both tables must follow the enums'
// numbering.
constexpr std::array<std::string_view, 7> kTypeNames = {
    "dtNone", "dtChar", "dtInt", "dtLong", "dtLongLong", "dtFloat", "dtDouble"};
constexpr std::array<std::string_view, 9> kKindNames = {
    "dkNon", "dkStr", "dkInt", "dkFlt", "dkOpt", "dkUcd", "dkUtf", "dkAtr", "dkCnt"};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// An optional sign and at least one digit, nothing else.
bool isIntegerText(std::string_view t)
{
    if (!t.empty() && (t.front() == '+' || t.front() == '-'))
        t.remove_prefix(1);
    if (t.empty())
        return false;
    for (char c : t)
        if (!isDigit(c))
            return false;
    return true;
}

template <class T>
T parseInteger(std::string_view text, T def)
{
    if (!isIntegerText(text))
        return def;
    // from_chars accepts a leading '-' but not '+'; the pattern check has already made sure a
    // digit follows the sign.
    if (text.front() == '+')
        text.remove_prefix(1);
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text out of the type's range, such as "99999999999" for int, gives result_out_of_range and
    // so the default.
    if (ec != std::errc() || end != text.data() + text.size())
        return def;
    return value;
}

} // namespace

std::string_view DataTypeName(TDataType type)
{
    const auto i = static_cast<std::size_t>(type);
    // A value outside the table, for example a kind cast from 9, gives an empty view instead of
    // reading past the end.
    return i < kTypeNames.size() ? kTypeNames[i] : std::string_view();
}

std::string_view DataKindName(TDataKind kind)
{
    const auto i = static_cast<std::size_t>(kind);
    return i < kKindNames.size() ? kKindNames[i] : std::string_view();
}

std::optional<TDataType> DataTypeFromName(std::string_view name)
{
    // Linear, exact and case-sensitive match; an unknown name gives nullopt.
    for (std::size_t i = 0; i < kTypeNames.size(); ++i)
        if (kTypeNames[i] == name)
            return static_cast<TDataType>(i);
    return std::nullopt;
}

std::optional<TDataKind> DataKindFromName(std::string_view name)
{
    for (std::size_t i = 0; i < kKindNames.size(); ++i)
        if (kKindNames[i] == name)
            return static_cast<TDataKind>(i);
    return std::nullopt;
}

int TextToInt(std::string_view text, int def) { return parseInteger<int>(text, def); }

std::int64_t TextToInt64(std::string_view text, std::int64_t def)
{
    return parseInteger<std::int64_t>(text, def);
}

double TextToFloat(std::string_view text, double def)
{
    std::string_view t = text;
    if (!t.empty() && (t.front() == '+' || t.front() == '-'))
        t.remove_prefix(1);
    // Digits with at most one '.', and at least one digit.
    bool digit = false, dot = false;
    // "1." and ".5" pass, while "1.2.3", "1e5", " 1" and "." fall back to def.
    for (char c : t) {
        if (isDigit(c))
            digit = true;
        else if (c == '.' && !dot)
            dot = true;
        else
            return def;
    }
    if (!digit)
        return def;
    double value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size())
        return def;
    // text cannot be empty here because a digit was found; the '-' stripped before parsing is
    // applied now.
    return text.front() == '-' ? -value : value;
}

std::string_view TrimText(std::string_view text)
{
    std::size_t b = 0, e = text.size();
    // Every byte of a UTF-8 multibyte character is at least 0x80, so only ASCII blanks and
    // controls are trimmed.
    while (b < e && static_cast<unsigned char>(text[b]) <= 0x20)
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 0x20)
        --e;
    return text.substr(b, e - b);
}

std::string PadRight(std::string_view text, std::size_t chars)
{
    std::size_t count = 0;
    // Counts code points by skipping UTF-8 continuation bytes (10xxxxxx). For example, a 3-byte
    // Hangul syllable followed by "A" counts as 2, so padding to 5 appends 3 blanks.
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    std::string out(text);
    if (count < chars)
        out.append(chars - count, ' ');
    return out;
}
