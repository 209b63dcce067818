#pragma once
// A function that writes through the catalogue.
#include "UKivCatalogue.h"
int FunctionValue();
