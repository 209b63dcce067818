#pragma once
// Base of the client library's non-visual components, the data-module owner
// they hook into, and the small services the client programs share: traces
// to the log viewer, fixed-width fields, splitting, and processes by name.

#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <sys/types.h>
#include <vector>

#include <platform/proc.h>

// A data module: a non-visual owner of components with a create and a
// destroy event. The owner calls DoCreate once it is fully built and
// DoDestroy first thing in its destructor (the base destructor calls it when
// the owner did not). Each runs once: first the components' hooks, the one
// added last first, then the module's own handler.
class TKivDataModule : public QObject {
public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;

    explicit TKivDataModule(QObject* parent = nullptr);
    ~TKivDataModule() override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;

    void DoCreate();
    void DoDestroy();

    // Hooks a component into the create and destroy events.
    void AddHooks(std::function<void()> onCreate, std::function<void()> onDestroy);

private:
    void run(std::vector<std::function<void()>>& hooks, const TNotifyEvent& own);

    std::vector<std::function<void()>> FCreateHooks;
    std::vector<std::function<void()>> FDestroyHooks;
    bool FCreated = false;
    bool FDestroyed = false;
};

// Base of the non-visual components. With AutoActive set, the owner's life
// drives Activate and Deactivate: a form's (QWidget's) first show and first
// close, or a data module's create and destroy events. Each runs once; of
// several components on one owner the one created last runs first, and the
// owner's own handler runs after them.
class TKivComponent : public QObject {
public:
    explicit TKivComponent(QObject* AOwner);
    ~TKivComponent() override;

    bool AutoActive = false;

    // The folder of the running program (no trailing separator) until
    // another is set.
    std::string Path();
    void SetPath(const std::string& value);

    // The per-user registry key of the components' settings.
    static constexpr std::string_view RegistryKey = "\\Software\\WQT\\Settings";

    virtual void Activate() {}
    virtual void Deactivate() {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // A folder kept in a registry value under RegistryKey: `kept` when set;
    // otherwise the value, or the program's folder when the value is empty
    // or missing (then written there, the key created when missing).
    static std::string FolderSetting(std::string_view valueName, std::string& kept);
    // Keeps a different value and writes it to the registry value.
    static void SetFolderSetting(std::string_view valueName, std::string& kept, const std::string& value);

private:
    QObject* FOwner;
    std::string FPath;
    bool FShown = false;
    bool FClosed = false;
};

// Sends one trace line to the log-viewer window "KivLogView" (as code page
// 949 text, without terminator); nothing happens when it is not running.
void SendToLogViewer(std::string_view text);
void SendToLogViewer(const QString& text);
inline void SendToLogViewer(const char* text) { SendToLogViewer(std::string_view(text)); }
// A save that a program makes on its own (at closing) did not happen: a line
// naming the file and the cause goes to the log viewer and to standard
// error, and nobody is asked anything.
void LogFailedSave(const std::filesystem::path& file, const std::error_code& error);

// Writes the text as code page 949 into the whole field: cut after the last
// whole character that fits, the rest blank-filled, no terminator.
void FillFixedField(std::span<char> Dest, std::string_view Text);
// Writes Value as zero-filled digits into the whole field: a '-' in the
// first byte, the digits right-aligned; a number wider than the field keeps
// its last digits.
void FillFixedNumber(std::span<char> Dest, long long Value);

// Appends the pieces of Text between the occurrences of Delimiter to List
// (empty pieces kept; an empty text gives one empty piece). List is not
// cleared first.
void SplitToList(std::string_view Delimiter, std::string_view Text, std::vector<std::string>& List);

// A running process: its program file name (no folder) and its id.
struct TProcessEntry {
    std::string Name;
    pid_t Pid = 0;
};
// Starts the program Name of Folder (".exe" dropped, each name looked up
// ignoring case), never one found on a search path; the error is
// no_such_file_or_directory when the folder has no such program.
platform::proc::Started StartInstalledProgram(const std::filesystem::path& Folder, std::string_view Name,
                                              std::vector<std::string> Args = {},
                                              const std::filesystem::path& WorkDir = {});
// Appends the current user's running processes to List.
void ListProcesses(std::vector<TProcessEntry>& List);
// Ends one running process of the current user whose program is Name
// (compared without folder and ".exe", ignoring case; the caller itself is
// never ended). Nothing happens when there is none.
void KillProcessByName(std::string_view Name);
