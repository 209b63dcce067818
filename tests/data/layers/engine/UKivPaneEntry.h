#pragma once
// An engine pane entry, with a type nested in it.
class TPaneEntry {
public:
    struct TState {
        int Bars = 0;
    };
    TState State;
};
