#pragma once
// Traces to the log-viewer window: each line goes as WM_COPYDATA (CP949
// bytes, dwData 0) to the window with the given title. Nothing happens when
// no such window exists; a hung viewer stalls a sender for at most 200 ms and
// a trace never dispatches a nested message. KIV_TRACE_STDERR=1 copies every
// line to stderr.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/export.h"
#include "platform/window.h"

namespace platform::logview {

// Looks the viewer up for every line and sends the line's bytes, without
// a terminator.
KIV_PLATFORM_API void send(std::string_view title, std::string_view utf8Line);
// The same for a line that already is CP949 text.
KIV_PLATFORM_API void sendCp949(std::string_view title, std::string_view cp949Line);

// Looks the viewer up once, at construction; each line then goes in a
// zero-filled block of blockSize bytes, zero-terminated, cut on a CP949
// character boundary.
class KIV_PLATFORM_API FixedBlockSender {
public:
    explicit FixedBlockSender(std::string_view title, std::size_t blockSize = 260);
    void send(std::string_view utf8Line) const;
    Handle target() const { return target_; }

private:
    Handle target_ = 0;
    std::size_t blockSize_;
};

// Debug output (OutputDebugString): written to stderr.
KIV_PLATFORM_API void debugOutput(std::string_view utf8);

// True when KIV_TRACE_STDERR=1 asks for a copy of every trace line on stderr
// (the senders above make it themselves).
KIV_PLATFORM_API bool copiesToStderr();

// For a line sent to the viewer that must also reach stderr whatever
// KIV_TRACE_STDERR says (a save that failed): writes it there unless the
// senders above copied it already.
KIV_PLATFORM_API void alsoToStderr(std::string_view utf8);

} // namespace platform::logview
