#pragma once
// The client of the communication process: finds or starts the process,
// registers for its status, sends requests, subscriptions, unsubscriptions,
// login and logout as WM_COPYDATA blocks, and receives replies, pushes and
// status notices on a hidden window of its own. Pending requests are matched
// to replies by serial, subscriptions to pushes by key; replies that come
// before their request's serial is known wait in a buffer, and a one-second
// timer retries them and ages out requests that get no reply. A window that
// the process dropped while it did not read its messages is told so when it
// reads again, and registers and subscribes again what it holds.

#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "UKivBufferMgr.h"
#include "UKivComponent.h"
#include "UKivTRItem.h"
#include "platform/window.h"

class TKivZUComMgr;

// One pending request or one subscription.
class TPacketItem {
public:
    int Server = 0;
    int Serial = 0; // the serial or key the process answered; 0 before
    int RecvLen = 0;
    int RecvState = 0;
    int ClientUse1 = 0;
    int ClientUse2 = 0;
    int SvcType = 0;    // 1 for a request sent with a TR item, 0 otherwise
    int DelayCount = 0; // age in timer ticks
    std::string Subject;
    std::string TRID;
    std::string RecvMsg;
    TKivZUComMgr* KivZUComMgr = nullptr;
    TTRItem* TRItem = nullptr;      // not owned
    std::vector<std::uint8_t> Data; // reply data of a request without TR item

private:
    friend class TPacketItems;
    std::uint64_t FId = 0; // identity that outlives the entry
};

class TPacketItems {
public:
    TPacketItem& Add();
    int Count() const { return static_cast<int>(FItems.size()); }
    TPacketItem& Items(int i) { return *FItems.at(static_cast<std::size_t>(i)); }
    // The first entry with that serial, or nullptr.
    TPacketItem* Find(int iSerial);
    // The last entry whose TR item has that server, TR id and subject (as
    // the item stores it, padded to 32 characters), or nullptr.
    TPacketItem* FindEx(int iServer, const std::string& sTRID, const std::string& sSubject);
    void Remove(const TPacketItem* item);
    void Clear() { FItems.clear(); }

    std::uint64_t IdOf(const TPacketItem& item) const { return item.FId; }
    TPacketItem* FindId(std::uint64_t id);

private:
    std::vector<std::unique_ptr<TPacketItem>> FItems;
    std::uint64_t FNextId = 1;
};

using TKivRecvStatusEvent = std::function<void(int iServer, int iStatus, const std::string& sMsg)>;
using TKivRecvRpDataEvent = std::function<void(int iServer, int iSerial, int iRecvLen, int iClientUse1,
                                               int iClientUse2, const std::string& sTRID)>;
using TKivRecvPbDataEvent = TKivRecvRpDataEvent;

class TKivZUComMgr : public TKivComponent {
public:
    explicit TKivZUComMgr(QObject* AOwner);
    ~TKivZUComMgr() override;

    // Stored properties. Path (inherited) defaults to ".\": relative paths
    // start at the program's folder.
    std::string ComName = "ZUCOM"; // window title and program name of the process
    int MaxDelayTime = 20;          // age limit in ticks of pending requests and early replies
    TKivRecvStatusEvent OnRecvStatus;
    TKivRecvRpDataEvent OnRecvRpData;
    TKivRecvPbDataEvent OnRecvPbData;

    // Result and status texts are UTF-8 on the wire (else code page 949).
    bool RecvMsgUTF = false;
    // How long a send to the communication process may wait for its answer;
    // past it the send fails as when the process is not found.
    std::chrono::milliseconds SendTimeout{5000};
    // The launcher's build: ServerClose also forgets the process's window,
    // and a push for no known subscription is traced.
    bool LauncherBuild = false;

    bool Active() const { return FActive; }
    bool ServerActive() const { return FServerActive; }
    // The component's own window, created on first use.
    platform::Handle Handle();
    // The communication process's window, 0 while unknown.
    platform::Handle ComWindow() const { return FComWnd; }

    void Activate() override; // Initialize, then Start

    void Initialize();
    bool ServerStart();
    bool Start();
    bool ServerClose();
    bool Close();
    int Login(const std::string& sGroupID, const std::string& sUserID, const std::string& sPassWd,
              const std::string& sPublicKey);
    int Logout(int iServer);

    // A request for a packed TR item; the item is the caller's until its
    // reply or time-out has been handed out, then it is released through its
    // owner (TTRItemOwner::ReleaseItem).
    virtual bool SendRq(TTRItem* TRItem);
    // A request without TR item: iSendLength bytes at lpData follow the header.
    bool SendRq(int iServer, int iSendLength, int iClientUse1, int iClientUse2, const std::string& sTRID,
                const std::string& sSubject, const std::uint8_t* lpData);
    // The reply of a request without TR item: its subject, state and message;
    // the data (when there are any) replace Data. The entry is removed; false
    // when it held no data or is unknown (then nothing is set).
    bool GetRP(int iSerial, std::vector<std::uint8_t>& Data, std::string& sKeyData, int& iRecvState,
               std::string& sRecvMsg);
    virtual bool SendSb(TTRItem* TRItem);
    virtual bool SendSbc(TTRItem* TRItem);

    // Forgets every entry served by an item of that owner (the owner is
    // going away and frees its items).
    void DetachItems(const TTRItemOwner* owner);

    // The timer's work, once a second while enabled.
    void RqTimer();
    bool TimerEnabled() const { return FTimer.isActive(); }

    TPacketItems& PendingList() { return FRqList; }
    TPacketItems& SubscriptionList() { return FSbList; }
    TBufferMgr& DelayBuffer() { return FBuffer; }

    std::intptr_t WndProc(const platform::Message& Message);

private:
    std::intptr_t WMCopyData(const platform::Message& Message);
    std::intptr_t WMComStatus(const platform::Message& Message);
    std::intptr_t WMComRejoin(const platform::Message& Message);
    void RecvReply(int iSerial, std::span<const std::uint8_t> block);
    void RecvPush(int iKey, std::span<const std::uint8_t> block);
    void RecvStatus(int iServer, std::span<const std::uint8_t> block);
    // Takes a reply block into the entry and, for a TR item, unpacks and
    // releases the item; then removes an entry of SvcType 1 and fires
    // OnRecvRpData.
    void HandleReply(TPacketItem& entry, int iSerial, std::span<const std::uint8_t> block);
    std::intptr_t SendBlock(std::uintptr_t code, std::span<const std::uint8_t> block);
    // WM_COMM_CONTROL with lParam `control` (the window must be known).
    void SendControl(std::intptr_t control);
    // A new entry of List for TRItem, filled with the item's identity.
    TPacketItem& AddEntry(TPacketItems& List, TTRItem* TRItem);
    // Sends Block for the entry Id of List and keeps the serial (or the
    // subscription key) the communication process answered in it. Sent
    // tells whether the block went out. Returns the entry, or nullptr when
    // messages served during the send removed it or the send failed (the
    // entry is then taken out of the list).
    TPacketItem* SendEntry(TPacketItems& List, std::uint64_t Id, std::uintptr_t Code,
                           std::span<const std::uint8_t> Block, bool& Sent);
    std::vector<std::uint8_t> BuildBlock(char svcType, int server, const std::string& trid,
                                         const std::string& subject, const TTRItem* item,
                                         std::span<const std::uint8_t> data);
    // The subscription or unsubscription block of a TR item.
    std::vector<std::uint8_t> SubscriptionBlock(char svcType, const TTRItem* item);
    void EnableTimer();
    void ReleaseItem(TTRItem* item);
    std::string MessageText(std::span<const std::uint8_t> bytes) const;

    platform::Window FWindow;
    platform::Handle FComWnd = 0;
    bool FActive = false;
    bool FServerActive = false;
    bool FClosing = false; // set by the destructor
    TPacketItems FRqList;
    TPacketItems FSbList;
    TBufferMgr FBuffer;
    QTimer FTimer;
};
