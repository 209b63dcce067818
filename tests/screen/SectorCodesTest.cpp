// The stand-in market and the screen name the same sector indexes: the
// market's KOSPI and KOSDAQ indexes are the screen's two sector lists, code
// for code and name for name, in the lists' order. A list that drifts from
// the other would show only as wrong names and levels on the screen.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Instruments.h"
#include "USectorCodes.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs screenList(const std::vector<TSectorCode>& list)
{
    Pairs out;
    for (const TSectorCode& s : list)
        out.emplace_back(s.Code, s.Name);
    return out;
}

Pairs marketIndexes(int market)
{
    Pairs out;
    for (const kivservers::Instrument& i : kivservers::listedInstruments())
        if (i.market == market)
            out.emplace_back(i.code, i.name);
    return out;
}

} // namespace

TEST(SectorCodes, TheStandInMarketsIndexesAreTheScreensSectorLists)
{
    EXPECT_EQ(marketIndexes(2), screenList(KospiSectorCodes));
    EXPECT_EQ(marketIndexes(3), screenList(KosdaqSectorCodes));
    EXPECT_EQ(KospiSectorCodes.size() + KosdaqSectorCodes.size(), 76u);
}
