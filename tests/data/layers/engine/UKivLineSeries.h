#pragma once
// An engine series header.
#include "KitSeries.h"
