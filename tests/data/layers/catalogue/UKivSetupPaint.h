#pragma once
// A catalogue header that reaches down into the kit.
#include "KitSeries.h"
