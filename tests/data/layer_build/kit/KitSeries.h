#pragma once
// A kit series.
int KitSeriesPoints();
