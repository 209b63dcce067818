#pragma once
// Symbols of the platform libraries are hidden unless marked for export.
#if defined(KIV_PLATFORM_BUILD)
#define KIV_PLATFORM_API __attribute__((visibility("default")))
#else
#define KIV_PLATFORM_API
#endif
