#pragma once
// The chart library's export types, without its prototypes: the screen
// program binds the exports by name and keeps the names free for its own
// wrappers.
#define ZELCHART_TYPES_ONLY
#include "ZELCHART.h"
