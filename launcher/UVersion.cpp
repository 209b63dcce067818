/*
 * Runs the version check that comes before the main program starts. It asks the version server for
 * its file list and compares it with the list kept in VERSION.INF. Each changed file is downloaded
 * in chunks to a part file, and the installed files are replaced only once every part is whole.
 * Unless a restart-type file came, it then fetches the stock and futures master lists from the
 * market server. Replies reach the form through the link's OnRecvRpData and are routed by
 * transaction id and clientUse1, while each request arms FReplyTimer; Fail and Complete both set
 * FEnded, so later replies are ignored.
 */
#include "UVersion.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "DMain.h"
#include "UKivComponent.h"
#include "UKivMaster.h"
#include "UKivZUComMgr.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/text.h"

namespace {

// Server numbers passed to the link: the version list and the file chunks go to 201, the master
// lists go to 301.
constexpr int VersionServer = 201;
constexpr int MarketServer = 301;

// Percent-encodes only the characters that would break VERSION.INF's layout. '|' separates fields
// and CR and LF end a record; '%' is encoded too so that Unescape can undo it. For example, a|b
// becomes a%7Cb.
std::string Escape(std::string_view s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '%': out += "%25"; break;
        case '|': out += "%7C"; break;
        case '\r': out += "%0D"; break;
        case '\n': out += "%0A"; break;
        default: out += c;
        }
    }
    return out;
}

// Reverses Escape: a '%' with two more characters after it is read as a hex byte, so %7C becomes
// '|'. A '%' among the last two characters is copied as it is.
std::string Unescape(std::string_view s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            const std::string hex(s.substr(i + 1, 2));
            out += static_cast<char>(std::strtol(hex.c_str(), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::vector<std::string> Split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    SplitToList(std::string_view(&separator, 1), text, parts);
    return parts;
}

// Parses a trimmed integer field. An empty or non-numeric field counts as 0.
long long Number(std::string_view s)
{
    const auto value = platform::text::parseInteger(platform::text::trimField(s));
    return value ? *value : 0;
}

// Reads one record from nine consecutive fields starting at at, so the caller must guarantee at +
// 9 entries. The id is clamped into int range, so a field of 9999999999 becomes 2147483647.
TVersionRecord FromFields(const std::vector<std::string>& f, std::size_t at)
{
    TVersionRecord r;
    r.file_id = static_cast<int>(std::clamp<long long>(Number(f[at]), INT32_MIN, INT32_MAX));
    r.file_name = f[at + 1];
    r.file_path = f[at + 2];
    r.file_base = f[at + 3];
    r.file_type = f[at + 4];
    r.file_sect = f[at + 5];
    r.file_ver = f[at + 6];
    r.file_date = f[at + 7];
    r.file_size = Number(f[at + 8]);
    return r;
}

// A type starting with 'R' marks a file that Download places in Temp. That file also makes Finish
// skip the master lists.
bool IsRestart(const TVersionRecord& r) { return !r.file_type.empty() && r.file_type[0] == 'R'; }

// A file of the check that could not be written: its name and why (a full
// disk says so).
std::string WriteFailure(const std::filesystem::path& file, const std::error_code& error)
{
    return "파일을 쓸 수 없습니다: " + file.string() + " (" + platform::file::causeText(error) + ")";
}

constexpr const char* Abandoned = "버전 확인을 마치지 않고 닫았습니다.";
constexpr const char* NothingListed = "받을 파일이 없습니다.";

} // namespace

// ---------------------------------------------------------------- records

std::vector<TVersionRecord> ParseFileList(std::string_view cp949Text)
{
    // The text ends at its first zero byte, if any.
    cp949Text = cp949Text.substr(0, cp949Text.find('\0'));
    // The split happens after the conversion from CP949, so every record string is UTF-8.
    const std::vector<std::string> fields = Split(platform::text::cp949ToUtf8(cp949Text), '|');
    std::vector<TVersionRecord> records;
    // Every whole group of nine pieces; the piece after the last "|" is a
    // field like any other (a list need not end with "|").
    for (std::size_t at = 0; at + 9 <= fields.size(); at += 9) {
        // With 19 fields the loop reads the groups at 0 and 9 and leaves the last field out. Only
        // the name is trimmed; the other fields keep their padding.
        TVersionRecord r = FromFields(fields, at);
        r.file_name = std::string(TrimText(r.file_name));
        records.push_back(std::move(r));
    }
    return records;
}

// Reads what SaveVersionFile writes: one record per line, with nine '|' separated fields, each
// unescaped. A missing file gives an empty list, and then Compare downloads everything. A line
// with any other field count is skipped.
std::vector<TVersionRecord> LoadVersionFile(const std::filesystem::path& file)
{
    std::vector<TVersionRecord> records;
    const auto bytes = platform::ini::readFile(file);
    if (!bytes)
        return records;
    for (const std::string& line : Split(*bytes, '\n')) {
        std::vector<std::string> fields = Split(line, '|');
        if (fields.size() != 9)
            continue;
        for (std::string& f : fields)
            f = Unescape(f);
        records.push_back(FromFields(fields, 0));
    }
    return records;
}

// Writes one line per record in the layout LoadVersionFile reads. The size goes last and
// unescaped, since it is a number. The returned value carries any write error to the caller.
platform::file::Saved SaveVersionFile(const std::filesystem::path& file, const std::vector<TVersionRecord>& records)
{
    std::string text;
    for (const TVersionRecord& r : records) {
        for (const std::string& f : {std::to_string(r.file_id), r.file_name, r.file_path, r.file_base, r.file_type,
                                     r.file_sect, r.file_ver, r.file_date})
            text += Escape(f) + "|";
        text += std::to_string(r.file_size) + "\n";
    }
    return platform::file::save(file, text);
}

// Builds the 96-byte fixed request for the file list. The group id goes in bytes 0–3, the user id
// in 5–24 and the file id "0" in 26–29. Each field is followed by the byte 0x1C, and everything
// else is a space.
std::string BuildListRequest(std::string_view groupID, std::string_view userID)
{
    std::string data(96, ' ');
    platform::text::fillFixed(std::span<char>(data.data(), 4), groupID);
    data[4] = '\x1C';
    platform::text::fillFixed(std::span<char>(data.data() + 5, 20), userID);
    data[25] = '\x1C';
    platform::text::fillFixed(std::span<char>(data.data() + 26, 4), "0");
    data[30] = '\x1C';
    return data;
}

// Starts from the list request, then overwrites the file id at 26–29 and puts the file name in
// 31–94, with 0x1C at 95. The request stays 96 bytes long.
std::string BuildChunkRequest(std::string_view groupID, std::string_view userID, int fileID, std::string_view fileName)
{
    std::string data = BuildListRequest(groupID, userID);
    platform::text::fillFixedNumber(std::span<char>(data.data() + 26, 4), fileID);
    platform::text::fillFixed(std::span<char>(data.data() + 31, 64), fileName);
    data[95] = '\x1C';
    return data;
}

// Accepts a bare file name only. Empty, "." and "..", either slash, control characters and DEL are
// all refused, so "lib.so" passes and "sub/lib.so" fails.
bool PlainFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

// Maps a server-given folder to a path under exeDir, or returns nullopt with error set.
// Backslashes become slashes first, so "data\x" is read as "data/x". Absolute paths, drive
// letters, ".." parts and control characters are refused, and an empty folder means exeDir itself.
std::optional<std::filesystem::path> InstallFolder(const std::filesystem::path& exeDir, std::string_view filePath,
                                                   std::string& error)
{
    std::string path(TrimText(filePath));
    std::replace(path.begin(), path.end(), '\\', '/');
    const bool drive = path.size() >= 2 && path[1] == ':';
    if (!path.empty() && (path[0] == '/' || drive)) {
        error = "absolute folder " + path;
        return std::nullopt;
    }
    for (const std::string& part : Split(path, '/'))
        if (part == ".." || std::any_of(part.begin(), part.end(),
                                        [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
            error = "folder outside the installation " + path;
            return std::nullopt;
        }
    const std::filesystem::path folder = path.empty() ? exeDir : platform::fs::resolve(exeDir, path);
    // A link inside the installation may still lead out of it.
    std::error_code ec;
    const auto root = std::filesystem::weakly_canonical(exeDir, ec);
    const auto real = std::filesystem::weakly_canonical(folder, ec);
    if (ec) {
        error = "folder " + path + ": " + ec.message();
        return std::nullopt;
    }
    // Relative to the canonical root, a folder inside gives something like "data" and exeDir
    // itself gives ".". An empty result, or one starting with "..", means the real folder lies
    // outside the installation.
    const auto rel = real.lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..") {
        error = "folder outside the installation " + path;
        return std::nullopt;
    }
    return folder;
}

// A file counts as a program when its name matches one of the given programs, or when its first
// bytes mark an ELF binary or a "#!" script. A file shorter than four bytes is judged only on the
// bytes that were read.
bool IsProgramFile(const std::filesystem::path& file, std::string_view name, const std::vector<std::string>& programs)
{
    if (std::any_of(programs.begin(), programs.end(), [&](const std::string& program) {
            return !TrimText(program).empty() && platform::fs::sameProgram(name, TrimText(program));
        }))
        return true;
    char head[4] = {};
    std::ifstream in(file, std::ios::binary);
    in.read(head, sizeof head);
    const std::string_view bytes(head, static_cast<std::size_t>(in.gcount()));
    return bytes == std::string_view("\x7F" "ELF", 4) || bytes.substr(0, 2) == "#!";
}

// ---------------------------------------------------------------- the link

namespace {

class TComMgrLink : public TVersionLink {
public:
    // The link owns a communication client of its own and configures it here. Replies are passed
    // on through OnRecvRpData without the unnamed fifth argument.
    TComMgrLink() : ComMgr(nullptr)
    {
        ComMgr.ComName = "KIVCOM";
        ComMgr.SetPath(".\\");
        ComMgr.MaxDelayTime = 20;
        ComMgr.OnRecvRpData = [this](int server, int serial, int length, int clientUse1, int,
                                     const std::string& trId) {
            if (OnRecvRpData)
                OnRecvRpData(server, serial, length, clientUse1, trId);
        };
    }
    // The client is initialized and started only when it is not already active, so a second check
    // reuses it.
    bool Start() override
    {
        if (ComMgr.Active())
            return true;
        ComMgr.Initialize();
        return ComMgr.Start();
    }
    bool SendRq(int server, int clientUse1, const std::string& trId, const std::string& subject,
                const std::string& data) override
    {
        return ComMgr.SendRq(server, static_cast<int>(data.size()), clientUse1, 0, trId, subject,
                             reinterpret_cast<const std::uint8_t*>(data.data()));
    }
    // The client's message text is dropped; only the data, subject and result reach the form.
    bool GetRP(int serial, std::vector<std::uint8_t>& data, std::string& subject, int& result) override
    {
        std::string message;
        return ComMgr.GetRP(serial, data, subject, result, message);
    }
    void Logout(int server) override { ComMgr.Logout(server); }

private:
    TKivZUComMgr ComMgr;
};

} // namespace

std::unique_ptr<TVersionLink> MakeComMgrLink() { return std::make_unique<TComMgrLink>(); }

// ---------------------------------------------------------------- the form

TfrmVersion::TfrmVersion(const std::filesystem::path& exeDir, std::string loginProgram, std::string mainProgram,
                         std::unique_ptr<TVersionLink> link, QWidget* parent)
    : QDialog(parent), FExeDir(exeDir), FLoginProgram(std::move(loginProgram)), FMainProgram(std::move(mainProgram)),
      ComMgr(std::move(link))
{
    // CommitParts uses these names to decide which new files get execute bits.
    Programs = {FLoginProgram, FMainProgram};
    setWindowTitle(QStringLiteral("버전"));
    auto* grid = new QGridLayout(this);
    lb_FileName = new QLabel(QStringLiteral("-"), this);
    lb_TotFile = new QLabel(QStringLiteral("0"), this);
    lb_RecvFile = new QLabel(QStringLiteral("0"), this);
    lb_Status = new QLabel(this);
    lb_Status->setStyleSheet(QStringLiteral("color: red"));
    pb_Tot = new QProgressBar(this);
    pb_now = new QProgressBar(this);
    btn_Ok = new QPushButton(QStringLiteral("확인"), this);
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("전체진행"), this), row, 0);
    grid->addWidget(pb_Tot, row++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("현재진행"), this), row, 0);
    grid->addWidget(pb_now, row++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("현재 파일명"), this), row, 0);
    grid->addWidget(lb_FileName, row++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("총 파일수"), this), row, 0);
    grid->addWidget(lb_TotFile, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("받은 파일수"), this), row, 2);
    grid->addWidget(lb_RecvFile, row++, 3);
    grid->addWidget(lb_Status, row++, 0, 1, 4);
    grid->addWidget(btn_Ok, row, 3);
    // Closing by hand ends the check. Later replies are ignored and uncommitted parts are deleted.
    // The error says the check was abandoned unless one is already set, such as the empty-list
    // text.
    connect(btn_Ok, &QPushButton::clicked, this, [this] {
        FEnded = true;
        FReplyTimer.stop();
        DropPart();
        if (!FResult && FError.empty())
            FError = Abandoned;
        reject();
    });
    Log = [](std::string_view text) { LogToLibrary(text); };
    // Only the first showEvent starts this timer, and Begin runs 500 ms after it.
    tm_Start.setInterval(500);
    tm_Start.setSingleShot(true);
    connect(&tm_Start, &QTimer::timeout, this, [this] { Begin(); });
    FReplyTimer.setSingleShot(true);
    connect(&FReplyTimer, &QTimer::timeout, this, [this] {
        // A raw request whose reply never comes raises no event of the
        // communication client: the form says so instead of waiting.
        Fail("서버의 응답이 없어 버전 확인을 마치지 못했습니다.");
    });
    ComMgr->OnRecvRpData = [this](int server, int serial, int length, int clientUse1, const std::string& trId) {
        RecvRpData(server, serial, length, clientUse1, trId);
    };
}

// Part files that were never committed are deleted when the form goes.
TfrmVersion::~TfrmVersion()
{
    FEnded = true;
    DropPart();
}

void TfrmVersion::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FStarted keeps any later show from arming the start timer again.
    if (!FStarted) {
        FStarted = true;
        tm_Start.start();
    }
}

void TfrmVersion::Begin()
{
    // A new check starts from empty lists (the form may be shown again
    // after a failed login).
    md_New.clear();
    md_Update.clear();
    FKspList.clear();
    FKsqList.clear();
    FFutList.clear();
    FResult = false;
    fReset = false;
    FError.clear();
    FEnded = false;
    DropPart();
    const std::filesystem::path inf = platform::fs::resolve(FExeDir, "VERSION.INF");
    md_Old = LoadVersionFile(inf);
    std::error_code ec;
    std::filesystem::create_directories(platform::fs::resolve(FExeDir, "Temp"), ec);
    // Queued, so VersionStart runs from the event loop after Begin has returned, not inside it.
    QMetaObject::invokeMethod(this, [this] { VersionStart(); }, Qt::QueuedConnection);
}

void TfrmVersion::VersionStart()
{
    if (FEnded)
        return;
    // clientUse1 1 marks the list request, and RecvRpData routes the reply carrying 1 to RecvList.
    if (!ComMgr->Start() || !Send(VersionServer, 1, "TRN99801", " ", BuildListRequest(FGroupID, FUserID)))
        Fail("버전 서버에 요청을 보낼 수 없습니다.");
}

// Every request restarts the reply timer and Take stops it, so the timer always covers the latest
// request.
bool TfrmVersion::Send(int server, int clientUse1, const std::string& trId, const std::string& subject,
                       const std::string& data)
{
    if (!ComMgr->SendRq(server, clientUse1, trId, subject, data))
        return false;
    FReplyTimer.start(ReplyTimeout);
    return true;
}

// True only when the reply was read and its result code is 0. The code starts at -1, so a code
// that is never set counts as a failure.
bool TfrmVersion::Take(int serial, std::vector<std::uint8_t>& data, std::string& subject)
{
    FReplyTimer.stop();
    int result = -1;
    data.clear();
    if (!ComMgr->GetRP(serial, data, subject, result))
        return false;
    return result == 0;
}

// The list and chunk requests share TRN99801 and are told apart by clientUse1. A reply with any
// other id is ignored.
void TfrmVersion::RecvRpData(int, int serial, int, int clientUse1, const std::string& trId)
{
    if (FEnded)
        return;
    if (trId == "TRN99801" && clientUse1 == 1)
        RecvList(serial);
    else if (trId == "TRN99801" && clientUse1 == 2)
        RecvChunk(serial);
    else if (trId == "TRN01001")
        RecvStockMaster(serial);
    else if (trId == "TRN01004")
        RecvFuturesMaster(serial);
}

// Acts only once: a failure after the first, or after Complete, changes nothing. The reason stays
// on the status line, and reject tells the caller the check failed.
void TfrmVersion::Fail(const std::string& reason)
{
    if (FEnded)
        return;
    FEnded = true;
    FReplyTimer.stop();
    DropPart();
    FResult = false;
    FError = reason;
    lb_Status->setText(QString::fromStdString(reason));
    SendToLogViewer("VERSION FAIL >> " + reason);
    reject();
}

// Closes and deletes the open part file, deletes every staged part not yet committed, and clears
// the receive state. Files that CommitParts already moved stay where they are.
void TfrmVersion::DropPart()
{
    fRecvFile.close();
    std::error_code ec;
    if (!fRecvPart.empty()) {
        std::filesystem::remove(fRecvPart, ec);
        fRecvPart.clear();
    }
    for (const auto& staged : FStaged)
        std::filesystem::remove(staged.first, ec);
    FStaged.clear();
    fRecvState = 0;
}

// Moves the staged parts onto their targets in list order. Each entry leaves FStaged only after
// its replace succeeded, so after a failure DropPart deletes just the parts still waiting.
bool TfrmVersion::CommitParts()
{
    namespace fs = std::filesystem;
    while (!FStaged.empty()) {
        const auto [part, target] = FStaged.front();
        std::error_code ec;
        // The new file keeps the mode of the one it replaces; a new program
        // or library of the installation can be run.
        const fs::file_status old = fs::status(target, ec);
        if (fs::is_regular_file(old)) {
            fs::permissions(part, old.permissions(), ec);
        } else if (IsProgramFile(part, target.filename().string(), Programs)) {
            const fs::perms mode = fs::status(part, ec).permissions();
            fs::perms exec = fs::perms::owner_exec;
            if ((mode & fs::perms::group_read) != fs::perms::none)
                exec |= fs::perms::group_exec;
            if ((mode & fs::perms::others_read) != fs::perms::none)
                exec |= fs::perms::others_exec;
            fs::permissions(part, exec, fs::perm_options::add, ec);
        }
        if (const std::error_code error = platform::file::replace(part, target)) {
            Fail("파일을 바꿀 수 없습니다: " + target.string() + " (" + platform::file::causeText(error) + ")");
            return false;
        }
        FStaged.erase(FStaged.begin());
    }
    return true;
}

// The clamp keeps the bar between 0 and 100 even when a count overshoots.
void TfrmVersion::SetNow(long long percent) { pb_now->setValue(static_cast<int>(std::clamp<long long>(percent, 0, 100))); }

void TfrmVersion::RecvList(int serial)
{
    std::vector<std::uint8_t> data;
    std::string subject;
    if (!Take(serial, data, subject)) {
        Fail("파일 목록을 받지 못했습니다.");
        return;
    }
    // A reply shorter than its 6-byte head carries no list.
    if (data.size() < 6) {
        Fail("파일 목록을 받지 못했습니다.");
        return;
    }
    // The list text is read after the 6-byte head, up to 70001 bytes of it; ParseFileList stops
    // earlier at a zero byte.
    const std::size_t length = std::min<std::size_t>(70001, data.size() - 6);
    md_New = ParseFileList(std::string_view(reinterpret_cast<const char*>(data.data()) + 6, length));
    if (md_New.empty()) {
        // The form waits for the user; closing it says why nothing came.
        FError = NothingListed;
        lb_Status->setText(QString::fromUtf8(NothingListed));
        return;
    }
    Compare();
}

void TfrmVersion::Compare()
{
    // Every name and folder the server gave is checked before anything is
    // written: one that leads outside the installation ends the check.
    for (const TVersionRecord& r : md_New) {
        std::string error;
        if (!PlainFileName(r.file_name)) {
            Fail("잘못된 파일 이름을 받아 버전 확인을 멈췄습니다: " + r.file_name);
            return;
        }
        if (!InstallFolder(FExeDir, r.file_path, error)) {
            Fail("잘못된 파일 위치를 받아 버전 확인을 멈췄습니다: " + r.file_path);
            return;
        }
    }
    // A program counts as listed when some record of the new list matches its name. A blank
    // program name never matches.
    const auto listed = [&](const std::string& program) {
        return std::any_of(md_New.begin(), md_New.end(), [&](const TVersionRecord& r) {
            return !TrimText(program).empty() && platform::fs::sameProgram(r.file_name, program);
        });
    };
    const bool hasLogin = listed(FLoginProgram);
    const bool hasMain = listed(FMainProgram);
    // With no old list, for example after the settings form deleted VERSION.INF, every listed file
    // is fetched.
    if (!md_Old.empty()) {
        for (const TVersionRecord& r : md_New) {
            std::string error;
            // Every folder passed the check in the first loop, so the optional always holds a
            // value here.
            const std::filesystem::path folder = *InstallFolder(FExeDir, r.file_path, error);
            std::error_code ec;
            std::filesystem::create_directories(folder, ec);
            const bool present = std::filesystem::is_regular_file(platform::fs::resolve(folder, r.file_name), ec);
            const bool sameDate = std::any_of(md_Old.begin(), md_Old.end(), [&](const TVersionRecord& old) {
                return old.file_name == r.file_name && old.file_date == r.file_date;
            });
            // The configuration file is fetched again, even when unchanged, whenever the list
            // lacks either program.
            const bool forced = r.file_name == "QZSERVER.INF" && (!hasLogin || !hasMain);
            // A file is left alone only when it exists and VERSION.INF lists the same name with
            // the same date. The same name with a new date is downloaded.
            if (!(present && sameDate) || forced)
                md_Update.push_back(r);
        }
    } else {
        md_Update = md_New;
    }
    if (md_Update.empty()) {
        Finish();
        return;
    }
    FCurrent = 0;
    FRecvCnt = 0;
    pb_Tot->setValue(0);
    // A subject of " " starts a new file; a non-blank subject continues the current one.
    Download(" ");
}

void TfrmVersion::Download(const std::string& key)
{
    const TVersionRecord& r = md_Update[FCurrent];
    if (!Send(VersionServer, 2, "TRN99801", key, BuildChunkRequest(FGroupID, FUserID, r.file_id, r.file_name))) {
        Fail("파일을 요청할 수 없습니다: " + r.file_name);
        return;
    }
    SendToLogViewer(">>>" + r.file_name + "/");
    // A continuation only asks for the next chunk. The open part file and the counters set for
    // that file's first chunk stay in use.
    if (key != " ") {
        fRecvState = 1;
        return;
    }
    lb_TotFile->setText(QString::number(md_Update.size()));
    lb_FileName->setText(QString::fromStdString(r.file_name));
    std::string error;
    std::filesystem::path folder;
    if (IsRestart(r)) {
        folder = platform::fs::resolve(FExeDir, "Temp");
        fReset = true;
    } else {
        // Every update record came from the list checked in Compare, so the folder is valid.
        folder = *InstallFolder(FExeDir, r.file_path, error);
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    fRecvTarget = platform::fs::resolve(folder, r.file_name);
    fRecvPart = fRecvTarget.string() + ".part";
    // A name listed twice: the later record's bytes are the ones kept.
    std::erase_if(FStaged, [&](const auto& staged) { return staged.second == fRecvTarget; });
    if (const std::error_code error = fRecvFile.create(fRecvPart)) {
        Fail(WriteFailure(fRecvTarget, error));
        return;
    }
    fRecvState = 1;
    // A size of 0 means the size was not announced, and RecvChunk then limits it by
    // UnannouncedSizeLimit.
    fRecvTotSize = r.file_size;
    fRecvSize = 0;
    SetNow(0);
}

void TfrmVersion::RecvChunk(int serial)
{
    std::vector<std::uint8_t> data;
    std::string subject;
    const std::string name = md_Update.empty() ? std::string() : md_Update[FCurrent].file_name;
    if (!Take(serial, data, subject)) {
        Fail("파일을 받는 중에 오류가 났습니다: " + name);
        return;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    // The first five bytes give the payload length, and the payload starts at byte 6. A 200-byte
    // reply announcing 150 writes bytes 6 to 155 and ignores the rest.
    const auto n = platform::text::parseInteger(bytes.substr(0, std::min<std::size_t>(5, bytes.size())));
    // The length the reply announces must be what it carries.
    const bool more = !TrimText(subject).empty();
    // A further chunk that brings nothing makes no progress: such a
    // transfer would never end.
    if (bytes.size() < 6 || !n || *n < 0 || static_cast<std::size_t>(*n) > bytes.size() - 6 || (more && *n == 0)) {
        Fail("잘못된 파일 조각을 받았습니다: " + name);
        return;
    }
    // Never more bytes than the file has (or, for a file of unannounced
    // size, than any file of the installation may have).
    const long long limit = fRecvTotSize > 0 ? fRecvTotSize : UnannouncedSizeLimit;
    if (fRecvSize + *n > limit) {
        Fail("받은 파일의 크기가 맞지 않습니다: " + name);
        return;
    }
    // A zero fRecvState means no part file is open, so nothing is written.
    if (fRecvState && *n > 0) {
        if (const std::error_code error = fRecvFile.append(bytes.substr(6, static_cast<std::size_t>(*n)))) {
            Fail(WriteFailure(fRecvTarget, error));
            return;
        }
        fRecvSize += *n;
    }
    // For example, 30,000 of 120,000 bytes shows 25, and an unannounced size shows 0 throughout.
    SetNow(fRecvTotSize > 0 ? std::llround(static_cast<double>(fRecvSize) * 100.0 / static_cast<double>(fRecvTotSize))
                            : 0);
    if (more) {
        Download(subject);
        return;
    }
    // The file is whole only with every announced byte; it waits as its
    // part file until every changed file is whole.
    if (const std::error_code error = fRecvFile.finish()) {
        Fail(WriteFailure(fRecvTarget, error));
        return;
    }
    if (fRecvTotSize > 0 && fRecvSize != fRecvTotSize) {
        Fail("받은 파일의 크기가 맞지 않습니다: " + name);
        return;
    }
    // Once staged, the finished part is deleted by DropPart only through FStaged. Clearing
    // fRecvPart keeps it from being treated as an open download.
    FStaged.emplace_back(fRecvPart, fRecvTarget);
    fRecvPart.clear();
    fRecvState = 0;
    // md_Old takes the new record only in memory. Finish writes it to VERSION.INF after every part
    // is committed, so a failed check leaves the old list on disk.
    const TVersionRecord& done = md_Update[FCurrent];
    const auto old = std::find_if(md_Old.begin(), md_Old.end(),
                                  [&](const TVersionRecord& r) { return r.file_name == done.file_name; });
    if (old != md_Old.end())
        *old = done;
    else
        md_Old.push_back(done);
    ++FCurrent;
    // For example, finishing the second of four files sets 50.
    pb_Tot->setValue(static_cast<int>(FCurrent * 100 / md_Update.size()));
    if (FCurrent >= md_Update.size()) {
        Finish();
        return;
    }
    ++FRecvCnt;
    lb_RecvFile->setText(QString::number(FRecvCnt));
    Download(" ");
}

void TfrmVersion::Finish()
{
    if (!CommitParts())
        return;
    // When nothing was updated, VERSION.INF stays as it was.
    if (!md_Update.empty()) {
        const std::filesystem::path file = platform::fs::resolve(FExeDir, "VERSION.INF");
        if (const platform::file::Saved saved = SaveVersionFile(file, md_Old); !saved) {
            Fail(WriteFailure(file, saved.error));
            return;
        }
    }
    // After a restart-type file the master lists are skipped and the check completes at once.
    if (fReset)
        Complete();
    else
        StockMaster(" ");
}

void TfrmVersion::MasterRequest(const std::string& trId, int kind, const QString& caption, const std::string& key)
{
    // A blank key starts the sequence and clears only the lists of that kind. A continuation key
    // keeps appending to them.
    if (TrimText(key).empty()) {
        // A new sequence; the old files stay until the new lists are complete.
        if (kind == 1) {
            FKspList.clear();
            FKsqList.clear();
        } else {
            FFutList.clear();
        }
        FRecvCnt = 0;
        SetNow(0);
    }
    lb_FileName->setText(caption);
    // The body is four bytes: the first holds the kind (1 for stock, 4 for futures) and the rest
    // are zero.
    std::string data(4, '\0');
    data[0] = static_cast<char>(kind);
    if (!Send(MarketServer, 1, trId, key, data))
        Fail(caption.toStdString() + "를 요청할 수 없습니다.");
}

void TfrmVersion::StockMaster(const std::string& key)
{
    MasterRequest("TRN01001", 1, QStringLiteral("주식마스터"), key);
}

void TfrmVersion::RecvStockMaster(int serial)
{
    // Progress goes up 15 per reply, so after seven replies the bar shows 100 and stays there
    // through SetNow's clamp.
    ++FRecvCnt;
    SetNow(FRecvCnt * 15LL);
    std::vector<std::uint8_t> data;
    std::string subject;
    std::vector<kivmaster::TMasterRecord> records;
    if (!Take(serial, data, subject) || !kivmaster::ParseStockReply(data, records)) {
        // The main program starts with the master files it has.
        SendToLogViewer("STOCK MASTER FAILED: the old master files stay");
        Complete();
        return;
    }
    for (const auto& r : records)
        (r.Market == 1 ? FKspList : FKsqList).push_back(kivmaster::StockLine(r));
    if (!TrimText(subject).empty()) {
        StockMaster(subject);
        return;
    }
    const std::filesystem::path folder = kivmaster::MasterFolder(FExeDir);
    std::string error;
    // A write failure is only logged and the futures request still follows. If the first file
    // fails, the second is not written.
    if (!kivmaster::WriteMasterFile(folder / kivmaster::KospiFile, FKspList, error) ||
        !kivmaster::WriteMasterFile(folder / kivmaster::KosdaqFile, FKsqList, error))
        SendToLogViewer("STOCK MASTER >> " + error);
    FuturesMaster(" ");
}

void TfrmVersion::FuturesMaster(const std::string& key)
{
    MasterRequest("TRN01004", 4, QStringLiteral("선물마스터"), key);
}

void TfrmVersion::RecvFuturesMaster(int serial)
{
    std::vector<std::uint8_t> data;
    std::string subject;
    std::vector<kivmaster::TMasterRecord> records;
    // Unlike the stock list, a failed futures reply fails the whole check.
    if (!Take(serial, data, subject) || !kivmaster::ParseFuturesReply(data, records)) {
        Fail("선물마스터를 받지 못했습니다.");
        return;
    }
    kivmaster::AppendFuturesLines(records, FFutList);
    if (!TrimText(subject).empty()) {
        FuturesMaster(subject);
        return;
    }
    std::string error;
    if (!kivmaster::WriteMasterFile(kivmaster::MasterFolder(FExeDir) / kivmaster::FuturesFile, FFutList, error))
        SendToLogViewer("FUTURES MASTER >> " + error);
    Complete();
}

// Stops the reply timer and marks success. It logs out of the version server before accepting.
void TfrmVersion::Complete()
{
    FReplyTimer.stop();
    if (Log)
        Log("Version Complete !!");
    FResult = true;
    FEnded = true;
    ComMgr->Logout(VersionServer);
    accept();
}
