#pragma once
// A catalogue entry.
#include "UKivQuote.h"
int CatalogueEntries();
