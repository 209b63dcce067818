// Message-box and sound hooks.
#include "platform/ui.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>


namespace platform::ui {

namespace {

// One process-wide set of hooks, and the mutex guards every field. messageBox copies its handlers
// out under the lock and calls them after it is released. sound() creates its fallback players
// lazily, under the same lock.
struct Hooks {
    std::mutex mutex;
    MessageBoxHandler boxHandler;
    MessageBoxHandler defaultBoxHandler;
    std::shared_ptr<SoundPlayer> player;
    std::shared_ptr<SoundPlayer> defaultPlayer;
    std::shared_ptr<SoundPlayer> logPlayer;
    std::shared_ptr<SoundPlayer> silentPlayer;
};

Hooks& hooks()
{
    // The object is never deleted, so no static destructor tears the hooks down while late code at
    // exit can still reach them.
    static auto* h = new Hooks;   // used until the very end of the process
    return *h;
}

std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Turns CR and LF into the two characters backslash-r and backslash-n, so a caption or text always
// fits on one log line; other bytes pass through unchanged.
std::string escaped(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Opens, appends and closes the file for each line; a file that cannot be opened drops the line
// without any report.
void appendLine(const std::string& file, const std::string& line)
{
    if (std::FILE* f = std::fopen(file.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

// The refusing answer for each button set: Ok when Ok is the only button, Cancel for OkCancel, No
// for both Yes/No sets; a value outside the enum falls through to Cancel.
MbResult negative(MbButtons b)
{
    switch (b) {
    case MbButtons::Ok: return MbResult::Ok;
    case MbButtons::OkCancel: return MbResult::Cancel;
    case MbButtons::YesNo:
    case MbButtons::YesNoCancel: return MbResult::No;
    }
    return MbResult::Cancel;
}

// Yes for the two Yes/No sets, Ok for every other set, including OkCancel.
MbResult positive(MbButtons b)
{
    return b == MbButtons::YesNo || b == MbButtons::YesNoCancel ? MbResult::Yes : MbResult::Ok;
}

// Records every sound played into a file.
class LoggingSoundPlayer : public SoundPlayer {
public:
    explicit LoggingSoundPlayer(std::string file) : file_(std::move(file)) {}
    // The path is logged even when the file is missing; the result only reports whether the file
    // exists, the same answer the silent player gives.
    bool play(const std::string& path) override
    {
        appendLine(file_, path);
        return std::filesystem::exists(path);
    }
    void stop() override {}

private:
    std::string file_;
};

} // namespace

// Answers are tried in a fixed order: a set handler, then KIV_MESSAGEBOX (exactly "yes"/"ok" or
// "no"/"cancel"), then the default handler, then the negative choice. The log line is written
// first, whoever answers.
MbResult messageBox(const MbRequest& request)
{
    if (const std::string log = env("KIV_MESSAGEBOX_LOG"); !log.empty())
        appendLine(log, escaped(request.caption) + "\t" + escaped(request.text));
    MessageBoxHandler handler;
    MessageBoxHandler fallback;
    {
        auto& h = hooks();
        std::lock_guard lock(h.mutex);
        handler = h.boxHandler;
        fallback = h.defaultBoxHandler;
    }
    // The handler runs after the lock is released, so a handler that calls setMessageBoxHandler
    // does not block on the mutex.
    if (handler)
        return handler(request);
    const std::string answer = env("KIV_MESSAGEBOX");
    if (answer == "yes" || answer == "ok")
        return positive(request.buttons);
    if (answer == "no" || answer == "cancel")
        return negative(request.buttons);
    if (fallback)
        return fallback(request);
    // Nobody to ask: the negative choice, so a headless run never hangs.
    std::fprintf(stderr, "message box: %s: %s\n", escaped(request.caption).c_str(), escaped(request.text).c_str());
    return negative(request.buttons);
}

void setMessageBoxHandler(MessageBoxHandler handler)
{
    auto& h = hooks();
    std::lock_guard lock(h.mutex);
    h.boxHandler = std::move(handler);
}

void setDefaultMessageBoxHandler(MessageBoxHandler handler)
{
    auto& h = hooks();
    std::lock_guard lock(h.mutex);
    h.defaultBoxHandler = std::move(handler);
}

// Chosen afresh on each call: the set player, then a logger when KIV_SOUND_LOG is non-empty, then
// the default player unless KIV_SOUND is "off", else a silent player.
SoundPlayer& sound()
{
    auto& h = hooks();
    std::lock_guard lock(h.mutex);
    if (h.player)
        return *h.player;
    if (const std::string log = env("KIV_SOUND_LOG"); !log.empty()) {
        // The logger is built once, so it keeps the first log path even if the variable later
        // names another file.
        if (!h.logPlayer)
            h.logPlayer = std::make_shared<LoggingSoundPlayer>(log);
        return *h.logPlayer;
    }
    if (env("KIV_SOUND") != "off" && h.defaultPlayer)
        return *h.defaultPlayer;
    if (!h.silentPlayer)
        h.silentPlayer = std::make_shared<SilentSoundPlayer>();
    return *h.silentPlayer;
}

void setSoundPlayer(std::shared_ptr<SoundPlayer> player)
{
    auto& h = hooks();
    std::lock_guard lock(h.mutex);
    h.player = std::move(player);
}

void setDefaultSoundPlayer(std::shared_ptr<SoundPlayer> player)
{
    auto& h = hooks();
    std::lock_guard lock(h.mutex);
    h.defaultPlayer = std::move(player);
}

// Plays nothing; the result still reports whether the file exists, as the other players do.
bool SilentSoundPlayer::play(const std::string& path) { return std::filesystem::exists(path); }

// Records under the mutex so that played() and stops() can be read from another thread.
bool RecordingSoundPlayer::play(const std::string& path)
{
    std::lock_guard lock(mutex_);
    played_.push_back(path);
    return std::filesystem::exists(path);
}

void RecordingSoundPlayer::stop()
{
    std::lock_guard lock(mutex_);
    ++stops_;
}

// Returns a copy taken under the lock, not a view of the live list.
std::vector<std::string> RecordingSoundPlayer::played() const
{
    std::lock_guard lock(mutex_);
    return played_;
}

int RecordingSoundPlayer::stops() const
{
    std::lock_guard lock(mutex_);
    return stops_;
}

} // namespace platform::ui
