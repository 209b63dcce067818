#pragma once
// The dotted keys that name series and columns: a series key has four parts,
// market.code.period.step; a column key adds a fifth, the field. Parts are
// separated by a single "." and hold none. The quote store and the rest of
// the chart library build and split keys with these routines; none keeps
// state and none fails.
#include <string>
#include <string_view>
#include <vector>

// ---- Keys -------------------------------------------------------------------

// Appends every piece of Text between Delimiters, and always the last piece
// ("A." gives "A" and ""; "" gives one empty piece). Returns List's count.
int SplitToList(char Delimiter, std::string_view Text, std::vector<std::string>& List);
// Prefix + "." + A + "." + B.
std::string MakeValueKey(std::string_view Prefix, int A, int B);
// market.code.period.step: true when Key has exactly four parts; numeric
// parts that are not numbers read 0. False leaves the outputs as they were.
bool SplitSeriesKey(std::string_view Key, std::string& Market, std::string& Code, int& Period, int& Step);
// True when Key has four or more parts: SeriesKey is the first four joined
// with ".", Period and Step parts 3 and 4.
bool SplitValueKey(std::string_view Key, std::string& SeriesKey, int& Period, int& Step);
// True when Key has exactly five parts: SeriesKey is the first four joined
// with ".", Field the fifth.
bool SplitFieldKey(std::string_view Key, std::string& SeriesKey, std::string& Field);
