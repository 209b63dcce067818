/*
 * Subtracts one from the function value (6 − 1 = 5); a defined WRONG_INCLUDE adds its header.
 */
#include "UKivSignal.h"
#ifdef WRONG_INCLUDE
#include WRONG_INCLUDE
#endif
int SignalValue() { return FunctionValue() - 1; }
