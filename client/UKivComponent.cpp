#include "UKivComponent.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "UKivTRDef.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "platform/window.h"

// ---------------------------------------------------------------------------
// TKivDataModule

TKivDataModule::TKivDataModule(QObject* parent) : QObject(parent) {}

TKivDataModule::~TKivDataModule() { DoDestroy(); }

void TKivDataModule::DoCreate()
{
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
        const QPointer<TKivComponent> self(this);
        module->AddHooks([self] { if (self && self->AutoActive) self->Activate(); },
                         [self] { if (self && self->AutoActive) self->Deactivate(); });
    }
}

TKivComponent::~TKivComponent() = default;

bool TKivComponent::eventFilter(QObject* watched, QEvent* event)
{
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
        if (FShown && FClosed)
            FOwner->removeEventFilter(this);
    }
    return QObject::eventFilter(watched, event);
}

std::string TKivComponent::Path()
{
    if (FPath.empty())
        FPath = platform::fs::exeDir().string();
    return FPath;
}

void TKivComponent::SetPath(const std::string& value)
{
    if (value != FPath)
        FPath = value;
}

// ---------------------------------------------------------------------------
// Log viewer

void SendToLogViewer(std::string_view text)
{
    // Looked up for every line: the viewer may come and go.
    const platform::Handle viewer = platform::findWindow(std::nullopt, "KivLogView");
    if (viewer == 0)
        return;
    const std::string bytes = platform::text::utf8ToCp949(text);
    // A hung viewer holds the caller for a moment only, and nothing else is
    // served meanwhile, so a trace never runs a handler of its caller.
    platform::sendCopyData(viewer, 0, 0, std::as_bytes(std::span<const char>(bytes)),
                           {std::chrono::milliseconds(200), false});
}

void SendToLogViewer(const QString& text) { SendToLogViewer(text.toStdString()); }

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

namespace {

bool readFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The process's program file name: the target of /proc/<pid>/exe, else its
// argv[0] (never the kernel's 15-character command name). Empty for kernel
// threads, zombies and processes that are gone.
std::string processName(pid_t pid)
{
    const std::string dir = "/proc/" + std::to_string(pid);
    std::string stat;
    if (!readFile(dir + "/stat", stat))
        return {};
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z' ||
        stat[close + 2] == 'X')
        return {};

    char target[4096];
    const ssize_t n = readlink((dir + "/exe").c_str(), target, sizeof target - 1);
    std::string path;
    if (n > 0) {
        path.assign(target, static_cast<std::size_t>(n));
        constexpr std::string_view deleted = " (deleted)";
        if (path.size() > deleted.size() && path.ends_with(deleted))
            path.resize(path.size() - deleted.size());
    } else {
        std::string cmdline;
        if (!readFile(dir + "/cmdline", cmdline) || cmdline.empty())
            return {};
        path = cmdline.substr(0, cmdline.find('\0'));
    }
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ownedByCurrentUser(pid_t pid)
{
    struct stat st {};
    return stat(("/proc/" + std::to_string(pid)).c_str(), &st) == 0 && st.st_uid == getuid();
}

std::vector<pid_t> currentUserPids()
{
    std::vector<pid_t> pids;
    if (DIR* dir = opendir("/proc")) {
        while (const dirent* entry = readdir(dir)) {
            char* end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            if (pid > 0 && end && *end == '\0' && ownedByCurrentUser(static_cast<pid_t>(pid)))
                pids.push_back(static_cast<pid_t>(pid));
        }
        closedir(dir);
    }
    std::sort(pids.begin(), pids.end());
    return pids;
}

} // namespace

void ListProcesses(std::vector<TProcessEntry>& List)
{
    bool first = true;
    for (const pid_t pid : currentUserPids()) {
        std::string name = processName(pid);
        if (name.empty())
            continue;
        if (!first)
            name = std::string(TrimText(name));
        first = false;
        List.push_back({std::move(name), pid});
    }
}

void KillProcessByName(std::string_view Name)
{
    std::vector<TProcessEntry> list;
    ListProcesses(list);
    for (const TProcessEntry& entry : list) {
        if (entry.Pid == getpid() || !platform::fs::sameProgram(entry.Name, Name))
            continue;
        // A process handle pins the process, so a reused id is never hit;
        // the name is checked again once it is pinned.
        const int fd = static_cast<int>(syscall(SYS_pidfd_open, entry.Pid, 0));
        if (fd < 0)
            continue;
        if (!platform::fs::sameProgram(processName(entry.Pid), Name) ||
            syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0) != 0) {
            close(fd);
            continue;
        }
        // Wait (at most a second) until it has ended, so that a start or a
        // window lookup that follows no longer meets it.
        pollfd p{fd, POLLIN, 0};
        while (poll(&p, 1, 1000) < 0 && errno == EINTR) {
        }
        close(fd);
        return;
    }
}
