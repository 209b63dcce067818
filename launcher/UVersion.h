#pragma once
// The version form ("버전"), shown after each successful login: it asks the
// version server (201) for the list of the installation's files, compares
// it with the local list VERSION.INF, downloads every changed file chunk by
// chunk, and then (unless a downloaded file needs a restart) downloads the
// stock and futures master lists from the market-data server (301) into
// the master files.
//
// What the servers send is not trusted: a file's name must be a plain name
// and its folder a relative one inside the installation folder; a file is
// written to "<name>.part" beside its target, and only when every changed
// file has come whole (the bytes received are the bytes announced, never
// more) are the part files renamed over the installed ones, each keeping the
// mode of the file it replaces (a new program or library is executable);
// chunk and record counts are checked against the reply's length; the old
// master files stay until new ones are complete; a reply that does not come
// ends the check with an error instead of waiting for ever. A check that
// fails or is abandoned leaves the installed files and VERSION.INF as they
// were, and says why in FError.

#include <QDialog>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

class QLabel;
class QProgressBar;
class QPushButton;

// One file of the installation, as the version server lists it.
struct TVersionRecord {
    int file_id = 0;
    std::string file_name; // UTF-8 (the list is code page 949)
    std::string file_path;
    std::string file_base;
    std::string file_type; // starting with 'R': needs a restart
    std::string file_sect;
    std::string file_ver;
    std::string file_date; // version stamp, compared as text
    long long file_size = 0;
    bool operator==(const TVersionRecord&) const = default;
};

// The records of a list text: nine "|"-separated fields per file, an
// incomplete last group dropped, file_name trimmed, file_id and file_size
// 0 when not numbers.
std::vector<TVersionRecord> ParseFileList(std::string_view cp949Text);

// VERSION.INF: one line per record, the nine fields separated by "|" (with
// "%", "|", CR and LF written as %25, %7C, %0D, %0A). A missing or
// unreadable file gives no records.
std::vector<TVersionRecord> LoadVersionFile(const std::filesystem::path& file);
platform::file::Saved SaveVersionFile(const std::filesystem::path& file, const std::vector<TVersionRecord>& records);

// The 96-byte requests of the file list and of a file's chunk.
std::string BuildListRequest(std::string_view groupID, std::string_view userID);
std::string BuildChunkRequest(std::string_view groupID, std::string_view userID, int fileID,
                              std::string_view fileName);

// The folder a server-given file_path names below the installation folder
// (found ignoring case), or nothing with `error` when the path is absolute,
// climbs out with "..", or leads outside the folder through a link.
std::optional<std::filesystem::path> InstallFolder(const std::filesystem::path& exeDir, std::string_view filePath,
                                                   std::string& error);
// A file name is a plain name: not empty, not "." or "..", no separator and
// no control character.
bool PlainFileName(std::string_view name);

// The road to the servers: raw requests of the communication client and
// their replies.
class TVersionLink {
public:
    virtual ~TVersionLink() = default;
    // Connects to the communication process when not connected yet.
    virtual bool Start() = 0;
    virtual bool SendRq(int server, int clientUse1, const std::string& trId, const std::string& subject,
                        const std::string& data) = 0;
    // The reply of a request: data, subject (the continuation key) and
    // result code; false when it brought nothing.
    virtual bool GetRP(int serial, std::vector<std::uint8_t>& data, std::string& subject, int& result) = 0;
    virtual void Logout(int server) = 0;
    // Fired for each reply: server, serial, length, ClientUse1, TR id.
    std::function<void(int server, int serial, int length, int clientUse1, const std::string& trId)> OnRecvRpData;
};

// The communication client of the form ("KIVCOM", its own registration).
std::unique_ptr<TVersionLink> MakeComMgrLink();

// A downloaded file (its bytes in `file`, installed as `name`) is a program
// or library: its bytes begin as an ELF object or a script does, or its
// name is one of the installation's programs.
bool IsProgramFile(const std::filesystem::path& file, std::string_view name, const std::vector<std::string>& programs);

class TfrmVersion : public QDialog {
public:
    // loginProgram, mainProgram: the installation's program names, whose
    // absence from the server's list brings QZSERVER.INF again.
    TfrmVersion(const std::filesystem::path& exeDir, std::string loginProgram, std::string mainProgram,
                std::unique_ptr<TVersionLink> link, QWidget* parent = nullptr);
    ~TfrmVersion() override;

    std::string FGroupID;
    std::string FUserID;
    bool FResult = false; // done
    bool fReset = false;  // a restart is needed
    std::string FError;   // why the check was not done
    // The installation's programs (a new file by one of these names is
    // made executable); the login and main programs at first.
    std::vector<std::string> Programs;
    // How long a reply may take before the check ends with an error: the
    // age at which the communication client gives a request up.
    std::chrono::milliseconds ReplyTimeout{20000};
    // The most a file of unannounced size (file_size 0) may bring.
    long long UnannouncedSizeLimit = 1LL << 30;
    // The outside logging library's entry (LogToLibrary by default).
    std::function<void(std::string_view)> Log;

    std::vector<TVersionRecord> md_New;
    std::vector<TVersionRecord> md_Old;
    std::vector<TVersionRecord> md_Update;
    std::vector<std::string> FKspList, FKsqList, FFutList;

    QLabel* lb_FileName;
    QLabel* lb_TotFile;
    QLabel* lb_RecvFile;
    QLabel* lb_Status;
    QProgressBar* pb_Tot;
    QProgressBar* pb_now;
    QPushButton* btn_Ok;
    QTimer tm_Start;

    // The check from the start (the start timer's tick).
    void Begin();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void VersionStart();
    void RecvRpData(int server, int serial, int length, int clientUse1, const std::string& trId);
    void RecvList(int serial);
    void Compare();
    void Download(const std::string& key);
    void RecvChunk(int serial);
    void Finish();
    // A request of a master list (kind 1 stocks, 4 futures); an empty key
    // starts the sequence.
    void MasterRequest(const std::string& trId, int kind, const QString& caption, const std::string& key);
    void StockMaster(const std::string& key);
    void RecvStockMaster(int serial);
    void FuturesMaster(const std::string& key);
    void RecvFuturesMaster(int serial);
    void Complete();
    // Ends the check, not done, with the reason shown and traced.
    void Fail(const std::string& reason);
    bool Send(int server, int clientUse1, const std::string& trId, const std::string& subject,
              const std::string& data);
    bool Take(int serial, std::vector<std::uint8_t>& data, std::string& subject);
    // Removes the part file being written and every part file waiting.
    void DropPart();
    // Renames every part file over its target; false (with FError) when
    // one cannot be put in place.
    bool CommitParts();
    void SetNow(long long percent);

    std::filesystem::path FExeDir;
    std::string FLoginProgram;
    std::string FMainProgram;
    std::unique_ptr<TVersionLink> ComMgr;
    QTimer FReplyTimer;
    std::size_t FCurrent = 0; // the record of md_Update being received
    int FRecvCnt = 0;
    int fRecvState = 0;
    long long fRecvSize = 0;
    long long fRecvTotSize = 0;
    std::filesystem::path fRecvTarget; // the file being received
    std::filesystem::path fRecvPart;   // and its part file
    platform::file::Part fRecvFile;
    // Files received whole, waiting to be put in place: part and target.
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> FStaged;
    bool FStarted = false;
    bool FEnded = false;
};
