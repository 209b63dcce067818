/*
 * Sums the engine's points and the signal's value (4 + 5 = 9); a defined WRONG_INCLUDE adds its
 * header.
 */
#include "UHost.h"

#include "UKivEngine.h"
#include "UKivSignal.h"
#ifdef WRONG_INCLUDE
#include WRONG_INCLUDE
#endif
int HostValue() { return EnginePoints() + SignalValue(); }
