#pragma once
// A catalogue entry that points at its engine pane entry: a forward
// declaration is enough for the build, not for the layer direction.
class TPaneEntry;

struct TSetupEntry {
    TPaneEntry* PaneEntry = nullptr;
};
