#pragma once
// The screen program's data module: the TR manager and the communication
// client, the router that turns the chart library's notices into requests
// and subscriptions, the decoders that feed replies and pushes into the
// chart library, and the status handler with its re-connection notice.

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

#include "UKivComponent.h"
#include "UKivZUComMgr.h"
#include "UKivZUTRMgr.h"

class TPlexChartMgr;
class TfrmControl;
#include "UReLogin.h"

// What the data module asks of the main form.
class TScreenForm {
public:
    virtual ~TScreenForm() = default;
    virtual void ChangeMarket(int iMarket, const std::string& sCode, const std::string& sCodeName,
                              bool ChangeCode) = 0;
};

// The fixed sector index lists: code and name pairs of one market.
struct TSectorCode {
    const char* Code;
    const char* Name;
};
extern const std::vector<TSectorCode> KospiSectorCodes;
extern const std::vector<TSectorCode> KosdaqSectorCodes;

class Tdm9140 : public TKivDataModule {
public:
    // comMgr: the communication client to use (owned by the module from
    // then on); a new TKivZUComMgr with ComName "KIVCOM" when null.
    explicit Tdm9140(QObject* owner, TKivZUComMgr* comMgr = nullptr);
    ~Tdm9140() override;

    TKivZUTRMgr* TRMgr() const { return FTRMgr; }
    TKivZUComMgr* ComMgr() const { return FComMgr; }

    void SetChartMgr(TPlexChartMgr* chartMgr) { FChartMgr = chartMgr; }
    void SetControl(TfrmControl* control) { FControl = control; }
    void SetForm(TScreenForm* form) { FForm = form; }

    // The TR definitions the module's TR manager carries (the file beside
    // the program); false when they cannot be read.
    bool LoadTRDefinitions(const std::string& file, std::string& error);

    // Router.
    void QuoteChange(int iType, const std::string& sKey);
    void RqTRN03001(int iMarket, const std::string& sCode, int iCount, int iStep, int iPeriod);
    void RqTRN03002(int iMarket, const std::string& sCode);
    void RqTRN03003(int iMarket, const std::string& sCode);
    void SbPrice(int iMarket, const std::string& sCode);
    void SbSH0(int iMarket, const std::string& sCode);
    void RqTRN05001();
    void RqTRN05002(const std::string& sStrategy);
    int AddField(const std::string& sKey);
    void DeleteField(const std::string& sKey);
    const std::vector<std::string>& FieldList() const { return FFieldList; }

    // Decoders: the TR manager's receive event.
    void TRMgrRecvData(void* Sender, TTRItem* Item, const std::string& TrID, int SvcType, int ClientUse,
                       int RecvState, const std::string& RecvMsg);
    // The communication client's status event.
    void ComMgrRecvStatus(int iServer, int iStatus, const std::string& sMsg);

    // 2 for a KOSPI sector code, 3 for a KOSDAQ one, else 0.
    int FindSectorCode(const std::string& sCode, int& index) const;

    int Today() const { return FToday; }
    void SetToday(int today) { FToday = today; }
    const std::string& FutTrader() const { return FFutTrader; }
    TfrmReLogin* ReLoginForm() const { return FfmReLogin.data(); }
    const std::string& ProgramFolder() const { return FProgramFolder; }

private:
    void DataModuleCreate();
    void DataModuleDestroy();
    // Market text of a sector reply: "3" for a KOSDAQ sector code.
    std::string SectorMarket(const std::string& sMarket, const std::string& sCode) const;

    void DecodeStockPrice(TTRItem& item);
    void DecodeSectorPrice(TTRItem& item);
    void DecodeFuturesPrice(TTRItem& item);
    void DecodeInvestorPush(TTRItem& item, bool sector);
    void DecodeBars(TTRItem& item);
    void DecodeDailyInvestor(TTRItem& item);
    void DecodeIntradayInvestor(TTRItem& item);
    void DecodeStrategyNames(TTRItem& item);
    void DecodeStrategyList(TTRItem& item);
    void DecodeOrderBook(TTRItem& item);

    TKivZUTRMgr* FTRMgr = nullptr;
    TKivZUComMgr* FComMgr = nullptr;
    TPlexChartMgr* FChartMgr = nullptr;
    TfrmControl* FControl = nullptr;
    TScreenForm* FForm = nullptr;
    QPointer<TfrmReLogin> FfmReLogin;
    std::vector<std::string> FFieldList;
    std::string FFutTrader;
    std::string FProgramFolder;
    int FToday = 0;
};
