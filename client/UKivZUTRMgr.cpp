/*
 * Implements the TR manager declared in UKivZUTRMgr.h. Definitions are read into local lists and
 * only then copied into RQList and SBList. Each request or subscription clones its definition into
 * RQInUse or SBInUse, fills its input fields, packs it and hands it to the communication client. A
 * clone whose send fails leaves its list at once. A request clone leaves through ReleaseItem once
 * its reply or time-out is handed out, and a subscription clone leaves when it is cancelled.
 */
#include "UKivZUTRMgr.h"

#include <algorithm>

#include "UKivTRStore.h"

TKivZUTRMgr::TKivZUTRMgr(QObject* AOwner) : TKivComponent(AOwner)
{
    // Creates the registry value when it is missing.
    TRPath();
}

TKivZUTRMgr::~TKivZUTRMgr()
{
    // Nothing is sent; the communication client only forgets the clones.
    if (FZUComMgr)
        FZUComMgr->DetachItems(this);
}

bool TKivZUTRMgr::LoadDefinitions(const std::filesystem::path& file, std::string& error)
{
    // The lists are local, so a failed read leaves RQList and SBList as they were; TakeDefinitions
    // runs only after a successful read.
    TTRItemList rq(this), sb(this);
    return LoadTRDefinitions(file, rq, sb, error) && TakeDefinitions(rq, sb);
}

bool TKivZUTRMgr::LoadDefinitionsFromText(std::string_view xml, std::string& error)
{
    TTRItemList rq(this), sb(this);
    return LoadTRDefinitionsFromText(xml, rq, sb, error) && TakeDefinitions(rq, sb);
}

bool TKivZUTRMgr::TakeDefinitions(TTRItemList& rq, TTRItemList& sb)
{
    RQList.Clear();
    SBList.Clear();
    RQList.OnRecvData = OnRecvData;
    SBList.OnRecvData = OnRecvData;
    for (auto [from, to] : {std::pair{&rq, &RQList}, std::pair{&sb, &SBList}}) {
        for (int i = 0; i < from->Count(); ++i) {
            TTRItem& item = to->Add();
            // Assign would overwrite the receive event the new item got from its list, so that
            // event is saved here and put back afterwards.
            const TOnRecvEvent event = item.SetRecvData;
            item.Assign(from->Items(i));
            item.SetRecvData = event;
        }
    }
    return true;
}

TOnRecvEvent TKivZUTRMgr::ItemEvent()
{
    return [this](void* Sender, TTRItem* Item, const std::string& TrID, int SvcType, int ClientUse,
                  int RecvState, const std::string& RecvMsg) {
        SetRecvData(Sender, Item, TrID, SvcType, ClientUse, RecvState, RecvMsg);
    };
}

void TKivZUTRMgr::SetRecvData(void* Sender, TTRItem* Item, const std::string& TrID, int SvcType, int ClientUse,
                              int RecvState, const std::string& RecvMsg)
{
    // The handler is called through a local copy, so it may replace OnRecvData while it runs.
    const TOnRecvEvent event = OnRecvData;
    if (event)
        event(Sender, Item, TrID, SvcType, ClientUse, RecvState, RecvMsg);
}

bool TKivZUTRMgr::RqPacket(const std::string& TRID, const std::vector<std::string>& Values, int ClientUse)
{
    TTRItem* definition = RQList.FindTRItem(TRID);
    if (!definition)
        return false;
    // This is set on the definition before the clone copies it, so the clone carries this call's
    // value.
    definition->ClientUse = ClientUse;
    TTRItem& clone = RQInUse.Add();
    clone.Assign(*definition);
    clone.SetOwner(this);
    // Extra values are ignored, and missing ones leave fields as the definition had them; 3 values
    // for 2 fields fill both fields.
    const int n = std::min(static_cast<int>(Values.size()), clone.InFieldList.Count());
    for (int i = 0; i < n; ++i)
        clone.InFieldList.Items(i).SetValue(Values[static_cast<std::size_t>(i)]);
    // A result of 0 means nothing was packed, so the clone is dropped and RQInUse keeps only
    // requests that went out.
    if (clone.MakeSendData() == 0) {
        SendToLogViewer("[[ERROR]] MakeSendData !!");
        RQInUse.Remove(&clone);
        return false;
    }
    clone.SetRecvData = ItemEvent();
    const bool sent = FZUComMgr && FZUComMgr->SendRq(&clone);
    // A clone whose request did not go out would never be answered.
    if (!sent)
        RQInUse.Remove(&clone);
    return sent;
}

bool TKivZUTRMgr::SbPacket(const std::string& TRID, const std::vector<std::string>& Values)
{
    TTRItem* definition = SBList.FindTRItem(TRID);
    if (!definition || Values.empty())
        return false;
    // There is at most one open subscription per TR id and subject.
    if (SBInUse.FindTRItem(TRID, Values[0]))
        return false; // already subscribed
    TTRItem& clone = SBInUse.Add();
    clone.Assign(*definition);
    clone.SetOwner(this);
    clone.SetSubject(Values[0]);
    // Values[0] is the subject, so {"S","A","B"} fills two fields, and {"S"} gives n = 0.
    const int n = std::min(static_cast<int>(Values.size()) - 1, clone.InFieldList.Count());
    for (int i = 0; i < n; ++i)
        clone.InFieldList.Items(i).SetValue(Values[static_cast<std::size_t>(i) + 1]);
    clone.MakeSendData(); // an empty input record subscribes with no data
    clone.SetRecvData = ItemEvent();
    const bool sent = FZUComMgr && FZUComMgr->SendSb(&clone);
    // A failed subscription must not block a later one of the same subject.
    if (!sent)
        SBInUse.Remove(&clone);
    return sent;
}

bool TKivZUTRMgr::SbcPacket(const std::string& TRID, const std::string& Subject)
{
    std::vector<TTRItem*> matches;
    // Matches are gathered before any send because a send may serve messages that change SBInUse.
    // Subjects are compared trimmed because the stored subject is padded.
    for (int i = SBInUse.Count() - 1; i >= 0; --i) {
        TTRItem& item = SBInUse.Items(i);
        if (item.TRID == TRID && (Subject.empty() || TrimText(item.Subject()) == Subject))
            matches.push_back(&item);
    }
    for (TTRItem* item : matches) {
        // Messages served during a send may have cancelled it already.
        if (SBInUse.IndexOf(item) < 0)
            continue;
        if (FZUComMgr)
            FZUComMgr->SendSbc(item);
        SBInUse.Remove(item);
    }
    // This is true whenever something matched, even if a match was cancelled during an earlier
    // send.
    return !matches.empty();
}

void TKivZUTRMgr::SbcAll()
{
    // Every open subscription is snapshotted and sent its cancellation first; the removals follow
    // afterwards.
    std::vector<TTRItem*> items;
    for (int i = 0; i < SBInUse.Count(); ++i)
        items.push_back(&SBInUse.Items(i));
    for (TTRItem* item : items)
        if (SBInUse.IndexOf(item) >= 0 && FZUComMgr)
            FZUComMgr->SendSbc(item);
    for (TTRItem* item : items)
        SBInUse.Remove(item);
}

void TKivZUTRMgr::Deactivate() { SbcAll(); }

// The communication client calls this once a request's reply or time-out has been handed out.
void TKivZUTRMgr::ReleaseItem(TTRItem* item) { RQInUse.Remove(item); }

std::string TKivZUTRMgr::TRPath() { return FolderSetting("PathTRMgr", FTRPath); }

void TKivZUTRMgr::SetTRPath(const std::string& value) { SetFolderSetting("PathTRMgr", FTRPath, value); }
