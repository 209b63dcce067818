// Traces to the log-viewer window.
#include "platform/logview.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/text.h"

namespace platform::logview {

namespace {

// A trace never re-enters its caller and never waits long for a hung viewer.
const SendOptions kTraceOptions{std::chrono::milliseconds(200), false};

// One line's bytes to the viewer, when there is one.
void deliver(std::string_view title, std::string_view bytes)
{
    const Handle h = findWindow(std::nullopt, title);
    if (h == 0)
        return;
    sendCopyData(h, 0, 0, std::as_bytes(std::span(bytes.data(), bytes.size())), kTraceOptions);
}

} // namespace

bool copiesToStderr()
{
    static const bool on = [] {
        const char* v = std::getenv("KIV_TRACE_STDERR");
        return v && std::strcmp(v, "1") == 0;
    }();
    return on;
}

void send(std::string_view title, std::string_view utf8Line)
{
    if (copiesToStderr())
        debugOutput(utf8Line);
    deliver(title, text::utf8ToCp949(utf8Line));
}

void sendCp949(std::string_view title, std::string_view cp949Line)
{
    if (copiesToStderr())
        debugOutput(text::cp949ToUtf8(cp949Line));
    deliver(title, cp949Line);
}

FixedBlockSender::FixedBlockSender(std::string_view title, std::size_t blockSize)
    : target_(findWindow(std::nullopt, title)), blockSize_(blockSize == 0 ? 1 : blockSize)
{
}

void FixedBlockSender::send(std::string_view utf8Line) const
{
    if (copiesToStderr())
        debugOutput(utf8Line);
    if (target_ == 0)
        return;
    const std::string bytes = text::utf8ToCp949(utf8Line);
    std::vector<char> block(blockSize_, '\0');
    const std::size_t n = text::cp949Boundary(bytes, blockSize_ - 1);
    std::memcpy(block.data(), bytes.data(), n);
    sendCopyData(target_, 0, 0, std::as_bytes(std::span(block.data(), block.size())), kTraceOptions);
}

void alsoToStderr(std::string_view utf8)
{
    if (!copiesToStderr())
        debugOutput(utf8);
}

void debugOutput(std::string_view utf8)
{
    // A line that ends with its own line feed gets no second one.
    if (!utf8.empty() && utf8.back() == '\n')
        utf8.remove_suffix(1);
    std::fprintf(stderr, "%.*s\n", static_cast<int>(utf8.size()), utf8.data());
}

} // namespace platform::logview
