/*
 * Returns the quote's bars plus one (2 + 1 = 3); a defined WRONG_INCLUDE adds its header.
 */
#include "UKivCatalogue.h"
#ifdef WRONG_INCLUDE
#include WRONG_INCLUDE
#endif
int CatalogueEntries() { return QuoteBars() + 1; }
