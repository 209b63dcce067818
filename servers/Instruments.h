#pragma once
// The instruments of the stand-in market: the stocks of its master list, the
// sector and market indexes that the chart screen offers (each made of member
// stocks), and the index futures (each trading on an index plus a basis).
#include <string>
#include <vector>

#include "PricePath.h"

namespace kivservers {

// Every instrument the tables name: stocks first, then indexes, then
// futures. Members of indexes that the master list does not hold are not
// among them (they exist only inside their index).
const std::vector<Instrument>& listedInstruments();

// The instrument of a code: the listed one, an index's unlisted member, or
// a made-up instrument of its own for any other code (the same for the same
// code).
Instrument findInstrument(const std::string& code, int market);

} // namespace kivservers
