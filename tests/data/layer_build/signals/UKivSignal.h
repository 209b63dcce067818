#pragma once
// A signal built on the function framework.
#include "UKivFunc.h"
int SignalValue();
