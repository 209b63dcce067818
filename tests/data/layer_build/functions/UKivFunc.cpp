/*
 * Doubles the catalogue's entry count (3 × 2 = 6); a defined WRONG_INCLUDE adds its header.
 */
#include "UKivFunc.h"
#ifdef WRONG_INCLUDE
#include WRONG_INCLUDE
#endif
int FunctionValue() { return CatalogueEntries() * 2; }
