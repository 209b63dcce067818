#pragma once
// The fixed sector index lists of the KOSPI and KOSDAQ markets: code and
// name pairs, in the order the search dialog lists them.

#include <vector>

struct TSectorCode {
    const char* Code;
    const char* Name;
};
extern const std::vector<TSectorCode> KospiSectorCodes;
extern const std::vector<TSectorCode> KosdaqSectorCodes;
