#pragma once
// The trace of the communication process: every unit formats its lines with
// Trace(); where they go (the log viewer, stderr, a test's recorder) is set
// once by the program or the test.
#include <functional>
#include <string>
#include <string_view>

namespace comproc {

using TraceSink = std::function<void(std::string_view line)>;

// Formats printf-style (up to 64 KB) and hands the text to the sink. Lines
// are UTF-8: a server's or a module's CP949 text is converted before it is
// put into one.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the sink; returns the previous one. An empty sink drops the lines,
// unless KIV_TRACE_STDERR=1 asks for a copy on stderr (a sink that sends to
// the log viewer makes that copy itself).
TraceSink setTraceSink(TraceSink sink);

} // namespace comproc
