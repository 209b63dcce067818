#pragma once
// A quote-store header that reaches up into the engine.
#include "UKivChartUtil.h"
