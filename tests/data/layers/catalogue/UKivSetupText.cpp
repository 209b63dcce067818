// A catalogue unit that names the engine's TPaneEntry in comments and text,
// which does not count, and has a nested type of its own named as the
// engine's nested one, which does not count either.
/* TPaneEntry */
struct TSetupState {
    struct TState {
        int Count = 0;
    };
};
const char* const EntryKind = "TPaneEntry";
const char EntryMark = '"';
const char* const EntryNote = "it's TPaneEntry"; // a "TPaneEntry" of the engine
