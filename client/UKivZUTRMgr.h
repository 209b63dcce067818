#pragma once
// The TR manager: the catalogue of TR definitions with the request,
// subscribe and unsubscribe operations by TR id. Every request and
// subscription is a clone of its definition, filled, packed and handed to
// the communication client; every reply and push reaches OnRecvData.

#include <QPointer>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "UKivComponent.h"
#include "UKivTRItem.h"
#include "UKivZUComMgr.h"

class TKivZUTRMgr : public TKivComponent, public TTRItemOwner {
public:
    explicit TKivZUTRMgr(QObject* AOwner);
    ~TKivZUTRMgr() override;

    // Stored properties.
    std::vector<std::string> TotRQList; // catalogue names; no run-time use
    std::vector<std::string> TotSBList;
    TTRItemList RQList{this};  // request definitions
    TTRItemList SBList{this};  // subscription definitions
    TOnRecvEvent OnRecvData;   // every reply and push of a live item

    // The communication client used to send; the link clears itself when
    // that component goes.
    TKivZUComMgr* ZUComMgr() const { return FZUComMgr.data(); }
    void SetZUComMgr(TKivZUComMgr* value) { FZUComMgr = value; }

    // Text fields are trimmed before they are packed.
    bool UseTrim() const override { return FUseTrim; }
    void SetUseTrim(bool value) { FUseTrim = value; }

    // Clones of requests sent and not yet answered, and of open subscriptions.
    TTRItemList RQInUse{this};
    TTRItemList SBInUse{this};

    // Replaces RQList and SBList by the definitions of the file; false (and
    // nothing changed) when it cannot be read.
    bool LoadDefinitions(const std::filesystem::path& file, std::string& error);
    // The same from XML text in memory.
    bool LoadDefinitionsFromText(std::string_view xml, std::string& error);

    // Values fill the clone's input fields in order.
    bool RqPacket(const std::string& TRID, const std::vector<std::string>& Values, int ClientUse);
    // Values[0] is the subject; the rest fill the input fields in order.
    bool SbPacket(const std::string& TRID, const std::vector<std::string>& Values);
    // Cancels the open subscriptions of that TR id with that subject (every
    // one of the id when Subject is empty); false when none matched.
    bool SbcPacket(const std::string& TRID, const std::string& Subject);
    void SbcAll();

    // The receive event of every clone: fires OnRecvData.
    void SetRecvData(void* Sender, TTRItem* Item, const std::string& TrID, int SvcType, int ClientUse,
                     int RecvState, const std::string& RecvMsg);

    // A folder kept in the registry value "PathTRMgr" (the program's folder
    // when none is kept, then written there).
    std::string TRPath();
    void SetTRPath(const std::string& value);

    void Deactivate() override; // cancels every subscription

    // What the items read of their manager.
    void ReleaseItem(TTRItem* item) override;
    // The owner (a form or a data module): where a field's further
    // bindings start.
    QObject* BindingTarget() const override { return parent(); }

private:
    TOnRecvEvent ItemEvent();
    // Replaces RQList and SBList by copies of the items read; true.
    bool TakeDefinitions(TTRItemList& rq, TTRItemList& sb);

    QPointer<TKivZUComMgr> FZUComMgr;
    bool FUseTrim = false;
    std::string FTRPath;
};
