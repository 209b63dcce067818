// The data module's master lists: the stock and futures masters read from
// the installation's master folder, the lookups of a code typed or chosen
// in the control bar, and the change of the active chart that follows.

#include <QString>

#include <algorithm>

#include "D9140.h"
#include "UBoard.h"
#include "UControl.h"
#include "UKivCodeEdit.h"
#include "UKivMaster.h"
#include "UZOLCHARTMgr.h"

namespace {

bool ByCode(const TMASTER& a, const TMASTER& b) { return a.Code < b.Code; }

void Append(std::vector<TMASTER>& list, const std::vector<kivmaster::TMasterEntry>& entries, int& position)
{
    for (const auto& entry : entries)
        list.push_back({entry.Code, entry.Name, position++});
}

} // namespace

void Tdm9140::ReadMasters(const std::filesystem::path& exeDir)
{
    FStockCode.clear();
    FFutCode.clear();
    FStockScanData.clear();
    FProgramFolder = exeDir.string();
    const std::filesystem::path folder = kivmaster::MasterFolder(exeDir);
    // Each file that is there is read: a missing KOSPI list leaves the
    // KOSDAQ one usable.
    int position = 0;
    Append(FStockCode, kivmaster::ReadMasterFile(folder / kivmaster::KospiFile, kivmaster::StockCodeWidth),
           position);
    Append(FStockCode, kivmaster::ReadMasterFile(folder / kivmaster::KosdaqFile, kivmaster::StockCodeWidth),
           position);

    std::vector<std::pair<QString, QString>> byName;
    byName.reserve(FStockCode.size());
    for (const TMASTER& m : FStockCode)
        byName.emplace_back(QString::fromStdString(m.Name), QString::fromStdString(m.Code));
    // The code box's name search walks this order with the same collator.
    const QCollator& collator = KoreanCollator();
    std::stable_sort(byName.begin(), byName.end(),
                     [&](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
    QString scan;
    for (const auto& [name, code] : byName)
        scan += name + QLatin1Char('=') + code + QLatin1Char('\r');
    FStockScanData = scan.toStdString();
    std::stable_sort(FStockCode.begin(), FStockCode.end(), ByCode);

    position = 0;
    Append(FFutCode, kivmaster::ReadMasterFile(folder / kivmaster::FuturesFile, kivmaster::FuturesCodeWidth),
           position);
    std::stable_sort(FFutCode.begin(), FFutCode.end(), ByCode);
}

// Clears the name first, so a caller sees an empty name on every false return, including markets
// other than 1 and 4.
bool Tdm9140::FindMasterName(int iMarket, const std::string& sCode, std::string& sName) const
{
    sName.clear();
    const std::vector<TMASTER>* list = iMarket == 1 ? &FStockCode : iMarket == 4 ? &FFutCode : nullptr;
    if (!list)
        return false;
    // Binary search over the list sorted by ByCode. When two entries share a code, the stable sort
    // keeps reading order, so the first match is the one read first (a KOSPI entry before a KOSDAQ
    // one).
    const auto it = std::lower_bound(list->begin(), list->end(), TMASTER{sCode, {}, 0}, ByCode);
    if (it == list->end() || it->Code != sCode)
        return false;
    sName = it->Name;
    return true;
}

int Tdm9140::CodeCheck(int iMarket, const std::string& sCode, int)
{
    if (!FControl)
        return -1;
    std::string name;
    if (iMarket >= 1 && iMarket <= 3) {
        // Only lengths 6 and 3 do anything in markets 1 to 3. Any other length leaves the bar and
        // the chart as they were.
        if (sCode.size() == 6) {
            // A stock is charted as a stock whatever market the bar shows.
            if (FindMasterName(1, sCode, name))
                CodeChange(1, 1, "", name, FControl->Step(), FControl->Period(), sCode);
        } else if (sCode.size() == 3) {
            int index = 0;
            const int market = FindSectorCode(sCode, index);
            if (market == 0)
                return -1;
            // FindSectorCode fills index, which picks the entry in the matching sector list. The
            // sub-code is "2" for KOSPI and "4" for KOSDAQ.
            const auto& list = market == 2 ? KospiSectorCodes : KosdaqSectorCodes;
            const std::string subCode = market == 2 ? "2" : "4";
            name = list[static_cast<std::size_t>(index)].Name;
            FControl->SetCodeName(name);
            FControl->SetSubCode(subCode);
            FControl->SetGroupCode("");
            CodeChange(1, market, subCode, name, FControl->Step(), FControl->Period(), sCode);
        }
    } else if (iMarket == 4) {
        if (FindMasterName(4, sCode, name))
            CodeChange(1, 4, "", name, FControl->Step(), FControl->Period(), sCode);
    }
    // Every path returns -1, charted or not.
    return -1;
}

int Tdm9140::CodeChange(int iType, int iMarket, const std::string& sSubCode, const std::string& sCodeName, int iStep,
                        int iPeriod, const std::string& sCode)
{
    if (!FControl)
        return 0;
    // The code is shown in the bar before the chart manager is checked, so the bar changes even
    // when no chart is attached.
    const int maxCount = FControl->MaxCount();
    FControl->SetCode(sCode, sCodeName);
    if (!FChartMgr)
        return 0;
    // Only periods 5 and 6 keep the step. For example, iPeriod 5 with iStep 3 passes 3, while
    // iPeriod 2 with iStep 3 passes 0.
    const int step = iPeriod == 5 || iPeriod == 6 ? iStep : 0;
    // Digits are 0 for market 1 (stocks) and 2 for every other market, sectors and futures
    // included.
    const int digits = iMarket == 1 ? 0 : 2;
    return FChartMgr->ChangeCode(iType, std::to_string(iMarket), sCode, iPeriod, step, digits, maxCount, sCodeName,
                                 sSubCode);
}

void Tdm9140::ShowBoard()
{
    // The board is a local object; exec blocks until it closes and the board is freed on return.
    TfrmBoard board;
    board.exec();
}
