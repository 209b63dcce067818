/*
 * Talks to a separate communication process through window messages. It finds or launches that
 * process, sends control codes plus login, request and subscription blocks as copy data, and
 * receives replies, pushes and status through the window that Handle creates, dispatched by
 * WndProc. Two TPacketItems lists track pending requests (FRqList) and live subscriptions
 * (FSbList); each entry is matched by the serial or key the process returns from a send. Each
 * entry also gets a stable id from Add, used to find it again after any send or event, since
 * messages served meanwhile may change the list. Replies with no matching entry wait in FBuffer,
 * and a one-second timer replays them, drops stale ones and times out unanswered requests.
 */
#include "UKivZUComMgr.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

#include "ComMessages.h"
#include "platform/fs.h"
#include "platform/proc.h"
#include "platform/text.h"

namespace text = platform::text;
using namespace comproc;

namespace {

// HandleReply presets this message and state -1 before parsing, so any path that does not
// overwrite them reports a receive error.
constexpr const char* kReceiveError = "데이터 수신시 에러 입니다.";
constexpr const char* kTooLarge = "데이터 크기가 너무 커서 에러가 발생했습니다.";
constexpr const char* kTimedOut = "제한시간 내에 응답을 받지 못했습니다.";
// Reply blocks of this size or more are refused.
constexpr std::size_t kReplyLimit = 65541;
// Upper bound for waiting on a freshly started process's window in Initialize.
constexpr int kStartWaitMs = 5000;

// Every diagnostic line from this file goes to the log viewer.
void trace(const std::string& line) { SendToLogViewer(line); }

// The bytes of a field up to its first zero byte.
std::string_view zeroText(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t size)
{
    // Out-of-range offsets give an empty view, and the length is clamped to the block end: at 10
    // with size 20 on a 15-byte block, only 5 bytes are scanned for a zero.
    if (at >= bytes.size())
        return {};
    size = std::min(size, bytes.size() - at);
    const auto* begin = reinterpret_cast<const char*>(bytes.data() + at);
    const void* zero = std::memchr(begin, 0, size);
    return std::string_view(begin, zero ? static_cast<const char*>(zero) - begin : size);
}

// A writable char view for the fixed-width text fillers. Callers pass offsets that lie inside a
// block sized from the header constants.
std::span<char> field(std::vector<std::uint8_t>& block, std::size_t at, std::size_t size)
{
    return std::span<char>(reinterpret_cast<char*>(block.data() + at), size);
}

void putInt32(std::vector<std::uint8_t>& block, std::size_t at, std::int32_t value)
{
    // Writes little-endian whatever the host order is: 0x01020304 becomes bytes 04 03 02 01.
    const auto v = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i)
        block[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::int32_t getInt32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    std::uint32_t v = 0;
    // Reads from the last byte down, undoing putInt32: bytes 04 03 02 01 give 0x01020304.
    for (std::size_t i = 4; i-- > 0;)
        v = (v << 8) | bytes[at + i];
    return static_cast<std::int32_t>(v);
}

} // namespace

// ---------------------------------------------------------------------------
// TPacketItems

TPacketItem& TPacketItems::Add()
{
    FItems.push_back(std::make_unique<TPacketItem>());
    // Ids only grow within a list and are never reused, so an id taken before a send finds nothing
    // once its entry is gone.
    FItems.back()->FId = FNextId++;
    return *FItems.back();
}

TPacketItem* TPacketItems::Find(int iSerial)
{
    // Returns the first match. Unanswered entries share serial 0, so callers only look up positive
    // serials.
    for (auto& item : FItems)
        if (item->Serial == iSerial)
            return item.get();
    return nullptr;
}

TPacketItem* TPacketItems::FindEx(int iServer, const std::string& sTRID, const std::string& sSubject)
{
    // Searches from the newest entry backwards, so the latest of several matching subscriptions
    // wins. Entries without a TR item never match.
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) {
        const TTRItem* item = (*it)->TRItem;
        if (item && item->Server == iServer && item->TRID == sTRID && item->Subject() == sSubject)
            return it->get();
    }
    return nullptr;
}

// Destroys the entry, so any pointer to it is dead afterwards. A pointer not in the list is
// ignored.
void TPacketItems::Remove(const TPacketItem* item)
{
    const auto it = std::find_if(FItems.begin(), FItems.end(), [item](const auto& p) { return p.get() == item; });
    if (it != FItems.end())
        FItems.erase(it);
}

TPacketItem* TPacketItems::FindId(std::uint64_t id)
{
    for (auto& item : FItems)
        if (item->FId == id)
            return item.get();
    return nullptr;
}

// ---------------------------------------------------------------------------
// TKivZUComMgr

TKivZUComMgr::TKivZUComMgr(QObject* AOwner) : TKivComponent(AOwner)
{
    // The component activates itself by default. The process folder defaults to the program's own
    // folder. The timer ticks once a second into RqTimer.
    AutoActive = true;
    SetPath(".\\");
    FTimer.setInterval(1000);
    QObject::connect(&FTimer, &QTimer::timeout, this, [this] { RqTimer(); });
}

TKivZUComMgr::~TKivZUComMgr()
{
    // Replies and pushes the process sends while it is told to close would
    // reach items and handlers whose owners may be going away with this
    // component: from here on they are dropped.
    FClosing = true;
    // Close sends its control code while the window still exists. The lists are emptied before the
    // window is destroyed.
    Close();
    FTimer.stop();
    FRqList.Clear();
    FSbList.Clear();
    FBuffer.Clear();
    FWindow.destroy();
}

platform::Handle TKivZUComMgr::Handle()
{
    // The window is created on first use. Every send passes it as the reply target, so replies and
    // pushes arrive in WndProc.
    if (!FWindow.valid())
        FWindow = platform::Window::create({"TKivZUComMgr", "", true},
                                           [this](const platform::Message& m) { return WndProc(m); });
    return FWindow.handle();
}

void TKivZUComMgr::Activate()
{
    // Start sends nothing if Initialize found no process window.
    Initialize();
    Start();
}

void TKivZUComMgr::Initialize()
{
    // A running process is found by its window title. It is launched only when none is found.
    FComWnd = platform::findWindow(std::nullopt, ComName);
    if (FComWnd != 0)
        return;
    // "<Path>\<ComName>.exe": relative to the program's folder, without ".exe".
    const std::filesystem::path folder = platform::fs::resolve(platform::fs::exeDir(), Path());
    const platform::proc::Started started = StartInstalledProgram(folder, ComName);
    // If the launch fails or the wait returns 0, FComWnd stays 0 and every send below is skipped.
    if (started.error)
        return;
    // Ready once its window carries the title; at most 5000 ms.
    if (platform::proc::waitForWindow(started.key, std::nullopt, ComName, std::chrono::milliseconds(kStartWaitMs)) != 0)
        FComWnd = platform::findWindow(std::nullopt, ComName);
}

bool TKivZUComMgr::ServerStart()
{
    if (FComWnd != 0) {
        // The control codes are 1 for ServerStart, 2 for ServerClose, 3 for Start and 4 for Close;
        // WMComRejoin resends 3 or 1. Without a window, the flag is unchanged and its old value is
        // returned.
        SendControl(1);
        FServerActive = true;
    }
    return FServerActive;
}

bool TKivZUComMgr::Start()
{
    if (FComWnd != 0) {
        SendControl(3);
        FActive = true;
    }
    return FActive;
}

bool TKivZUComMgr::ServerClose()
{
    if (FComWnd != 0) {
        SendControl(2);
        FServerActive = false;
        // In a launcher build, the window is forgotten so the next Initialize looks it up or
        // starts the process again.
        if (LauncherBuild)
            FComWnd = 0;
    }
    return !FServerActive;
}

bool TKivZUComMgr::Close()
{
    if (FComWnd != 0) {
        SendControl(4);
        FActive = false;
    }
    return !FActive;
}

std::intptr_t TKivZUComMgr::SendBlock(std::uintptr_t code, std::span<const std::uint8_t> block)
{
    if (FComWnd == 0)
        return 0;
    // A process that does not answer in time fails the send (0), as one that
    // is not there; a late answer is dropped.
    return platform::sendCopyData(FComWnd, Handle(), code, std::as_bytes(block), {SendTimeout}).result;
}

void TKivZUComMgr::SendControl(std::intptr_t control)
{
    // The result is not checked, so callers update their flags even if the process ignored the
    // code.
    platform::sendMessageEx(FComWnd, WM_COMM_CONTROL, Handle(), control, {SendTimeout});
}

int TKivZUComMgr::Login(const std::string& sGroupID, const std::string& sUserID, const std::string& sPassWd,
                        const std::string& sPublicKey)
{
    // The block starts as all spaces, and each value is written into its fixed slot.
    std::vector<std::uint8_t> block(LoginBlockSize, ' ');
    text::fillFixed(field(block, login::GroupId, login::GroupIdSize), sGroupID);
    text::fillFixed(field(block, login::UserId, login::UserIdSize), sUserID);
    text::fillFixed(field(block, login::PassWd, login::PassWdSize), sPassWd);
    text::fillFixed(field(block, login::PublicKey, login::PublicKeySize), sPublicKey);
    return static_cast<int>(SendBlock(CD_LOGIN, block));
}

int TKivZUComMgr::Logout(int iServer)
{
    // The server number goes as a binary little-endian int32 at offset 0. The method returns 1
    // whatever the send returns.
    std::vector<std::uint8_t> block(LogoutBlockSize, 0);
    putInt32(block, 0, iServer);
    SendBlock(CD_LOGOUT, block);
    return 1;
}

std::vector<std::uint8_t> TKivZUComMgr::BuildBlock(char svcType, int server, const std::string& trid,
                                                   const std::string& subject, const TTRItem* item,
                                                   std::span<const std::uint8_t> data)
{
    // The header of hdr::RequestSize bytes is space-filled and followed directly by the payload.
    // The length field records only the payload size.
    std::vector<std::uint8_t> block(hdr::RequestSize + data.size(), ' ');
    text::fillFixedNumber(field(block, hdr::DataLength, hdr::DataLengthSize), static_cast<long long>(data.size()));
    text::fillFixedNumber(field(block, hdr::ServerNo, hdr::ServerNoSize), server);
    text::fillFixed(field(block, hdr::TrId, hdr::TrIdSize), trid);
    text::fillFixed(field(block, hdr::Subject, hdr::SubjectSize), subject);
    block[hdr::SvcType] = static_cast<std::uint8_t>(svcType);
    if (svcType == SVC_REQUEST)
        block[hdr::SubjectFlag] = TrimText(subject).empty() ? 'N' : 'Y';
    if (item && (svcType == SVC_SUBSCRIBE || svcType == SVC_UNSUBSCRIBE))
        putInt32(block, hdr::ClientUse, item->ClientUse);
    if (!data.empty())
        std::memcpy(block.data() + hdr::RequestSize, data.data(), data.size());
    return block;
}

std::vector<std::uint8_t> TKivZUComMgr::SubscriptionBlock(char svcType, const TTRItem* item)
{
    return BuildBlock(svcType, item->Server, item->TRID, item->Subject(), item, item->SendBuffer());
}

TPacketItem& TKivZUComMgr::AddEntry(TPacketItems& List, TTRItem* TRItem)
{
    TPacketItem& entry = List.Add();
    entry.KivZUComMgr = this;
    entry.TRItem = TRItem;
    // Both ClientUse values start from the item's single ClientUse; only the raw SendRq sets them
    // separately.
    entry.ClientUse1 = entry.ClientUse2 = TRItem->ClientUse;
    entry.Server = TRItem->Server;
    entry.TRID = TRItem->TRID;
    entry.Subject = TRItem->Subject();
    return entry;
}

TPacketItem* TKivZUComMgr::SendEntry(TPacketItems& List, std::uint64_t Id, std::uintptr_t Code,
                                     std::span<const std::uint8_t> Block, bool& Sent)
{
    const auto serial = static_cast<int>(SendBlock(Code, Block));
    // A positive serial means the process accepted the block. A null return means either a failed
    // send or an entry that vanished during the send; Sent tells the two apart.
    Sent = serial > 0;
    // Messages served during the send may have changed the list.
    TPacketItem* entry = List.FindId(Id);
    if (!entry)
        return nullptr;
    if (!Sent) {
        // The entry goes; the caller frees a TR item that was not sent.
        List.Remove(entry);
        return nullptr;
    }
    entry->Serial = serial;
    return entry;
}

bool TKivZUComMgr::SendRq(TTRItem* TRItem)
{
    if (!TRItem)
        return false;
    TPacketItem& entry = AddEntry(FRqList, TRItem);
    // SvcType 1 marks entries that own a TR item: HandleReply removes them after the reply. Raw
    // entries stay until GetRP.
    entry.SvcType = 1;
    const std::uint64_t id = FRqList.IdOf(entry);

    const auto block = BuildBlock(SVC_REQUEST, TRItem->Server, TRItem->TRID, TRItem->Subject(), TRItem,
                                  TRItem->SendBuffer());
    bool sent = false;
    // The time-out timer runs only while a sent request entry still exists.
    if (SendEntry(FRqList, id, CD_REQUEST, block, sent))
        EnableTimer();
    return sent;
}

bool TKivZUComMgr::SendRq(int iServer, int iSendLength, int iClientUse1, int iClientUse2,
                          const std::string& sTRID, const std::string& sSubject, const std::uint8_t* lpData)
{
    TPacketItem& entry = FRqList.Add();
    entry.KivZUComMgr = this;
    entry.Server = iServer;
    entry.ClientUse1 = iClientUse1;
    entry.ClientUse2 = iClientUse2;
    entry.TRID = sTRID;
    entry.Subject = sSubject;
    const std::uint64_t id = FRqList.IdOf(entry);

    // A null pointer or negative length sends no payload: iSendLength -5 gives 0 bytes.
    const std::span<const std::uint8_t> data(lpData, lpData ? static_cast<std::size_t>(std::max(iSendLength, 0)) : 0);
    const auto block = BuildBlock(SVC_REQUEST, iServer, sTRID, sSubject, nullptr, data);
    bool sent = false;
    if (SendEntry(FRqList, id, CD_REQUEST, block, sent))
        EnableTimer();
    return sent;
}

bool TKivZUComMgr::GetRP(int iSerial, std::vector<std::uint8_t>& Data, std::string& sKeyData, int& iRecvState,
                         std::string& sRecvMsg)
{
    // Only raw requests keep reply data in the entry; item-based entries are removed by
    // HandleReply.
    TPacketItem* entry = FRqList.Find(iSerial);
    if (!entry)
        return false;
    sKeyData = entry->Subject;
    iRecvState = entry->RecvState;
    sRecvMsg = entry->RecvMsg;
    const bool hasData = !entry->Data.empty();
    if (hasData)
        Data = std::move(entry->Data);
    // The entry goes whether or not data arrived. Data is left untouched when the reply carried
    // none.
    FRqList.Remove(entry);
    return hasData;
}

bool TKivZUComMgr::SendSb(TTRItem* TRItem)
{
    if (!TRItem)
        return false;
    TPacketItem& entry = AddEntry(FSbList, TRItem);
    const std::uint64_t id = FSbList.IdOf(entry);

    bool sent = false;
    // Subscriptions get no timer, so they never time out and stay until unsubscribed, detached or
    // cleared.
    SendEntry(FSbList, id, CD_SUBSCRIBE, SubscriptionBlock(SVC_SUBSCRIBE, TRItem), sent);
    return sent;
}

bool TKivZUComMgr::SendSbc(TTRItem* TRItem)
{
    if (!TRItem)
        return false;
    TPacketItem* entry = FSbList.FindEx(TRItem->Server, TRItem->TRID, TRItem->Subject());
    if (!entry)
        return false;
    const std::uint64_t id = FSbList.IdOf(*entry);
    // The block is built from the entry's item, and the entry is removed whatever the send
    // returns, provided it still exists after the send.
    const auto answer = SendBlock(CD_UNSUBSCRIBE, SubscriptionBlock(SVC_UNSUBSCRIBE, entry->TRItem));
    if (TPacketItem* sent = FSbList.FindId(id))
        FSbList.Remove(sent);
    return answer > 0;
}

void TKivZUComMgr::DetachItems(const TTRItemOwner* owner)
{
    for (TPacketItems* list : {&FRqList, &FSbList})
        for (int i = list->Count() - 1; i >= 0; --i)
            if (list->Items(i).TRItem && list->Items(i).TRItem->Owner() == owner)
                list->Remove(&list->Items(i));
}

void TKivZUComMgr::EnableTimer()
{
    // A running timer is not restarted, so its tick cadence stays the same.
    if (!FTimer.isActive())
        FTimer.start(1000);
}

void TKivZUComMgr::ReleaseItem(TTRItem* item)
{
    // Items without an owner are left alone.
    if (item && item->Owner())
        item->Owner()->ReleaseItem(item);
}

std::string TKivZUComMgr::MessageText(std::span<const std::uint8_t> bytes) const
{
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // With RecvMsgUTF set, the bytes are taken as they are, untrimmed. Otherwise they are trimmed
    // and converted from CP949.
    if (RecvMsgUTF)
        return std::string(raw);
    return text::cp949ToUtf8(TrimText(raw));
}

std::intptr_t TKivZUComMgr::WndProc(const platform::Message& Message)
{
    // Once destruction has begun, every message is left unhandled.
    if (FClosing)
        return 0;
    switch (Message.msg) {
    case platform::WM_COPYDATA:
        return WMCopyData(Message);
    case WM_COMM_STATUS:
        return WMComStatus(Message);
    case WM_COMM_REJOIN:
        return WMComRejoin(Message);
    default:
        return 0; // module reply and push notices among them
    }
}

std::intptr_t TKivZUComMgr::WMCopyData(const platform::Message& Message)
{
    const platform::CopyData* data = Message.copyData();
    if (!data)
        return 0;
    const std::span<const std::uint8_t> block(reinterpret_cast<const std::uint8_t*>(data->bytes.data()),
                                              data->bytes.size());
    // wParam carries the serial for replies, the key for pushes and the server number for status
    // blocks.
    switch (data->dwData) {
    case CD_REPLY:
        RecvReply(static_cast<int>(Message.wParam), block);
        break;
    case CD_PUSH:
        RecvPush(static_cast<int>(Message.wParam), block);
        break;
    case CD_STATUS:
        RecvStatus(static_cast<int>(Message.wParam), block);
        break;
    default:
        break;
    }
    return 0;
}

std::intptr_t TKivZUComMgr::WMComStatus(const platform::Message& Message)
{
    // The process is answered before the handler runs, so it is not held while the handler runs.
    platform::replyMessage(0);
    const TKivRecvStatusEvent event = OnRecvStatus;
    if (event)
        event(static_cast<int>(Message.wParam), static_cast<int>(Message.lParam), std::string());
    return 0;
}

std::intptr_t TKivZUComMgr::WMComRejoin(const platform::Message&)
{
    // The process took this window out of its tables while it did not read
    // (a long block of the thread): it registers for status again and sends
    // every subscription it holds again, so its charts tick again.
    platform::replyMessage(0);
    trace("REJOIN >>" + std::to_string(FSbList.Count()));
    if (FComWnd == 0)
        return 0;
    if (FActive)
        SendControl(3);
    else if (FServerActive)
        SendControl(1);
    // The ids are copied first because each send may serve messages that add or remove
    // subscriptions.
    std::vector<std::uint64_t> ids;
    for (int i = 0; i < FSbList.Count(); ++i)
        ids.push_back(FSbList.IdOf(FSbList.Items(i)));
    for (const std::uint64_t id : ids) {
        const TPacketItem* entry = FSbList.FindId(id);
        if (!entry || !entry->TRItem)
            continue;
        const auto key = static_cast<int>(SendBlock(CD_SUBSCRIBE, SubscriptionBlock(SVC_SUBSCRIBE, entry->TRItem)));
        // The key is the old one while other windows kept the subscription,
        // a new one when it had ended with this window. Messages served
        // during the send may have removed the entry.
        if (TPacketItem* sent = FSbList.FindId(id); sent && key > 0)
            sent->Serial = key;
    }
    return 0;
}

void TKivZUComMgr::RecvReply(int iSerial, std::span<const std::uint8_t> block)
{
    // Blocks shorter than the reply header are dropped with only a trace.
    if (block.size() < hdr::ReplySize) {
        trace("SHORT REPLY >>" + std::to_string(iSerial) + "/" + std::to_string(block.size()));
        return;
    }
    // Entries whose request has not been answered yet carry serial 0.
    TPacketItem* entry = iSerial > 0 ? FRqList.Find(iSerial) : nullptr;
    if (!entry) {
        trace("<<<<NOT FOUND RQ>>>>" + std::to_string(iSerial) + "/" + std::to_string(FRqList.Count()));
        // A reply can arrive while the send that returns its serial is still running, before
        // SendEntry stores that serial. Such replies are kept here for RqTimer to match later.
        FBuffer.Insert(iSerial, static_cast<int>(block.size()), block.data());
        EnableTimer();
        return;
    }
    HandleReply(*entry, iSerial, block);
}

void TKivZUComMgr::HandleReply(TPacketItem& entry, int iSerial, std::span<const std::uint8_t> block)
{
    const std::size_t length = block.size();
    // A reply of 65540 bytes fits, while one of 65541 is refused with kTooLarge and no data.
    const bool fits = length < kReplyLimit;
    entry.Subject.clear();
    // Callers guarantee at least hdr::ReplySize bytes, so RecvLen is never negative.
    entry.RecvLen = static_cast<int>(length - hdr::ReplySize);
    entry.RecvState = -1;
    entry.RecvMsg = kReceiveError;

    const std::string subject = text::cp949ToUtf8(TrimText(zeroText(block, hdr::Subject, hdr::SubjectSize)));
    const std::string codeText(reinterpret_cast<const char*>(block.data() + hdr::ResultCode), hdr::ResultCodeSize);
    // The trimmed code text is parsed with -1 as the fallback: "0000" gives 0, and a non-numeric
    // code gives -1.
    const int resultCode = TextToInt(TrimText(codeText), -1);
    const std::string_view message = zeroText(block, hdr::ResultMessage, hdr::ResultMessageSize);
    const auto data = block.subspan(hdr::ReplySize);

    TTRItem* item = entry.TRItem;
    if (item) {
        // Replies mark the item with SvcType 4, and RqTimer uses the same value for time-outs;
        // pushes use 5.
        item->SvcType = 4;
        if (fits) {
            item->RecvState = resultCode;
            item->RecvBuffer().assign(data.begin(), data.end());
            platform::replyMessage(0);
            entry.Subject = subject;
            item->SetSubject(subject);
            item->RecvMsg = MessageText(std::span<const std::uint8_t>(
                reinterpret_cast<const std::uint8_t*>(message.data()), message.size()));
        } else {
            item->RecvBuffer().clear();
            platform::replyMessage(0);
            item->RecvState = -1;
            item->RecvMsg = kTooLarge;
        }
    } else if (fits) {
        entry.RecvState = resultCode;
        entry.Data.assign(data.begin(), data.end());
        platform::replyMessage(0);
        entry.Subject = subject;
        entry.RecvMsg = text::cp949ToUtf8(TrimText(message));
    } else {
        // Without an item, an oversized reply is recorded with state 9999 for GetRP to report.
        entry.RecvState = 9999;
        entry.RecvMsg = kTooLarge;
        platform::replyMessage(0);
    }

    // The events below may change the list: what they report is taken now.
    const std::uint64_t id = FRqList.IdOf(entry);
    const int server = entry.Server, recvLen = entry.RecvLen, use1 = entry.ClientUse1, use2 = entry.ClientUse2;
    // Only entries created by SendRq(TTRItem*) are removed here; raw entries wait for GetRP.
    const bool withItem = entry.SvcType == 1;
    const std::string trid = entry.TRID;

    if (item) {
        item->MakeRecvData();
        // The entry's item pointer is cleared before the item is released, so the entry never
        // refers to a released item.
        if (TPacketItem* e = FRqList.FindId(id))
            e->TRItem = nullptr;
        ReleaseItem(item);
    }
    if (withItem)
        if (TPacketItem* e = FRqList.FindId(id))
            FRqList.Remove(e);
    // The handler is copied before the call and receives the values saved above, not the possibly
    // removed entry.
    const TKivRecvRpDataEvent event = OnRecvRpData;
    if (event)
        event(server, iSerial, recvLen, use1, use2, trid);
}

void TKivZUComMgr::RecvPush(int iKey, std::span<const std::uint8_t> block)
{
    if (block.size() < hdr::RequestSize) {
        trace("SHORT PUSH >>" + std::to_string(iKey) + "/" + std::to_string(block.size()));
        return;
    }
    // Key 0 never matches, since unsent subscriptions carry no key.
    TPacketItem* entry = iKey > 0 ? FSbList.Find(iKey) : nullptr;
    if (!entry) {
        if (LauncherBuild)
            trace("RECV PB NOT FOUND >>" + std::to_string(iKey) + "/" + std::to_string(block.size()));
        return;
    }
    entry->Subject.clear();
    // The entry stays in the list; each push only refreshes its length and its item's buffer.
    entry->RecvLen = static_cast<int>(block.size() - hdr::RequestSize);
    const int server = entry->Server, use1 = entry->ClientUse1, use2 = entry->ClientUse2;
    const std::string trid = entry->TRID;
    if (TTRItem* item = entry->TRItem) {
        item->SvcType = 5;
        item->RecvBuffer().assign(block.begin() + hdr::RequestSize, block.end());
        platform::replyMessage(0);
        item->MakeRecvData();
    }
    const TKivRecvPbDataEvent event = OnRecvPbData;
    if (event)
        event(server, iKey, static_cast<int>(block.size()), use1, use2, trid);
}

void TKivZUComMgr::RecvStatus(int iServer, std::span<const std::uint8_t> block)
{
    if (block.size() < StatusBlockSize) {
        trace("SHORT STATUS >>" + std::to_string(iServer) + "/" + std::to_string(block.size()));
        return;
    }
    // The status is a binary little-endian int32. The text runs from its offset to the block end,
    // cut at the first zero byte.
    const int status = getInt32(block, status::Status);
    const std::string_view raw = zeroText(block, status::Text, block.size() - status::Text);
    const std::string message =
        MessageText(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()));
    platform::replyMessage(0);
    const TKivRecvStatusEvent event = OnRecvStatus;
    if (event)
        event(iServer, status, message);
}

void TKivZUComMgr::RqTimer()
{
    // The timer stops itself for the whole pass and is restarted at the end only if work remains.
    FTimer.stop();
    try {
        // Early replies, from the last to the first. Replies buffered while
        // this runs are appended and wait for the next tick.
        for (int i = FBuffer.Count() - 1; i >= 0; --i) {
            // Replies handled earlier in this pass may have shrunk the buffer through their
            // events.
            if (i >= FBuffer.Count())
                continue;
            TBufferItem& buffered = FBuffer.Items(i);
            TPacketItem* entry = buffered.Serial > 0 ? FRqList.Find(buffered.Serial) : nullptr;
            if (entry) {
                trace("Delay Buffer >>" + std::to_string(buffered.Serial));
                // The buffered reply is moved out and deleted before handling, so changes to
                // FBuffer during the events cannot affect it.
                const TBufferItem taken = std::move(buffered);
                FBuffer.Delete(i);
                HandleReply(*entry, taken.Serial, taken.Data);
            } else if (++buffered.Time >= MaxDelayTime) {
                trace("DEL Delay Buffer >>" + std::to_string(buffered.Serial));
                FBuffer.Delete(i);
            }
        }

        // Pending requests, in list order: at the age limit the requester is
        // told of the time-out and the entry goes.
        std::vector<std::uint64_t> ids;
        for (int i = 0; i < FRqList.Count(); ++i)
            ids.push_back(FRqList.IdOf(FRqList.Items(i)));
        for (const std::uint64_t id : ids) {
            TPacketItem* entry = FRqList.FindId(id);
            // Each tick adds one to an entry's age, so a request times out after about
            // MaxDelayTime seconds.
            if (!entry || ++entry->DelayCount < MaxDelayTime)
                continue;
            trace("[[RQ Delay Del]]" + entry->TRID);
            entry->RecvState = -1;
            entry->RecvMsg = kTimedOut;
            if (TTRItem* item = entry->TRItem) {
                // An item-based request is removed first, then its item receives the time-out
                // state through its own receive path and is released. No OnRecvRpData is fired for
                // it.
                FRqList.Remove(entry);
                item->SvcType = 4;
                item->RecvState = -1;
                item->RecvMsg = kTimedOut;
                item->MakeRecvData();
                ReleaseItem(item);
            } else {
                const int server = entry->Server, serial = entry->Serial, recvLen = entry->RecvLen;
                const int use1 = entry->ClientUse1, use2 = entry->ClientUse2;
                const std::string trid = entry->TRID;
                const TKivRecvRpDataEvent event = OnRecvRpData;
                // The event fires before removal, so a handler calling GetRP with this serial
                // still finds the entry, with state -1 and the time-out message.
                if (event)
                    event(server, serial, recvLen, use1, use2, trid); // GetRP gives the state
                if (TPacketItem* left = FRqList.FindId(id))
                    FRqList.Remove(left);
            }
        }

        if (FRqList.Count() > 0 || FBuffer.Count() > 0)
            EnableTimer();
    } catch (const std::exception& e) {
        trace(std::string("RqTimer: ") + e.what());
    } catch (...) {
        trace("RqTimer: unknown exception");
    }
}
