#include "MarketData.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "UKivMaster.h"
#include "UKivTRStore.h"

namespace kivservers {

namespace {

Instrument stock(std::string code, std::string name, std::int64_t close, std::int64_t volume, double sigma,
                 std::int64_t eps, std::int64_t bps)
{
    Instrument i{std::move(code), std::move(name), 1, close};
    i.volume = volume;
    i.sigma = sigma;
    i.eps = eps;
    i.bps = bps;
    return i;
}

Instrument sector(std::string code, std::string name, int market, std::int64_t close, std::int64_t volume,
                  double sigma)
{
    Instrument i{std::move(code), std::move(name), market, close};
    i.volume = volume;
    i.sigma = sigma;
    return i;
}

Instrument futures(std::string code, std::string name, std::int64_t close, std::int64_t volume, double sigma,
                   std::int64_t openInterest, std::int64_t basis, std::string pathOf = {})
{
    Instrument i{std::move(code), std::move(name), 4, close};
    i.volume = volume;
    i.sigma = sigma;
    i.openInterest = openInterest;
    i.basis = basis;
    i.pathOf = std::move(pathOf);
    return i;
}

// Stocks: previous close, a usual day's volume and move, earnings and book
// value per share; sectors and futures alike, futures with their open
// interest and basis (the continuous contract follows the front month).
const std::vector<Instrument> kInstruments = {
    stock("005930", "삼성전자", 71000, 3000000, 0.017, 4900, 52000),
    stock("000660", "SK하이닉스", 128000, 900000, 0.024, 9200, 81000),
    stock("035420", "NAVER", 214500, 300000, 0.022, 9100, 152000),
    stock("005380", "현대차", 191000, 250000, 0.018, 27500, 331000),
    stock("035720", "카카오", 48350, 800000, 0.025, 1050, 21500),
    stock("051910", "LG화학", 452000, 120000, 0.023, 24800, 383000),
    stock("068270", "셀트리온", 176300, 350000, 0.022, 4200, 46000),
    stock("247540", "에코프로비엠", 244000, 280000, 0.032, 1700, 13500),
    stock("091990", "셀트리온헬스케어", 67800, 450000, 0.025, 1150, 17200),
    sector("001", "KOSPI", 2, 260512, 420000, 0.010),
    sector("201", "KOSDAQ", 3, 85034, 950000, 0.012),
    sector("101", "KOSPI200", 2, 34721, 95000, 0.011),
    futures("10100000", "KOSPI200 선물", 34570, 210000, 0.012, 285000, 60),
    futures("K2FA0200", "연결선물", 34570, 210000, 0.012, 285000, 60, "10100000"),
};

const char* const kStrategies[] = {"골든크로스", "신고가 돌파", "거래량 급증", "이격도 과매도", "정배열 초기"};

std::uint32_t hashText(const std::string& text)
{
    std::uint32_t h = 2166136261u;
    for (const unsigned char c : text)
        h = (h ^ c) * 16777619u;
    return h;
}

std::string num(long long v) { return std::to_string(v); }

// A value in hundredths of its unit, as the price records carry PER, PBR
// and ROE.
long long hundredths(double v) { return std::llround(v * 100); }

} // namespace

std::string TRRecord::bytes() const
{
    std::string out;
    const auto put = [&out](const TTRFieldObject& f, const std::string* value, const std::string& fallback) {
        std::vector<std::uint8_t> field(static_cast<std::size_t>(f.Length), ' ');
        if (f.DataType != dtNone)
            f.EncodeText(value ? *value : fallback, field.data(), false);
        out.append(field.begin(), field.end());
    };
    for (int i = 0; i < m_def.OutFieldList.Count(); ++i) {
        const TTRField& f = m_def.OutFieldList.Items(i);
        const auto it = m_scalars.find(f.FieldName);
        const std::string fallback =
            f.DataKind == dkCnt ? std::to_string(m_rows.size()) : f.DataType == dtChar ? "" : "0";
        put(f, it == m_scalars.end() ? nullptr : &it->second, fallback);
    }
    for (const auto& row : m_rows)
        for (int i = 0; i < m_def.OutArrayList.Count(); ++i) {
            const TTRFieldArray& f = m_def.OutArrayList.Items(i);
            const auto it = row.find(f.FieldName);
            put(f, it == row.end() ? nullptr : &it->second, f.DataType == dtChar ? "" : "0");
        }
    return out;
}

MarketData::MarketData(std::uint32_t seed, SessionClock clock)
    : m_seed(seed), m_clock(std::move(clock)), m_requests(std::make_unique<TTRItemList>()),
      m_subscriptions(std::make_unique<TTRItemList>())
{
}

MarketData::~MarketData() = default;

const std::vector<Instrument>& MarketData::instruments() { return kInstruments; }

bool MarketData::load(const std::filesystem::path& definitions, std::string& error)
{
    return LoadTRDefinitions(definitions, *m_requests, *m_subscriptions, error);
}

Instrument MarketData::instrument(const std::string& code, int market) const
{
    for (const Instrument& i : kInstruments)
        if (i.code == code)
            return i;
    // A code of no list: a made-up instrument of its own, the same for the
    // same code.
    const std::uint32_t h = hashText(code);
    Instrument made{code, "종목" + code, market};
    made.sigma = 0.012 + double(h % 17) / 1000;
    switch (market) {
    case 2:
    case 3:
        made.base = 50000 + h % 200000;
        made.volume = 20000 + h % 200000;
        break;
    case 4:
        made.base = 30000 + h % 10000;
        made.volume = 30000 + h % 100000;
        made.openInterest = 10000 + h % 50000;
        made.basis = 20 + h % 80;
        break;
    default:
        made.base = 1000 + h % 150000;
        made.volume = 50000 + h % 1000000;
        made.eps = std::max<std::int64_t>(1, made.base / (5 + h % 30));
        made.bps = std::max<std::int64_t>(1, made.base * 10 / (5 + h % 25));
        break;
    }
    made.base -= made.base % tickSize(market, made.base);
    return made;
}

PricePath& MarketData::pathLocked(const std::string& code, int market)
{
    auto& slot = m_paths[code];
    if (!slot)
        slot = std::make_unique<PricePath>(instrument(code, market), m_seed, m_clock.today());
    return *slot;
}

void MarketData::install(DataServer& server)
{
    for (int i = 0; i < m_requests->Count(); ++i) {
        const std::string trId = m_requests->Items(i).TRID;
        // The master lists travel in the updater's own record format, not
        // in these definitions' rows.
        if (trId == "TRN01001" || trId == "TRN01004")
            continue;
        server.setHandler(trId, [this, trId](const Packet& request) {
            const std::size_t header = comproc::hdr::RequestSize;
            const comproc::Bytes input(request.data() + std::min(header, request.size()),
                                       request.size() - std::min(header, request.size()));
            return reply(trId, input);
        });
    }
    server.setPushMaker([this](const std::string& trId, const std::string& subject, long sequence) {
        return push(trId, subject, sequence);
    });
    server.setPacketHandler("TRN01001", [](const Packet& request) { return masterReply(request, false); });
    server.setPacketHandler("TRN01004", [](const Packet& request) { return masterReply(request, true); });
}

Packet MarketData::masterReply(const Packet& request, bool futures)
{
    // The stocks of the KOSDAQ market among the instruments.
    static const std::set<std::string> kosdaq = {"247540", "091990"};
    std::vector<kivmaster::TMasterRecord> all;
    for (const Instrument& i : kInstruments) {
        if (!futures && i.market == 1)
            all.push_back({i.code, i.name, kosdaq.count(i.code) ? 2 : 1});
        else if (futures && i.market == 4)
            all.push_back({i.code, i.name, 0});
    }
    // Several replies, each continuing where the Subject of the previous
    // one said.
    const std::size_t offset =
        std::min(all.size(), static_cast<std::size_t>(std::max(0, std::atoi(comproc::PacketView(request).subjectText().c_str()))));
    const std::size_t end = std::min(all.size(), offset + MasterBatch);
    const std::vector<kivmaster::TMasterRecord> batch(all.begin() + static_cast<std::ptrdiff_t>(offset),
                                                      all.begin() + static_cast<std::ptrdiff_t>(end));
    Packet reply =
        makeReply(request, futures ? kivmaster::BuildFuturesReply(batch) : kivmaster::BuildStockReply(batch));
    comproc::setSubject(reply, end < all.size() ? std::to_string(end) : std::string());
    return reply;
}

std::string MarketData::reply(const std::string& trId, comproc::Bytes input)
{
    const TTRItem* definition = m_requests->FindTRItem(trId);
    if (!definition)
        return {};
    const std::unique_ptr<TTRItem> request = definition->Clone();
    request->InFieldList.RecvData(static_cast<int>(input.size()), input.data());
    const auto in = [&](const char* name) { return request->InFieldByName(name).AsInteger(); };
    const auto inText = [&](const char* name) {
        return std::string(TrimText(request->InFieldByName(name).AsString()));
    };
    TRRecord out(*definition);
    std::lock_guard guard(m_lock);

    if (trId == "TRN03001") {
        const int market = in("시장");
        const std::string code = inText("종목코드");
        const int cycle = in("주기");
        const int span = std::max(1, in("기간"));
        const int count = std::clamp(in("데이타건수"), 0, 20000);
        out.set("시장", market);
        out.set("종목코드", code);
        out.set("주기", cycle);
        out.set("기간", in("기간"));
        out.set("수정주가", in("수정주가"));
        out.set("나눗셈", 1);
        out.set("소숫점", market == 1 ? 0 : 2);
        // Every period of the code is read from its one path, up to the
        // session's time now (today's bars so far included).
        const PricePath& path = pathLocked(code, market);
        const int trades = m_clock.trades();
        std::vector<Bar> bars;
        switch (cycle) {
        case 5:
            bars = path.days(trades);
            if (bars.size() > static_cast<std::size_t>(count))
                bars.erase(bars.begin(), bars.end() - count);
            break;
        case 6: bars = path.periodBars(PricePath::Period::Week, count, trades); break;
        case 7: bars = path.periodBars(PricePath::Period::Month, count, trades); break;
        case 8: bars = path.periodBars(PricePath::Period::Year, count, trades); break;
        case 4: bars = path.minuteBars(span, count, trades); break;
        case 2: bars = path.tickBars(span, count, trades); break;
        default: break;
        }
        for (const Bar& b : bars) {
            auto& row = out.addRow();
            row["날짜"] = num(b.date);
            row["시간"] = num(b.time);
            row["시가"] = num(b.open);
            row["고가"] = num(b.high);
            row["저가"] = num(b.low);
            row["종가"] = num(b.close);
            row["거래량"] = num(b.volume);
        }
    } else if (trId == "TRN03002" || trId == "TRN03003") {
        const int market = in("시장");
        const std::string code = inText("종목코드");
        const int count = std::clamp(in("데이타건수"), 0, 2000);
        out.set("시장", market);
        out.set("종목코드", code);
        const PricePath& path = pathLocked(code, market);
        const int trades = m_clock.trades();
        if (trId == "TRN03002") {
            // Net buying of institutions and foreigners by day: shares and
            // won for stocks, millions of won for sectors.
            for (const auto& [day, flow] : path.dailyFlows(count, trades)) {
                auto& row = out.addRow();
                row["시간"] = num(day.date);
                const std::int64_t price = path.market() == 1 ? day.close : 1;
                row["데이터1"] = num(flow.institution);
                row["데이터2"] = num(flow.institution * price);
                row["데이터3"] = num(flow.foreign);
                row["데이터4"] = num(flow.foreign * price);
            }
        } else {
            // Today's net buying so far, minute by minute, stamped with the
            // time of each minute's last trade: individuals, foreigners,
            // institutions.
            for (int made = 0; made < trades && out.rowCount() < static_cast<std::size_t>(count);) {
                made = std::min(trades, made + 60);
                const InvestorFlow flow = path.todayFlow(made);
                auto& row = out.addRow();
                row["시간"] = num(tradeTime(made - 1));
                row["데이터1"] = num(flow.individual());
                row["데이터2"] = num(flow.foreign);
                row["데이터3"] = num(flow.institution);
            }
        }
    } else if (trId == "TRN05001" || trId == "TRN05003") {
        out.set("시장", in("시장"));
        out.set("구분", in("구분"));
        for (const char* name : kStrategies)
            out.addRow()["전략명"] = name;
    } else if (trId == "TRN05002" || trId == "TRN05004") {
        out.set("시장", in("시장"));
        out.set("구분", in("구분"));
        const std::string strategy = inText("전략명");
        out.set("전략명", strategy);
        out.set("날짜", m_clock.today());
        out.set("시간", m_clock.time());
        const std::uint32_t pick = hashText(strategy);
        for (std::size_t i = 0; i < kInstruments.size(); ++i)
            if (kInstruments[i].market == 1 && (pick >> i) % 3 != 0) {
                auto& row = out.addRow();
                row["종목코드"] = kInstruments[i].code;
                row["종목명"] = kInstruments[i].name;
            }
    } else {
        // Any other request is answered with its definition's empty record.
    }
    return out.bytes();
}

std::string MarketData::push(const std::string& trId, const std::string& subject, long sequence)
{
    const TTRItem* definition = m_subscriptions->FindTRItem(trId);
    if (!definition)
        return {};
    TRRecord out(*definition);
    const std::string code(TrimText(subject));
    std::lock_guard guard(m_lock);
    if (m_clock.closed())
        return {};
    const int trades = m_clock.trades();
    out.set("종목코드", code);
    out.set("시간", m_clock.time());
    out.set("날짜", m_clock.today());
    out.set("SEQ", sequence);

    if (trId == "TRN02001" || trId == "TRN02002" || trId == "TRN02004") {
        int market = trId == "TRN02001" ? 1 : trId == "TRN02004" ? 4 : 2;
        if (market == 2)
            market = instrument(code, 2).market == 3 ? 3 : 2;
        // The board shows today's bar so far and the last trade.
        const PricePath& path = pathLocked(code, market);
        const Instrument& inst = path.instrument();
        const Bar day = path.today(trades);
        const std::int64_t price = day.close;
        out.set("현재가", price);
        out.set("기준가", inst.base);
        out.set("대비", price - inst.base);
        out.set("시가", day.open);
        out.set("고가", day.high);
        out.set("저가", day.low);
        out.set("매도가", price + tickSize(market, price));
        out.set("매수가", price);
        out.set("체결수량", path.tradeQuantity(trades - 1));
        out.set("거래량", day.volume);
        out.set("전일거래량", path.yesterday().volume);
        out.set("시장", market == 3 ? 3 : 2);
        out.set("거래대금", path.todayMoney(trades));
        const InvestorFlow flow = path.todayFlow(trades);
        if (trId == "TRN02001") {
            if (inst.eps > 0 && inst.bps > 0) {
                out.set("PER", hundredths(double(price) / double(inst.eps)));
                out.set("PBR", hundredths(double(price) / double(inst.bps)));
                out.set("ROE", hundredths(100.0 * double(inst.eps) / double(inst.bps)));
            }
            out.set("외국인날짜", m_clock.today());
            out.set("외국인", flow.foreign);
            out.set("외국인거래대금", flow.foreign * price);
            out.set("기관날짜", m_clock.today());
            out.set("기관", flow.institution);
            out.set("기관거래대금", flow.institution * price);
        } else if (trId == "TRN02002") {
            out.set("외국인날짜", m_clock.today());
            out.set("외국인", flow.foreign);
            out.set("기관날짜", m_clock.today());
            out.set("기관", flow.institution);
        } else {
            out.set("전미결제", inst.openInterest);
            out.set("미결제", path.openInterest(trades));
            out.set("K200", price - inst.basis);
            out.set("BASIS", inst.basis);
        }
    } else if (trId == "TRN04001" || trId == "TRN04002") {
        // Today's net buying so far: individuals (1), institutions (2) and
        // foreigners (3) for stocks in shares and won; for sectors 1
        // individuals, 2 foreigners, 3 institutions in millions of won.
        const bool stock = trId == "TRN04001";
        const PricePath& path = pathLocked(code, stock ? 1 : instrument(code, 2).market == 3 ? 3 : 2);
        const InvestorFlow flow = path.todayFlow(trades);
        const std::int64_t price = stock ? path.today(trades).close : 1;
        const std::int64_t values[] = {flow.individual(), stock ? flow.institution : flow.foreign,
                                       stock ? flow.foreign : flow.institution};
        for (int i = 0; i < 3; ++i) {
            const std::string n = std::to_string(i + 1);
            out.set("거래량" + n, stock ? values[i] : values[i] / kSectorMoneyPerVolume);
            out.set("거래대금" + n, values[i] * price);
        }
    }
    return out.bytes();
}

} // namespace kivservers
