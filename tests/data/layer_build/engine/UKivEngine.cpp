/*
 * Sums the kit's points and the catalogue's entries (1 + 3 = 4); a defined WRONG_INCLUDE adds its
 * header.
 */
#include "UKivEngine.h"
#ifdef WRONG_INCLUDE
#include WRONG_INCLUDE
#endif
int EnginePoints() { return KitSeriesPoints() + CatalogueEntries(); }
