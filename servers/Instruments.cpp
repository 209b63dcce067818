/*
 * Builds the fixed instrument table once and answers lookups by code. stocks() gives the master
 * list, indexes() turns each sector row into an index instrument whose members are those stocks
 * plus generated member codes, and futures() adds two contracts on code "051". makeInstruments()
 * joins them in that order, and listedInstruments() keeps the result in a function-local static.
 * findInstrument() searches that table first and otherwise derives every value from a hash of the
 * code, so the same code always yields the same instrument. PricePath builds its walks from the
 * bases, volumes and spreads set here.
 */
#include "Instruments.h"

#include <algorithm>
#include <cstdint>

namespace kivservers {

namespace {

// The 32-bit FNV-1a hash over the bytes of the text; it only spreads made-up values, so a
// collision just gives two codes alike numbers.
std::uint32_t hashText(const std::string& text)
{
    std::uint32_t h = 2166136261u;
    for (const unsigned char c : text)
        h = (h ^ c) * 16777619u;
    return h;
}

// Sets no market, so stocks keep Instrument's default; indexes() splits them by listing, sending 1
// to the first list and anything else to the second.
Instrument stock(std::string code, std::string name, int listing, std::int64_t close, std::int64_t volume,
                 double sigma, std::int64_t eps, std::int64_t bps)
{
    Instrument i;
    i.code = std::move(code);
    i.name = std::move(name);
    i.listing = listing;
    i.base = close;
    i.volume = volume;
    i.sigma = sigma;
    i.eps = eps;
    i.bps = bps;
    return i;
}

// Stocks: the master list's market, the close on the price paths' anchor
// day, a usual day's volume and move, earnings and book value per share.
std::vector<Instrument> stocks()
{
    // Codes must stay unique: findInstrument() returns the first match, and MarketData caches
    // paths by code.
    return {
        stock("005930", "삼성전자", 1, 71000, 3000000, 0.017, 4900, 52000),
        stock("000660", "SK하이닉스", 1, 128000, 900000, 0.024, 9200, 81000),
        stock("035420", "NAVER", 1, 214500, 300000, 0.022, 9100, 152000),
        stock("005380", "현대차", 1, 191000, 250000, 0.018, 27500, 331000),
        stock("035720", "카카오", 1, 48350, 800000, 0.025, 1050, 21500),
        stock("051910", "LG화학", 1, 452000, 120000, 0.023, 24800, 383000),
        stock("068270", "셀트리온", 1, 176300, 350000, 0.022, 4200, 46000),
        stock("247540", "에코프로비엠", 2, 244000, 280000, 0.032, 1700, 13500),
        stock("091990", "셀트리온헬스케어", 2, 67800, 450000, 0.025, 1150, 17200),
    };
}

// An index: its member stocks of the master list, filled up to `size` with
// members of its own that the list does not hold; the close on the anchor
// day (in hundredths of a point) and a usual day's volume (thousand shares), or 0
// for levels of its own.
struct IndexRow {
    const char* code;
    const char* name;
    // Codes of listed stocks taken as the first members; a code missing from the table would still
    // resolve through findInstrument() as a made-up instrument.
    std::vector<std::string> listed;
    // Total member count; when listed already holds this many codes or more, nothing is generated
    // and every listed code stays, as for row "013" with its two chips.
    std::size_t size;
    // Zero here and in volume means add() derives the value from the code's hash.
    std::int64_t base = 0;
    std::int64_t volume = 0;
};

// Every row becomes an index of market 2 (first table) or 3 (second table), in the tables' order.
std::vector<Instrument> indexes(const std::vector<Instrument>& listedStocks)
{
    std::vector<std::string> kospi, kosdaq;
    for (const Instrument& s : listedStocks)
        (s.listing == 1 ? kospi : kosdaq).push_back(s.code);
    // Member groups shared by several rows; each index copies its list, so rows sharing a group
    // stay independent.
    const std::vector<std::string> makers = {"005930", "000660", "005380", "051910", "068270"};
    const std::vector<std::string> chips = {"005930", "000660"}, internet = {"035420", "035720"};
    const std::vector<std::string> none;
    // The screen's KOSPI sector list, then its KOSDAQ list.
    const IndexRow kospiRows[] = {
        {"001", "KOSPI", kospi, 7, 260512, 420000}, {"002", "대형주", kospi, 7, 254120, 180000},
        {"003", "중형주", none, 5},                  {"004", "소형주", none, 5},
        {"005", "음식료", none, 4},                  {"006", "섬유의복", none, 4},
        {"007", "이목재", none, 4},                  {"008", "화학", {"051910"}, 4},
        {"009", "의약품", {"068270"}, 4},            {"010", "비금속", none, 4},
        {"011", "철강금속", none, 4},                {"012", "기계", none, 4},
        {"013", "전기전자", chips, 2},               {"014", "의료정밀", none, 4},
        {"015", "운수장비", {"005380"}, 4},          {"016", "유통업", none, 4},
        {"017", "전기가스", none, 4},                {"018", "건설업", none, 4},
        {"019", "운수창고", none, 4},                {"020", "통신업", none, 4},
        {"021", "금융업", none, 4},                  {"022", "은행", none, 4},
        {"024", "증권", none, 4},                    {"025", "보험업", none, 4},
        {"026", "서비스업", internet, 2},            {"027", "제조업", makers, 5},
        {"051", "KOSPI200", kospi, 7, 34510, 95000}, {"052", "K제조업", makers, 5},
        {"053", "K전기통", chips, 2},                {"054", "K건설업", none, 4},
        {"055", "K유통서", internet, 2},             {"056", "K금융서", none, 4},
        {"061", "KOSPI100", kospi, 7},               {"062", "KOSPI50", kospi, 7},
        {"041", "KODI", kospi, 7},                   {"042", "KOGI", kospi, 7},
    };
    const IndexRow kosdaqRows[] = {
        {"201", "KOSDAQ", kosdaq, 6, 85034, 950000}, {"202", "KOSDAQ100", kosdaq, 5},
        {"203", "KOSDAQ M300", none, 5},             {"204", "KOSDAQ SMALL", none, 5},
        {"206", "벤처지수", none, 4},                {"212", "기타", none, 4},
        {"215", "KOSDAQ IT", {"247540"}, 4},         {"216", "제조", {"247540"}, 4},
        {"224", "건설", none, 4},                    {"226", "유통", {"091990"}, 4},
        {"227", "운송", none, 4},                    {"229", "금융", none, 4},
        {"231", "오락,문화", none, 4},               {"237", "통신방송", none, 4},
        {"241", "IT S/W & SVC", none, 4},            {"242", "IT H/W", none, 4},
        {"243", "KOSTAR", kosdaq, 4},                {"249", "음식료,담배", none, 4},
        {"256", "섬유,의류", none, 4},               {"258", "종이,목재", none, 4},
        {"262", "출판,매체복제", none, 4},           {"263", "화학", none, 4},
        {"265", "제약", {"091990"}, 4},              {"266", "비금속", none, 4},
        {"267", "금속", none, 4},                    {"268", "기계,장비", none, 4},
        {"270", "일반전기전자", {"247540"}, 4},      {"272", "의료,정밀기기", none, 4},
        {"274", "운송장비,부품", none, 4},           {"275", "기타제조", none, 4},
        {"151", "통신서비스", none, 4},              {"152", "방송서비스", none, 4},
        {"153", "인터넷", none, 4},                  {"154", "디지털컨텐츠", none, 4},
        {"155", "소프트웨어", none, 4},              {"156", "컴퓨터서비스", none, 4},
        {"157", "통신장비", none, 4},                {"158", "정보기기", none, 4},
        {"159", "반도체", none, 4},                  {"160", "IT부품", none, 4},
    };
    std::vector<Instrument> out;
    // Row defaults and member generation live here, so both tables follow one rule.
    const auto add = [&out](const IndexRow& row, int market) {
        Instrument i;
        i.code = row.code;
        i.name = row.name;
        i.market = market;
        const std::uint32_t h = hashText(i.code);
        // With no fixed level the base is 30000 plus the hash modulo 570000, so 30000 to 599999
        // hundredths of a point; the volume uses the hash divided by 7 so it does not move in step
        // with the base.
        i.base = row.base ? row.base : 30000 + h % 570000;
        i.volume = row.volume ? row.volume : 30000 + h / 7 % 270000;
        i.sigma = 0.010;
        // Generated codes continue the numbering after the listed ones: index "008" holds one
        // listed stock and size 4, so k runs 1 to 3 and adds 900802, 900803 and 900804; from k = 9
        // the zero pad is dropped, giving 900110 for index "001". These codes are not in the
        // table.
        i.members = row.listed;
        // Members of its own: "9", the index code and a number.
        for (std::size_t k = i.members.size(); k < row.size; ++k)
            i.members.push_back("9" + i.code + (k < 9 ? "0" : "") + std::to_string(k + 1));
        out.push_back(std::move(i));
    };
    for (const IndexRow& row : kospiRows)
        add(row, 2);
    for (const IndexRow& row : kosdaqRows)
        add(row, 3);
    return out;
}

// Every contract trades on index "051" with a base of 34570, that row's 34510 plus the basis of
// 60, both in hundredths of a point; pathOf, when given, names the code whose seeds the contract's
// path uses.
Instrument futures(std::string code, std::string name, std::string pathOf = {})
{
    Instrument i;
    i.code = std::move(code);
    i.name = std::move(name);
    i.market = 4;
    i.base = 34570;
    i.volume = 210000;
    i.sigma = 0.012;
    i.openInterest = 285000;
    i.basis = 60;
    i.pathOf = std::move(pathOf);
    i.underlying = "051";
    return i;
}

std::vector<Instrument> makeInstruments()
{
    // Stocks must come first: indexes() reads their listing, and the table is promised as stocks,
    // then indexes, then futures.
    std::vector<Instrument> all = stocks();
    const std::vector<Instrument> made = indexes(all);
    all.insert(all.end(), made.begin(), made.end());
    // The front month on KOSPI200, and the continuous contract that follows it.
    all.push_back(futures("10100000", "KOSPI200 선물"));
    // Passing the front month's code as pathOf makes PricePath seed this contract from that code,
    // so both contracts draw the same walk.
    all.push_back(futures("K2FA0200", "연결선물", "10100000"));
    return all;
}

} // namespace

const std::vector<Instrument>& listedInstruments()
{
    // Built on the first call; C++ runs this initialization once even with concurrent callers, and
    // every later call returns the same vector.
    static const std::vector<Instrument> all = makeInstruments();
    return all;
}

// Returns a copy. The table is searched by code alone, so market only matters for codes not in it;
// a listed code asked under another market still comes back with its own market.
Instrument findInstrument(const std::string& code, int market)
{
    for (const Instrument& i : listedInstruments())
        if (i.code == code)
            return i;
    // A code of no list: a made-up instrument of its own, the same for the
    // same code (an index's unlisted members among them).
    const std::uint32_t h = hashText(code);
    Instrument made;
    made.code = code;
    made.name = "종목" + code;
    made.market = market;
    // A spread of 0.012 to 0.028 per day; the index branch replaces it with 0.008 to 0.014.
    made.sigma = 0.012 + double(h % 17) / 1000;
    switch (market) {
    case 2:
    case 3:
        made.base = 50000 + h % 200000;
        made.volume = 30000 + h % 200000;
        made.sigma = 0.008 + double(h % 7) / 1000; // an index's calm
        break;
    case 4:
        made.base = 30000 + h % 10000;
        made.volume = 30000 + h % 100000;
        made.openInterest = 10000 + h % 50000;
        made.basis = 20 + h % 80;
        break;
    default:
        // Unlisted index members reach here as market 1 from MarketData's pathLocked(), so they
        // get stock values like any unknown code.
        made.base = 1000 + h % 150000;
        made.volume = 50000 + h % 1000000;
        // Earnings are the base over 5 to 34 and book value ten times the base over 5 to 29, so
        // the PER lands near 5 to 34 and the PBR near 0.5 to 2.9.
        made.eps = std::max<std::int64_t>(1, made.base / (5 + h % 30));
        made.bps = std::max<std::int64_t>(1, made.base * 10 / (5 + h % 25));
        break;
    }
    // Snaps the base down to its market's tick: a stock base of 123457 lies in the 100 band and
    // becomes 123400; markets 2 and 3 have tick 1 and stay as drawn.
    made.base -= made.base % tickSize(market, made.base);
    return made;
}

} // namespace kivservers
