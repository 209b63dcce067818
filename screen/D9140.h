#pragma once
// The screen program's data module: the TR manager and the communication
// client, the router that turns the chart library's notices into requests
// and subscriptions, the decoders that feed replies and pushes into the
// chart library, and the status handler with its re-connection notice.

#include <QPointer>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "UKivComponent.h"
#include "UKivZUComMgr.h"
#include "UKivZUTRMgr.h"

class TKivShareDB;
class TPlexChartMgr;
class TfrmControl;
#include "UReLogin.h"
#include "USectorCodes.h"

// The screen program's TR catalogue (request and subscription definitions),
// built into the program: no run of it depends on a file.
std::string_view TRCatalogueText();

// What the data module asks of the main form.
class TScreenForm {
public:
    virtual ~TScreenForm() = default;
    virtual void ChangeMarket(int iMarket, const std::string& sCode, const std::string& sCodeName,
                              bool ChangeCode) = 0;
};


// One master entry: code, name and its line position in its file.
struct TMASTER {
    std::string Code;
    std::string Name;
    int Position = 0;
};

class Tdm9140 : public TKivDataModule {
public:
    // comMgr: the communication client to use (owned by the module from
    // then on); a new TKivZUComMgr with ComName "KIVCOM" when null.
    explicit Tdm9140(QObject* owner, TKivZUComMgr* comMgr = nullptr);
    ~Tdm9140() override;

    TKivZUTRMgr* TRMgr() const { return FTRMgr; }
    TKivZUComMgr* ComMgr() const { return FComMgr; }

    void SetChartMgr(TPlexChartMgr* chartMgr) { FChartMgr = chartMgr; }
    TPlexChartMgr* ChartMgr() const { return FChartMgr; }
    void SetControl(TfrmControl* control) { FControl = control; }
    void SetForm(TScreenForm* form) { FForm = form; }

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

    // Master lists: the stock and futures masters of the installation's
    // master folder, read at creation (each file that exists). The folder
    // becomes the program folder the bar and the search dialog read from.
    void ReadMasters(const std::filesystem::path& exeDir);
    // Market 1 looks in the stock master, market 4 in the futures master;
    // false (and an empty name) when not found or for other markets.
    bool FindMasterName(int iMarket, const std::string& sCode, std::string& sName) const;
    // A code typed or chosen in the bar: looked up and, when known, charted.
    // Always -1.
    int CodeCheck(int iMarket, const std::string& sCode, int ClientUse);
    // Shows the code in the bar and changes the active chart; iType 1 for a
    // code change, 2 for a period change. The chart library's result.
    int CodeChange(int iType, int iMarket, const std::string& sSubCode, const std::string& sCodeName, int iStep,
                   int iPeriod, const std::string& sCode);
    const std::vector<TMASTER>& StockCodes() const { return FStockCode; }
    const std::vector<TMASTER>& FutCodes() const { return FFutCode; }
    // Lines name + "=" + code + "\r" of every stock, sorted by name.
    const std::string& StockScanData() const { return FStockScanData; }
    // The notice board, modal.
    void ShowBoard();

    int Today() const { return FToday; }
    void SetToday(int today) { FToday = today; }
    const std::string& FutTrader() const { return FFutTrader; }
    TfrmReLogin* ReLoginForm() const { return FfmReLogin.data(); }
    const std::string& ProgramFolder() const { return FProgramFolder; }
    // The installation's TR definitions file (the version check keeps it up
    // to date; the program itself uses its own catalogue): empty when it is
    // absent or reads as definitions, else a message naming it and why.
    std::string UnreadableDefinitionsFile() const;
    // The shared table store: "CONFIG_SYSTEM" (saved at exit) and "ACCOUNT"
    // (never saved). This program writes no values into them itself.
    TKivShareDB* ShareDB() const { return FShareDB; }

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
    TKivShareDB* FShareDB = nullptr;
    TPlexChartMgr* FChartMgr = nullptr;
    TfrmControl* FControl = nullptr;
    TScreenForm* FForm = nullptr;
    QPointer<TfrmReLogin> FfmReLogin;
    std::vector<std::string> FFieldList;
    std::vector<TMASTER> FStockCode; // sorted by code
    std::vector<TMASTER> FFutCode;   // sorted by code
    std::string FStockScanData;
    std::string FFutTrader;
    std::string FProgramFolder;
    int FToday = 0;
};
