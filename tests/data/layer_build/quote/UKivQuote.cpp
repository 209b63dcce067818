/*
 * Returns a fixed two bars; a defined WRONG_INCLUDE adds its header.
 */
#include "UKivQuote.h"
#ifdef WRONG_INCLUDE
#include WRONG_INCLUDE
#endif
int QuoteBars() { return 2; }
