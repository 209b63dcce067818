// A function unit whose "//" inside a string starts no comment: the engine
// type after it counts.
const char* const Link = "//"; class TPaneEntry* Pane = nullptr;
