/*
 * Splits dotted keys into their parts and builds value keys. Each splitter cuts the key with
 * SplitToList, checks how many parts it got, and only then writes its outputs, reading numeric
 * parts through KeyInteger. No routine keeps state between calls.
 */
#include "UKivQuoteKey.h"

#include <cstdint>

#include "platform/text.h"

namespace {

// A numeric key part: an integer, or 0 when it is not one.
int KeyInteger(std::string_view Part)
{
    // A part that does not parse, or that lies outside the int range, reads as 0: "M.X.abc.5"
    // gives Period 0 and Step 5.
    const auto v = platform::text::parseInteger(Part);
    if (!v || *v < INT32_MIN || *v > INT32_MAX)
        return 0;
    return static_cast<int>(*v);
}

std::vector<std::string> SplitKey(std::string_view Key)
{
    std::vector<std::string> parts;
    SplitToList('.', Key, parts);
    return parts;
}

std::string JoinFirstFour(const std::vector<std::string>& Parts)
{
    // Needs at least four parts; both callers check the count before calling this.
    return Parts[0] + "." + Parts[1] + "." + Parts[2] + "." + Parts[3];
}

} // namespace

int SplitToList(char Delimiter, std::string_view Text, std::vector<std::string>& List)
{
    std::size_t start = 0;
    for (;;) {
        const auto next = Text.find(Delimiter, start);
        // There is no delimiter left, so the rest of the text (possibly empty) is the last piece:
        // "" yields one empty piece.
        if (next == std::string_view::npos) {
            List.emplace_back(Text.substr(start));
            break;
        }
        List.emplace_back(Text.substr(start, next - start));
        start = next + 1;
    }
    // This is the size of List after the call, so it includes any pieces List held before.
    return static_cast<int>(List.size());
}

std::string MakeValueKey(std::string_view Prefix, int A, int B)
{
    std::string out(Prefix);
    out += '.';
    out += std::to_string(A);
    out += '.';
    out += std::to_string(B);
    return out;
}

bool SplitSeriesKey(std::string_view Key, std::string& Market, std::string& Code, int& Period, int& Step)
{
    const auto parts = SplitKey(Key);
    if (parts.size() != 4)
        return false;
    Market = parts[0];
    Code = parts[1];
    Period = KeyInteger(parts[2]);
    Step = KeyInteger(parts[3]);
    return true;
}

bool SplitValueKey(std::string_view Key, std::string& SeriesKey, int& Period, int& Step)
{
    const auto parts = SplitKey(Key);
    // Parts after the fourth are accepted and left out: "M.X.1.5.close" gives SeriesKey "M.X.1.5",
    // Period 1 and Step 5.
    if (parts.size() < 4)
        return false;
    SeriesKey = JoinFirstFour(parts);
    Period = KeyInteger(parts[2]);
    Step = KeyInteger(parts[3]);
    return true;
}

bool SplitFieldKey(std::string_view Key, std::string& SeriesKey, std::string& Field)
{
    const auto parts = SplitKey(Key);
    if (parts.size() != 5)
        return false;
    SeriesKey = JoinFirstFour(parts);
    Field = parts[4];
    return true;
}
