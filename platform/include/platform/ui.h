#pragma once
// Message boxes and sound behind process-wide hooks, so that programs show
// real ones (installed by the Qt glue) and tests and headless runs answer or
// record them instead. The environment sets the same hooks for child
// processes: KIV_MESSAGEBOX=yes|no|ok|cancel answers every box,
// KIV_MESSAGEBOX_LOG=<file> records every box, KIV_SOUND=off plays nothing,
// KIV_SOUND_LOG=<file> records every sound played.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/export.h"
#include "platform/window.h"

namespace platform::ui {

enum class MbButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MbIcon { None, Information, Warning, Error, Question };
enum class MbResult { Ok, Cancel, Yes, No };

struct MbRequest {
    Handle owner = 0;
    std::string caption;   // UTF-8; "\r" is a line break
    std::string text;
    MbButtons buttons = MbButtons::Ok;
    MbIcon icon = MbIcon::None;
    bool topmost = false;
};

using MessageBoxHandler = std::function<MbResult(const MbRequest&)>;

// Shows the box through, in this order: the handler a test installed,
// KIV_MESSAGEBOX, the GUI's default handler; with none of them, the box's
// negative answer (No, Cancel, or OK for an OK box), noted on stderr.
KIV_PLATFORM_API MbResult messageBox(const MbRequest& request);
KIV_PLATFORM_API void setMessageBoxHandler(MessageBoxHandler handler);          // empty: remove
KIV_PLATFORM_API void setDefaultMessageBoxHandler(MessageBoxHandler handler);   // the GUI's

// PlaySound is process-wide: a new sound cuts off the one playing.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual bool play(const std::string& path) = 0;   // false when the file is missing
    virtual void stop() = 0;
};

// The process's player: the one installed, else the environment's, else a
// silent one.
KIV_PLATFORM_API SoundPlayer& sound();
KIV_PLATFORM_API void setSoundPlayer(std::shared_ptr<SoundPlayer> player);          // empty: remove
KIV_PLATFORM_API void setDefaultSoundPlayer(std::shared_ptr<SoundPlayer> player);   // the GUI's

// Plays nothing; true when the file exists.
class KIV_PLATFORM_API SilentSoundPlayer : public SoundPlayer {
public:
    bool play(const std::string& path) override;
    void stop() override {}
};

// Remembers every path played (and every stop), for tests.
class KIV_PLATFORM_API RecordingSoundPlayer : public SoundPlayer {
public:
    bool play(const std::string& path) override;
    void stop() override;
    std::vector<std::string> played() const;
    int stops() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> played_;
    int stops_ = 0;
};

} // namespace platform::ui
