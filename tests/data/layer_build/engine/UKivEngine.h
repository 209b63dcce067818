#pragma once
// A series of the engine, drawn by the kit.
#include "KitSeries.h"
#include "UKivCatalogue.h"
int EnginePoints();
