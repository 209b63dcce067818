#pragma once
// Output-object tests use the harness's chart parent (a chart with one parent
// series standing in for the pane entry) and its snapshot of an output object.
#include "func_harness.h"
