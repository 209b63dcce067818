/*
 * Tdm9140 is the data module behind a chart screen. It wires a TR manager to a communication
 * manager and turns chart notices from QuoteChange into requests and subscriptions. TRMgrRecvData
 * decodes each reply or push into chart-manager calls. DataModuleCreate starts communication and
 * reads the masters; DataModuleDestroy cancels subscriptions, ends the communication process and
 * saves the shared tables. FToday stamps intraday values and is refreshed on create and on status
 * 1, and decoders do nothing until FChartMgr is set.
 */
#include "D9140.h"

#include <QCoreApplication>
#include <QDate>
#include <QEvent>

#include <csignal>
#include <initializer_list>

#include "U9140Config.h"
#include "UControl.h"
#include "UKivShareDB.h"
#include "UKivTRStore.h"
#include "UReLogin.h"
#include "UZOLCHARTMgr.h"
#include "ZELCHART_bind.h"
#include "platform/fs.h"
#include "platform/runtime.h"
#include "platform/proc.h"
#include "platform/window.h"

namespace {

// The date as a yyyymmdd integer, the same form that foreignDate is compared against.
int TodayNumber()
{
    const QDate d = QDate::currentDate();
    return d.year() * 10000 + d.month() * 100 + d.day();
}

// Scalar output fields by name; a missing field reads as 0 or empty text.
std::string Text(TTRItem& item, const char* name)
{
    const std::string value = item.OutFieldByName(name).AsString();
    return std::string(TrimText(value));
}
int Int(TTRItem& item, const char* name) { return item.OutFieldByName(name).AsInteger(); }
double Num(TTRItem& item, const char* name) { return item.OutFieldByName(name).AsDouble(); }
// 64-bit fields come back as double, exact up to 2^53.
double Int64(TTRItem& item, const char* name) { return static_cast<double>(item.OutFieldByName(name).AsInt64()); }

// Repeated output fields by name and row.
const TTRFieldArray* Column(TTRItem& item, const char* name) { return item.OutArrayByName(name); }
// A missing column reads as empty text or 0 for every row.
std::string RowText(const TTRFieldArray* column, int row)
{
    return column ? std::string(TrimText(column->AsString(row))) : std::string();
}
int RowInt(const TTRFieldArray* column, int row) { return column ? column->AsInteger(row) : 0; }
double RowNum(const TTRFieldArray* column, int row) { return column ? column->AsDouble(row) : 0; }
double RowInt64(const TTRFieldArray* column, int row)
{
    return column ? static_cast<double>(column->AsInt64(row)) : 0;
}

// The rows a decoder reads: those the reply announces, but never more than
// its data carried; a count beyond the data is traced.
int Rows(TTRItem& item, int announced)
{
    // For example, 50 announced with 30 carried reads 30 rows and logs both counts; a negative
    // count reads none.
    const int carried = item.OutArrayList.RowsCarried();
    if (announced > carried)
        SendToLogViewer(item.TRID + " ROWS ANNOUNCED >>" + std::to_string(announced) + " CARRIED >>" +
                        std::to_string(carried));
    return std::clamp(announced, 0, carried);
}

// Change rate of a price and its change; 0 without a positive base.
double ChangeRate(double price, double change, double scale)
{
    // For example, price 10500 with change 500 gives a base of 10000 and, at scale 100, a rate of
    // 5.
    const double base = price - change;
    return base > 0 ? change / base * scale : 0;
}

// Parallel key and value arrays for SetGroupValue, sized up front. add writes at index count, and
// at() throws once the size is passed, so each decoder's size must cover every add it can make,
// conditional ones included.
struct Board {
    std::vector<std::int32_t> keys;
    std::vector<double> values;
    int count = 0;
    explicit Board(std::size_t size) : keys(size, 0), values(size, 0) {}
    void add(int key, double value)
    {
        keys.at(static_cast<std::size_t>(count)) = key;
        values.at(static_cast<std::size_t>(count)) = value;
        ++count;
    }
};

// Fields are added in the given order; canSave is stored on the table as CanSave.
void AddShareTable(TKivShareDB& db, const char* name, bool canSave, std::initializer_list<const char*> fields)
{
    TShareTableItem& table = db.Tables.Add();
    table.TableName = name;
    table.CanSave = canSave;
    for (const char* field : fields)
        table.Fields.Add().FieldName = field;
}

} // namespace

Tdm9140::Tdm9140(QObject* owner, TKivZUComMgr* comMgr) : TKivDataModule(owner)
{
    FTRMgr = new TKivZUTRMgr(this);
    // A comMgr passed in is taken over as well: setParent makes this module its Qt parent either
    // way, so it is deleted with the module.
    FComMgr = comMgr ? comMgr : new TKivZUComMgr(this);
    FComMgr->setParent(this);
    FComMgr->ComName = "KIVCOM";
    FComMgr->MaxDelayTime = 20;
    FTRMgr->SetZUComMgr(FComMgr);
    FTRMgr->OnRecvData = [this](void* Sender, TTRItem* Item, const std::string& TrID, int SvcType, int ClientUse,
                                int RecvState, const std::string& RecvMsg) {
        TRMgrRecvData(Sender, Item, TrID, SvcType, ClientUse, RecvState, RecvMsg);
    };
    FComMgr->OnRecvStatus = [this](int iServer, int iStatus, const std::string& sMsg) {
        ComMgrRecvStatus(iServer, iStatus, sMsg);
    };
    std::string error;
    // A catalogue that fails to load is only logged, and construction goes on.
    if (!FTRMgr->LoadDefinitionsFromText(TRCatalogueText(), error))
        SendToLogViewer("TR DEFINITIONS >> " + error);
    FShareDB = new TKivShareDB(this);
    AddShareTable(*FShareDB, "CONFIG_SYSTEM", true, {"DialogMode", "FormTopMost", "FormTransp", "FormTranspRate"});
    AddShareTable(*FShareDB, "ACCOUNT", false, {"AccntType", "AccntNo", "AccntName", "AccntDisp"});
    FToday = TodayNumber();
    FProgramFolder = platform::fs::exeDir().string();
    OnCreate = [this](QObject*) { DataModuleCreate(); };
    OnDestroy = [this](QObject*) { DataModuleDestroy(); };
}

// DoDestroy runs first, then the relogin form is deleted; deleting a null pointer does nothing.
Tdm9140::~Tdm9140()
{
    DoDestroy();
    delete FfmReLogin.data();
}

void Tdm9140::DataModuleCreate()
{
    // The outcome is not tested: without the communication process the
    // requests go nowhere.
    FComMgr->Initialize();
    FComMgr->Start();
    FFutTrader.clear();
    FToday = TodayNumber();
    ReadMasters(FProgramFolder);
    // The shared tables' file, saved at exit: one that cannot be read is
    // set aside now rather than written over then.
    if (const std::string system = Config().SystemNameText(); !system.empty())
        FShareDB->CheckFile(FProgramFolder + "/" + system + ".XML");
}

// Returns empty when the file is absent or loads. Otherwise the error is logged and a user message
// is returned, joined with "\r". The definitions are loaded into two local lists.
std::string Tdm9140::UnreadableDefinitionsFile() const
{
    const std::filesystem::path file = platform::fs::resolve(FProgramFolder, "S9140_TR.xml");
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return {};
    TTRItemList rq(FTRMgr), sb(FTRMgr);
    std::string error;
    if (LoadTRDefinitions(file, rq, sb, error))
        return {};
    SendToLogViewer("TR DEFINITIONS FILE >> " + error);
    return "TR 정의 파일을 읽을 수 없습니다.\r" + error; // the error begins with the file's path
}

void Tdm9140::DataModuleDestroy()
{
    // Subscriptions are cancelled before the server connection is closed.
    FTRMgr->SbcAll();
    // The communication process this program talks to, before it is told
    // to quit.
    const platform::Handle com = FComMgr->ComWindow();
    // The pid and its start time are read before ServerClose, while the window can still be asked.
    // Pairing them means a pid reused by another process is never killed.
    const pid_t comPid = com ? platform::windowProcessId(com) : 0;
    std::optional<std::uint64_t> comStart;
    if (comPid > 0)
        comStart = platform::processStartTime(comPid);
    FComMgr->ServerClose();
    // The process quits by itself; what is left of it after a second is
    // ended. Only the process this program was connected to is ended, never
    // another installation's of the same name.
    if (comPid > 0 && comStart) {
        const platform::ProcessKey key{comPid, *comStart};
        // SIGKILL is sent only if the process outlives the one-second wait and isAlive still
        // matches both the pid and the start time.
        if (!platform::proc::waitForExit(key, std::chrono::milliseconds(1000)) && platform::isAlive(key))
            ::kill(comPid, SIGKILL);
    }
    // Twice on purpose: each call ends at most one process of the name, so
    // the second call ends a second copy of the helper left running.
    KillProcessByName("TarvokHUPL.exe");
    KillProcessByName("TarvokHUPL.exe");
    // The savable tables go beside the program, named after the system.
    const std::string system = Config().SystemNameText();
    if (system.empty()) {
        SendToLogViewer("SHAREDB NOT SAVED: no system name");
    } else {
        // A failure is logged and closing goes on: the chart's own files
        // are saved after this one whatever became of it.
        const std::string file = FProgramFolder + "/" + system + ".XML";
        if (const platform::file::Saved saved = FShareDB->Save(file); !saved)
            LogFailedSave(file, saved.error);
    }
    FFieldList.clear();
}

// ---------------------------------------------------------------------------
// Router

namespace {
// The real-time price TR of a market; nullptr for markets without one.
const char* PriceTR(int iMarket)
{
    switch (iMarket) {
    case 1: return "TRN02001";
    case 2:
    case 3: return "TRN02002";
    case 4: return "TRN02004";
    default: return nullptr;
    }
}
} // namespace

// sKey is dot-separated: market, code, period, step, then an optional field and count; fewer than
// four pieces are ignored. For example, "2.X.0.0.DIV" with ZC_CHN_VALUE_ADD calls RqTRN03002(2,
// "X").
void Tdm9140::QuoteChange(int iType, const std::string& sKey)
{
    std::vector<std::string> pieces;
    SplitToList(".", sKey, pieces);
    if (pieces.size() < 4)
        return;
    const std::string& market = pieces[0];
    const int iMarket = TextToInt(market);
    const std::string& code = pieces[1];
    const int period = TextToInt(pieces[2]);
    const int step = TextToInt(pieces[3]);
    const std::string field = pieces.size() > 4 ? pieces[4] : std::string();
    const int count = pieces.size() > 5 ? TextToInt(pieces[5]) : 0;

    switch (iType) {
    case ZC_CHN_GROUP_ADD:
        // These are exactly the markets PriceTR knows, so each of them subscribes.
        if (iMarket >= 1 && iMarket <= 4)
            SbPrice(iMarket, code);
        break;
    case ZC_CHN_GROUP_DELETE:
        if (const char* trId = PriceTR(iMarket))
            FTRMgr->SbcPacket(trId, code);
        break;
    case ZC_CHN_VALUE_ADD:
        if (field.empty()) {
            // Without a field this is a bars request: period 0 asks nothing, and a count below 1
            // asks for 800 bars.
            if (period != 0)
                RqTRN03001(iMarket, code, count >= 1 ? count : 800, step, period);
        } else if (code == "001" && field == "TFV") {
            RqTRN03003(2, code);
        } else if (iMarket >= 1 && iMarket <= 4 && field == "TFV") {
            RqTRN03003(iMarket, code);
            SendToLogViewer("REAL TRADER Today>>" + market + "|" + code);
        } else if (field == "DIV") {
            RqTRN03002(iMarket, code);
        } else if (field == "TSQTY" || field == "TSCNT") {
            SbSH0(iMarket, code);
        } else if (field == "UDVOLUME") {
            const std::string key = market + "." + code + "." + "UDVOLUME";
            AddField(key);
            SendToLogViewer("UDVOLUME Add !!!" + key);
        }
        break;
    case ZC_CHN_VALUE_DELETE:
        // Only this code's subscription goes: other charts may still read
        // the same TR for other codes.
        if (iMarket == 3 && field == "TFV")
            FTRMgr->SbcPacket("TRN04002", code);
        if (iMarket == 4 && field == "TFV")
            FTRMgr->SbcPacket("TRN04004", "");
        if (iMarket == 4 && field == "TSQTY")
            FTRMgr->SbcPacket("SH0", code);
        if (field == "UDVOLUME") {
            const std::string key = market + "." + code + "." + "UDVOLUME";
            DeleteField(key);
            SendToLogViewer("UDVOLUME Delete !!!" + key);
        }
        break;
    case ZC_CHN_ACTIVE_CHART:
        if (FForm)
            FForm->ChangeMarket(iMarket, code, field, false);
        if (FControl) {
            FControl->SetPeriodStep(period, step);
            // The active chart's total count, told with every notice of it.
            if (count > 0)
                FControl->SetMaxCount(count);
        }
        break;
    default:
        break;
    }
}

// Market 3 is requested as "2". Periods map to cycle codes that DecodeBars maps back (1 to "5", 5
// to "4", 6 to "2", and so on), and other periods send an empty cycle. The step is sent only for
// periods 5 and 6, otherwise "1". The adjusted flag is "1" only for market 1 with periods 1 to 4.
// The count is capped, so 2500 asks for 1800.
void Tdm9140::RqTRN03001(int iMarket, const std::string& sCode, int iCount, int iStep, int iPeriod)
{
    const std::string market = iMarket == 3 ? "2" : std::to_string(iMarket);
    std::string cycle;
    switch (iPeriod) {
    case 1: cycle = "5"; break;
    case 2: cycle = "6"; break;
    case 3: cycle = "7"; break;
    case 4: cycle = "8"; break;
    case 5: cycle = "4"; break;
    case 6: cycle = "2"; break;
    default: break;
    }
    const std::string span = iPeriod == 5 || iPeriod == 6 ? std::to_string(iStep) : "1";
    const std::string adjusted = market == "1" && iPeriod >= 1 && iPeriod <= 4 ? "1" : "0";
    FTRMgr->RqPacket("TRN03001", {market, sCode, cycle, span, adjusted, std::to_string(std::min(iCount, 1800))}, 0);
}

namespace {
// Market text of the investor requests; empty for markets they do not serve.
std::string InvestorMarket(int iMarket)
{
    switch (iMarket) {
    case 1: return "1";
    case 2:
    case 3: return "2";
    case 4: return "4";
    default: return {};
    }
}
} // namespace

void Tdm9140::RqTRN03002(int iMarket, const std::string& sCode)
{
    const std::string market = InvestorMarket(iMarket);
    // Markets without investor text send nothing; market 3 is asked as "2".
    if (!market.empty())
        FTRMgr->RqPacket("TRN03002", {market, sCode, "800"}, 0);
}

void Tdm9140::RqTRN03003(int iMarket, const std::string& sCode)
{
    const std::string market = InvestorMarket(iMarket);
    if (!market.empty())
        FTRMgr->RqPacket("TRN03003", {market, sCode, "1000"}, 0);
}

void Tdm9140::SbPrice(int iMarket, const std::string& sCode)
{
    if (const char* trId = PriceTR(iMarket))
        FTRMgr->SbPacket(trId, {sCode});
}

// Subscribes only for market 4, but every call is logged.
void Tdm9140::SbSH0(int iMarket, const std::string& sCode)
{
    if (iMarket == 4)
        FTRMgr->SbPacket("SH0", {sCode});
    SendToLogViewer("HOGA>>>" + std::to_string(iMarket) + "|" + sCode + "|");
}

void Tdm9140::RqTRN05001() { FTRMgr->RqPacket("TRN05001", {"1"}, 0); }

void Tdm9140::RqTRN05002(const std::string& sStrategy) { FTRMgr->RqPacket("TRN05002", {"1", "1", sStrategy}, 0); }

// Returns the new index, or -1 when the key is already listed, so the keys stay unique.
int Tdm9140::AddField(const std::string& sKey)
{
    if (std::find(FFieldList.begin(), FFieldList.end(), sKey) != FFieldList.end())
        return -1;
    FFieldList.push_back(sKey);
    return static_cast<int>(FFieldList.size()) - 1;
}

void Tdm9140::DeleteField(const std::string& sKey)
{
    const auto it = std::find(FFieldList.begin(), FFieldList.end(), sKey);
    if (it != FFieldList.end())
        FFieldList.erase(it);
}

// Searches KospiSectorCodes, then KosdaqSectorCodes, returning 2 or 3 and the index, or 0 with
// index -1 when not found. A code in both lists counts as 2.
int Tdm9140::FindSectorCode(const std::string& sCode, int& index) const
{
    for (const auto& [list, market] : {std::pair{&KospiSectorCodes, 2}, std::pair{&KosdaqSectorCodes, 3}})
        for (std::size_t i = 0; i < list->size(); ++i)
            if (sCode == (*list)[i].Code) {
                index = static_cast<int>(i);
                return market;
            }
    index = -1;
    return 0;
}

// Only market "2" ever changes: a code found only in KosdaqSectorCodes gives "3"; any other
// market, or any other code, is returned as given.
std::string Tdm9140::SectorMarket(const std::string& sMarket, const std::string& sCode) const
{
    int index = 0;
    return sMarket == "2" && FindSectorCode(sCode, index) == 3 ? std::string("3") : sMarket;
}

// ---------------------------------------------------------------------------
// Decoders

void Tdm9140::TRMgrRecvData(void*, TTRItem* Item, const std::string& TrID, int, int, int RecvState,
                            const std::string&)
{
    // Failed receives, null items, and data that arrives before a chart manager exists are all
    // dropped.
    if (RecvState != 0 || !Item || !FChartMgr)
        return;
    TTRItem& item = *Item;
    if (TrID == "TRN02001")
        DecodeStockPrice(item);
    else if (TrID == "TRN02002")
        DecodeSectorPrice(item);
    else if (TrID == "TRN02004")
        DecodeFuturesPrice(item);
    else if (TrID == "TRN04001")
        DecodeInvestorPush(item, false);
    else if (TrID == "TRN04002")
        DecodeInvestorPush(item, true);
    else if (TrID == "TRN03001")
        DecodeBars(item);
    else if (TrID == "TRN03002")
        DecodeDailyInvestor(item);
    else if (TrID == "TRN03003")
        DecodeIntradayInvestor(item);
    else if (TrID == "TRN05001")
        DecodeStrategyNames(item);
    else if (TrID == "TRN05002")
        DecodeStrategyList(item);
    else if (TrID == "SH0")
        DecodeOrderBook(item);
    // The charts the data changed are shown before the screen waits again,
    // without a round through the event loop; when more data came in with
    // it, after the last of them, in one repaint.
    if (!platform::sendsWaiting())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

void Tdm9140::DecodeStockPrice(TTRItem& item)
{
    // Stock prices are whole numbers, unlike the hundredths of sectors and futures. A zero price
    // sends nothing at all, not even the board.
    const std::string code = Text(item, "종목코드");
    const int time = Int(item, "시간");
    const double price = Int(item, "현재가");
    const double change = Int(item, "대비");
    const double volume = Int(item, "거래량");
    const double money = Int64(item, "거래대금");
    const int foreignDate = Int(item, "외국인날짜");
    Board board(23);
    board.add(1, 0);
    board.add(2, time);
    board.add(3, price);
    board.add(4, ChangeRate(price, change, 100));
    board.add(5, Int(item, "기준가"));
    board.add(6, change);
    board.add(7, Int(item, "시가"));
    board.add(8, Int(item, "고가"));
    board.add(9, Int(item, "저가"));
    board.add(10, Int(item, "매도가"));
    board.add(11, Int(item, "매수가"));
    board.add(15, volume);
    board.add(14, Int(item, "전일거래량"));
    board.add(17, money);
    board.add(51, Int(item, "PER") / 100.0);
    board.add(52, Int(item, "PBR") / 100.0);
    board.add(53, Int(item, "ROE") / 100.0);
    // The investor values are added only when a date came with them; the value is 1 when the date
    // equals FToday, otherwise 2.
    if (foreignDate != 0) {
        board.add(20, foreignDate == FToday ? 1 : 2);
        board.add(23, Int(item, "외국인"));
        board.add(22, Int(item, "기관"));
    }
    if (price == 0)
        return;
    FChartMgr->SetGroupValue(board.count, "1", code, board.keys, board.values);
    // The tick goes into the bars only with positive volume.
    if (volume > 0)
        FChartMgr->UpdateGroupValue("1", code, FToday, time, price, volume, money, 0);
}

void Tdm9140::DecodeSectorPrice(TTRItem& item)
{
    const std::string code = Text(item, "종목코드");
    // Sector codes arrive as market 2 and move to 3 when listed only as Kosdaq sectors.
    const std::string market = SectorMarket("2", code);
    const int time = Int(item, "시간");
    const double price = Int(item, "현재가") / 100.0;
    const double change = Int(item, "대비") / 100.0;
    const double volume = Int(item, "거래량");
    const double money = Int(item, "거래대금") / 100.0;
    Board board(21);
    board.add(1, 2);
    board.add(2, time);
    board.add(3, price);
    board.add(4, ChangeRate(price, change, 100));
    board.add(6, change);
    board.add(5, price - change);
    board.add(7, Int(item, "시가") / 100.0);
    board.add(8, Int(item, "고가") / 100.0);
    board.add(9, Int(item, "저가") / 100.0);
    board.add(15, volume);
    board.add(14, Int(item, "전일거래량"));
    board.add(17, money);
    board.add(23, Int(item, "외국인"));
    board.add(22, Int(item, "기관"));
    if (price == 0)
        return;
    FChartMgr->SetGroupValue(board.count, market, code, board.keys, board.values);
    FChartMgr->UpdateGroupValue(market, code, FToday, time, price, volume, money, 0);
}

void Tdm9140::DecodeFuturesPrice(TTRItem& item)
{
    const std::string code = Text(item, "종목코드");
    const int time = Int(item, "시간");
    const double rawPrice = Int(item, "현재가");
    const double rawChange = Int(item, "대비");
    const double price = rawPrice / 100.0;
    const double change = rawChange / 100.0;
    const double volume = Int(item, "거래량");
    // Turnover is a 64-bit field: futures turnover passes 2^31 every day.
    const double money = Int64(item, "거래대금");
    Board board(21);
    board.add(1, 2);
    board.add(2, time);
    board.add(3, price);
    // The rate is taken from the raw hundredths, so the scale of 10000 stands in for dividing by
    // 100 first. Raw 25000 and 250 give a base of 24750 and 250 / 24750 × 10000 ≈ 101.
    board.add(4, ChangeRate(rawPrice, rawChange, 10000)); // hundredths of a percent
    board.add(6, change);
    board.add(5, price - change);
    board.add(7, Int(item, "시가") / 100.0);
    board.add(8, Int(item, "고가") / 100.0);
    board.add(9, Int(item, "저가") / 100.0);
    board.add(10, Int(item, "매도가") / 100.0);
    board.add(11, Int(item, "매수가") / 100.0);
    board.add(12, Int(item, "전미결제"));
    board.add(13, Int(item, "미결제"));
    board.add(15, volume);
    board.add(17, money);
    board.add(55, Int(item, "BASIS") / 100.0);
    if (price == 0)
        return;
    FChartMgr->SetGroupValue(board.count, "4", code, board.keys, board.values);
    FChartMgr->UpdateGroupValue("4", code, FToday, time, price, volume, money, 0);
}

// Values are stamped with FToday and the push time. The sector pairs TFV with the second field and
// TIV with the third, the reverse of the stock order; UpdateChartLast runs once, after all three.
void Tdm9140::DecodeInvestorPush(TTRItem& item, bool sector)
{
    const int time = Int(item, "시간");
    const std::string code = Text(item, "종목코드");
    if (!sector) {
        for (const auto& [column, field] : {std::pair{"TPV", "거래량1"}, {"TIV", "거래량2"}, {"TFV", "거래량3"}})
            FChartMgr->AddValue("1", code, 0, 0, column, FToday, time, Num(item, field));
        FChartMgr->UpdateChartLast("1", code, 0, 0, "TIV");
        return;
    }
    const std::string market = SectorMarket("2", code);
    for (const auto& [column, field] : {std::pair{"TPV", "거래대금1"}, {"TFV", "거래대금2"}, {"TIV", "거래대금3"}})
        FChartMgr->AddValue(market, code, 0, 0, column, FToday, time, Num(item, field));
    FChartMgr->UpdateChartLast(market, code, 0, 0, "TIV");
}

void Tdm9140::DecodeBars(TTRItem& item)
{
    std::string market = Text(item, "시장");
    const std::string code = Text(item, "종목코드");
    const int cycle = Int(item, "주기");
    const int span = Int(item, "기간");
    int period = 0;
    // The inverse of the cycle mapping in RqTRN03001; an unknown cycle is logged and the reply
    // dropped.
    switch (cycle) {
    case 2: period = 6; break;
    case 4: period = 5; break;
    case 5: period = 1; break;
    case 6: period = 2; break;
    case 7: period = 3; break;
    case 8: period = 4; break;
    default:
        SendToLogViewer("TRN03001 UNKNOWN PERIOD >>" + std::to_string(cycle) + "|" + market + "|" + code);
        return;
    }
    // The span counts as the step only for cycles 2 and 4, the two periods for which RqTRN03001
    // sends a step.
    const int step = cycle == 2 || cycle == 4 ? span : 0;
    const int n = Int(item, "데이타건수");
    // A count outside 1 to 20000 drops the whole reply.
    if (n <= 0 || n > 20000)
        return;
    market = SectorMarket(market, code);
    const int marketNumber = TextToInt(market, 1);
    // Markets 2 to 4 carry prices in hundredths.
    const bool hundredths = marketNumber >= 2 && marketNumber <= 4;
    const bool stock = market == "1";
    const TTRFieldArray* dates = Column(item, "날짜");
    const TTRFieldArray* times = Column(item, "시간");
    const TTRFieldArray* opens = Column(item, "시가");
    const TTRFieldArray* highs = Column(item, "고가");
    const TTRFieldArray* lows = Column(item, "저가");
    const TTRFieldArray* closes = Column(item, "종가");
    const TTRFieldArray* volumes = Column(item, "거래량");
    const TTRFieldArray* locks = Column(item, "예약1");
    const int rows = Rows(item, n);
    for (int row = 0; row < rows; ++row) {
        double open = RowInt(opens, row), high = RowInt(highs, row), low = RowInt(lows, row),
               close = RowInt(closes, row);
        // All-zero rows are skipped. A row with only a close fills the other prices from it, so 0,
        // 0, 0, 1500 becomes 1500 for all four. A row with a zero close but an open fills from the
        // open.
        if (open == 0 && high == 0 && low == 0 && close == 0)
            continue;
        if (close != 0 && open == 0 && high == 0 && low == 0)
            open = high = low = close;
        else if (close == 0 && open != 0)
            high = low = close = open;
        if (hundredths) {
            open /= 100;
            high /= 100;
            low /= 100;
            close /= 100;
        }
        // The last value comes from the column only for stock bars; every other market gets 0.
        FChartMgr->AddOHLC(market, code, period, step, RowInt(dates, row), RowInt(times, row), open, high, low, close,
                           RowInt(volumes, row), 0, stock ? RowInt(locks, row) : 0);
    }
    FChartMgr->UpdateChart(market, code, period, step, "");
}

void Tdm9140::DecodeDailyInvestor(TTRItem& item)
{
    const std::string code = Text(item, "종목코드");
    const std::string market = SectorMarket(Text(item, "시장"), code);
    const int rows = Rows(item, Int(item, "데이타건수"));
    const TTRFieldArray* dates = Column(item, "시간");
    const bool stock = market == "1";
    // Stocks carry the two sums as 64-bit values.
    const TTRFieldArray* individual = Column(item, stock ? "데이터2" : "데이터1");
    const TTRFieldArray* foreign = Column(item, stock ? "데이터4" : "데이터3");
    for (int row = 0; row < rows; ++row) {
        const int date = RowInt(dates, row);
        // Each row is stored on its date at the fixed time 90000, with period 1.
        FChartMgr->AddValue(market, code, 1, 0, "DIV", date, 90000, RowInt64(individual, row));
        FChartMgr->AddValue(market, code, 1, 0, "DFV", date, 90000, RowInt64(foreign, row));
    }
    FChartMgr->UpdateChart(market, code, 1, 0, "DFV");
}

void Tdm9140::DecodeIntradayInvestor(TTRItem& item)
{
    const std::string code = Text(item, "종목코드");
    const std::string market = SectorMarket(Text(item, "시장"), code);
    const int rows = Rows(item, Int(item, "데이타건수"));
    const TTRFieldArray* times = Column(item, "시간");
    const TTRFieldArray* columns[] = {Column(item, "데이터1"), Column(item, "데이터2"), Column(item, "데이터3")};
    const char* names[] = {"TPV", "TFV", "TIV"};
    for (int row = 0; row < rows; ++row)
        for (int k = 0; k < 3; ++k)
            FChartMgr->AddValue(market, code, 0, 0, names[k], FToday, RowInt(times, row), RowNum(columns[k], row));
    FChartMgr->UpdateChart(market, code, 0, 0, "TFV");
    // Once the history is in, the matching push is subscribed so later values extend it. Market 4
    // remembers the code in FFutTrader and subscribes a fixed code instead.
    switch (TextToInt(market)) {
    case 1:
        FTRMgr->SbPacket("TRN04001", {code});
        break;
    case 2:
    case 3:
        FTRMgr->SbPacket("TRN04002", {code});
        break;
    case 4:
        FFutTrader = code;
        FTRMgr->SbPacket("TRN04004", {"10100000"});
        break;
    default:
        break;
    }
}

void Tdm9140::DecodeStrategyNames(TTRItem& item)
{
    const int rows = Rows(item, Int(item, "데이타건수"));
    const TTRFieldArray* names = Column(item, "전략명");
    for (int row = 0; row < rows; ++row)
        FChartMgr->AddGroupName(3, RowText(names, row));
}

void Tdm9140::DecodeStrategyList(TTRItem& item)
{
    const std::string strategy(TrimText(item.InFieldByName("전략명").AsString()));
    const int n = Int(item, "데이타건수");
    const int time = Int(item, "시간");
    // A reply with more than 1000 rows is dropped before the group is cleared, so the old list
    // stays.
    if (n > 1000)
        return;
    FChartMgr->ClearGroup(3, strategy);
    const int rows = Rows(item, n);
    const TTRFieldArray* codes = Column(item, "종목코드");
    const TTRFieldArray* names = Column(item, "종목명");
    for (int row = 0; row < rows; ++row)
        FChartMgr->AddGroupList(3, 0, time, strategy, "1", RowText(codes, row), RowText(names, row), "");
    // An answer that found no stock still tells its time: one row with
    // neither code nor name, which the page shows as no stock found.
    if (rows == 0)
        FChartMgr->AddGroupList(3, 0, time, strategy, "1", "", "", "");
}

void Tdm9140::DecodeOrderBook(TTRItem& item)
{
    const std::string code = Text(item, "종목코드");
    const int time = Int(item, "호가접수시간");
    // Order-book values always go to market 4, stamped with FToday and the time the order book was
    // received.
    for (const auto& [column, field] :
         {std::pair{"TBQTY", "총매수잔량"}, {"TSQTY", "총매도잔량"}, {"TBCNT", "총매수건수"}, {"TSCNT", "총매도건수"}})
        FChartMgr->AddValue("4", code, 0, 0, column, FToday, time, Num(item, field));
    FChartMgr->UpdateChartLast("4", code, 0, 0, "TSCNT");
}

// ---------------------------------------------------------------------------
// Status

void Tdm9140::ComMgrRecvStatus(int, int iStatus, const std::string&)
{
    // 0 closes the relogin form, 1 hides it and refreshes FToday, and 4 creates and shows it once.
    // Every other status does nothing.
    switch (iStatus) {
    case 0:
        if (FfmReLogin)
            FfmReLogin->close();
        break;
    case 1:
        if (FfmReLogin)
            FfmReLogin->hide();
        FToday = TodayNumber();
        break;
    case 4:
        if (!FfmReLogin) {
            FfmReLogin = new TfrmReLogin();
            FfmReLogin->show();
        }
        break;
    default:
        break;
    }
}
