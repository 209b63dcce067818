/*
 * Returns a fixed one point; a defined WRONG_INCLUDE adds its header.
 */
#include "KitSeries.h"
#ifdef WRONG_INCLUDE
#include WRONG_INCLUDE
#endif
int KitSeriesPoints() { return 1; }
