/*
 * Drives the once-only Activate and Deactivate of non-visual components from their owner, and
 * forwards the client programs' shared services to the platform layer. A component on a
 * TKivDataModule registers a create and a destroy hook, which the module runs on DoCreate and
 * DoDestroy; a component on a QWidget watches the form's Show and Close events through an event
 * filter instead. Folder settings are cached in a caller-owned string and backed by a per-user
 * registry value.
 */
#include "UKivComponent.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <utility>

#include "UKivTRDef.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/logview.h"
#include "platform/proc.h"
#include "platform/reg.h"
#include "platform/text.h"

// ---------------------------------------------------------------------------
// TKivDataModule

TKivDataModule::TKivDataModule(QObject* parent) : QObject(parent) {}

TKivDataModule::~TKivDataModule() { DoDestroy(); }

void TKivDataModule::DoCreate()
{
    // The flag makes a second call a no-op, so a component hooked in after this has run never gets
    // its create call.
    if (FCreated)
        return;
    FCreated = true;
    run(FCreateHooks, OnCreate);
}

void TKivDataModule::DoDestroy()
{
    if (FDestroyed)
        return;
    FDestroyed = true;
    run(FDestroyHooks, OnDestroy);
}

void TKivDataModule::AddHooks(std::function<void()> onCreate, std::function<void()> onDestroy)
{
    FCreateHooks.push_back(std::move(onCreate));
    FDestroyHooks.push_back(std::move(onDestroy));
}

// The list is emptied before any hook is called, so a hook added while the hooks run stays in the
// list but is never called. Hooks run newest first: hooks added as A, B, C run as C, B, A.
void TKivDataModule::run(std::vector<std::function<void()>>& hooks, const TNotifyEvent& own)
{
    // Copies: a handler may change what it was called from.
    const std::vector<std::function<void()>> pending = std::exchange(hooks, {});
    for (auto it = pending.rbegin(); it != pending.rend(); ++it)
        (*it)();
    const TNotifyEvent handler = own;
    if (handler)
        handler(this);
}

// ---------------------------------------------------------------------------
// TKivComponent

TKivComponent::TKivComponent(QObject* AOwner) : QObject(AOwner), FOwner(AOwner)
{
    if (auto* form = qobject_cast<QWidget*>(AOwner)) {
        // Filters installed later run first, and all before the form's own.
        form->installEventFilter(this);
    } else if (auto* module = dynamic_cast<TKivDataModule*>(AOwner)) {
        // The hooks can outlive the component; the guarded pointer turns a deleted component's
        // hook into a no-op.
        const QPointer<TKivComponent> self(this);
        module->AddHooks([self] { if (self && self->AutoActive) self->Activate(); },
                         [self] { if (self && self->AutoActive) self->Deactivate(); });
    }
}

TKivComponent::~TKivComponent() = default;

bool TKivComponent::eventFilter(QObject* watched, QEvent* event)
{
    // Only the owner's events count, and the base call's result is returned, so the event is never
    // consumed here.
    if (watched == FOwner) {
        if (event->type() == QEvent::Show && !FShown) {
            FShown = true;
            if (AutoActive)
                Activate();
        } else if (event->type() == QEvent::Close && !FClosed) {
            FClosed = true;
            if (AutoActive)
                Deactivate();
        }
        // Once both the first show and the first close have been seen, later events need no
        // watching.
        if (FShown && FClosed)
            FOwner->removeEventFilter(this);
    }
    return QObject::eventFilter(watched, event);
}

std::string TKivComponent::Path()
{
    // An empty path, including one set empty, falls back to the program's folder on the next read.
    if (FPath.empty())
        FPath = platform::fs::exeDir().string();
    return FPath;
}

void TKivComponent::SetPath(const std::string& value)
{
    if (value != FPath)
        FPath = value;
}

std::string TKivComponent::FolderSetting(std::string_view valueName, std::string& kept)
{
    // A non-empty kept string skips the registry. When the value is empty or missing, the
    // program's folder is stored in kept and, when the key opened, in the registry.
    if (kept.empty()) {
        auto key = platform::reg::Key::openCurrentUser(RegistryKey, true);
        const std::optional<std::string> value = key ? key->readString(valueName) : std::nullopt;
        if (value && !value->empty()) {
            kept = *value;
        } else {
            kept = platform::fs::exeDir().string();
            if (key)
                key->writeString(valueName, kept);
        }
    }
    return kept;
}

void TKivComponent::SetFolderSetting(std::string_view valueName, std::string& kept, const std::string& value)
{
    // An unchanged value is not written again; otherwise the cache changes even when the key
    // cannot be opened.
    if (value == kept)
        return;
    kept = value;
    if (auto key = platform::reg::Key::openCurrentUser(RegistryKey, true))
        key->writeString(valueName, value);
}

// ---------------------------------------------------------------------------
// Log viewer

void SendToLogViewer(std::string_view text)
{
    // Looked up for every line; a hung viewer holds the caller for a moment
    // only, and nothing else is served meanwhile.
    platform::logview::send("KivLogView", text);
}

void SendToLogViewer(const QString& text) { SendToLogViewer(text.toStdString()); }

void LogFailedSave(const std::filesystem::path& file, const std::error_code& error)
{
    // The same line goes to both sinks, so the log viewer and standard error agree.
    const std::string line = platform::file::failureLine(file, error);
    SendToLogViewer(line);
    platform::logview::alsoToStderr(line);
}

// ---------------------------------------------------------------------------
// Fixed fields and splitting

void FillFixedField(std::span<char> Dest, std::string_view Text)
{
    platform::text::fillFixed(Dest, Text);
}

void FillFixedNumber(std::span<char> Dest, long long Value)
{
    platform::text::fillFixedNumber(Dest, Value);
}

void SplitToList(std::string_view Delimiter, std::string_view Text, std::vector<std::string>& List)
{
    if (!Delimiter.empty()) {
        std::size_t at;
        // With delimiter "," and text "a,,b" this gives "a" and "", and the final emplace adds the
        // remaining "b".
        while ((at = Text.find(Delimiter)) != std::string_view::npos) {
            List.emplace_back(Text.substr(0, at));
            // What follows the occurrence's first character.
            Text.remove_prefix(at + 1);
        }
    }
    List.emplace_back(Text);
}

// ---------------------------------------------------------------------------
// Processes

void ListProcesses(std::vector<TProcessEntry>& List)
{
    // Only the first process's name is kept untrimmed; every later one goes through TrimText.
    bool first = true;
    for (const platform::proc::ProcessInfo& process : platform::proc::list()) {
        std::string name = process.name;
        if (!first)
            name = std::string(TrimText(name));
        first = false;
        List.push_back({std::move(name), process.key.pid});
    }
}

void KillProcessByName(std::string_view Name) { platform::proc::killByName(Name, 1); }

platform::proc::Started StartInstalledProgram(const std::filesystem::path& Folder, std::string_view Name,
                                              std::vector<std::string> Args, const std::filesystem::path& WorkDir)
{
    const std::filesystem::path program = platform::proc::resolveProgram(Folder, Name);
    std::error_code ec;
    // A lookup error counts as a missing file, so start is tried only on an existing regular file.
    if (!std::filesystem::is_regular_file(program, ec)) {
        platform::proc::Started missing;
        missing.error = std::make_error_code(std::errc::no_such_file_or_directory);
        return missing;
    }
    return platform::proc::start({program, std::move(Args), WorkDir});
}
