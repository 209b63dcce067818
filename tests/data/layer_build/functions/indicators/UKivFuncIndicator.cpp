/*
 * Adds one to the function value (6 + 1 = 7), through the function layer's header.
 */
#include "UKivFunc.h"
#ifdef WRONG_INCLUDE
#include WRONG_INCLUDE
#endif
int IndicatorValue() { return FunctionValue() + 1; }
