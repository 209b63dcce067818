#pragma once
// A quote-store header that reaches up into the catalogue.
#include "UKivChartUtil.h"
