/*
 * Answers the screen program's request TRs and builds its pushes, reading everything from one
 * cached PricePath per code. install() registers reply() for every request definition except the
 * two master-list TRs, which masterReply() serves in batches, and registers push() for
 * subscriptions; load() must fill the definition lists first, since install() walks them. reply()
 * and push() hold m_lock while they use the path cache, and pathLocked() builds an index's member
 * paths or a future's index path before its own. TRRecord packs every answer into its definition's
 * fixed-width layout.
 */
#include "MarketData.h"

#include <algorithm>
#include <cmath>

#include "Instruments.h"
#include "StockSearch.h"
#include "UKivMaster.h"
#include "UKivTRStore.h"

namespace kivservers {

namespace {

std::string num(long long v) { return std::to_string(v); }

// A value in hundredths of its unit, as the price records carry PER, PBR
// and ROE.
long long hundredths(double v) { return std::llround(v * 100); }

} // namespace

// Room left after the scalar fields, divided by one row's size: with 4000 bytes of room, 100 bytes
// of fields and 40-byte rows, 97 rows fit. A definition without rows, or whose fields alone exceed
// the room, fits none.
std::size_t TRRecord::rowsThatFit() const
{
    const auto fields = static_cast<std::size_t>(m_def.OutFieldList.RecordSize());
    const auto row = static_cast<std::size_t>(m_def.OutArrayList.RecordSize());
    return row == 0 || fields > kMaxReplyData ? 0 : (kMaxReplyData - fields) / row;
}

std::string TRRecord::bytes() const
{
    // Only the newest rows are sent, so a history longer than fits loses its oldest rows, never
    // its latest.
    const std::size_t carried = std::min(m_rows.size(), rowsThatFit());
    std::string out;
    const auto put = [&out](const TTRFieldObject& f, const std::string* value, const std::string& fallback) {
        // Each field starts as spaces of its exact length, so a dtNone field or a short value
        // still keeps the layout's offsets.
        std::vector<std::uint8_t> field(static_cast<std::size_t>(f.Length), ' ');
        if (f.DataType != dtNone)
            f.EncodeText(value ? *value : fallback, field.data(), false);
        out.append(field.begin(), field.end());
    };
    for (int i = 0; i < m_def.OutFieldList.Count(); ++i) {
        const TTRField& f = m_def.OutFieldList.Items(i);
        const auto it = m_scalars.find(f.FieldName);
        // An unset count field reports the rows actually carried, not every row added; other unset
        // fields become blank text or 0.
        const std::string fallback =
            f.DataKind == dkCnt ? std::to_string(carried) : f.DataType == dtChar ? "" : "0";
        put(f, it == m_scalars.end() ? nullptr : &it->second, fallback);
    }
    // Starts carried rows before the end, keeping oldest-first order within the part sent.
    for (auto row = m_rows.end() - static_cast<std::ptrdiff_t>(carried); row != m_rows.end(); ++row)
        for (int i = 0; i < m_def.OutArrayList.Count(); ++i) {
            const TTRFieldArray& f = m_def.OutArrayList.Items(i);
            const auto it = row->find(f.FieldName);
            put(f, it == row->end() ? nullptr : &it->second, f.DataType == dtChar ? "" : "0");
        }
    return out;
}

// Both definition lists start empty until load() fills them.
MarketData::MarketData(std::uint32_t seed, SessionClock clock)
    : m_seed(seed), m_clock(std::move(clock)), m_requests(std::make_unique<TTRItemList>()),
      m_subscriptions(std::make_unique<TTRItemList>())
{
}

MarketData::~MarketData() = default;

const std::vector<Instrument>& MarketData::instruments() { return listedInstruments(); }

bool MarketData::load(const std::filesystem::path& definitions, std::string& error)
{
    return LoadTRDefinitions(definitions, *m_requests, *m_subscriptions, error);
}

Instrument MarketData::instrument(const std::string& code, int market) const
{
    return findInstrument(code, market);
}

// Paths are cached by code alone, so a code first built under one market keeps that path when
// asked under another. The caller holds m_lock; the recursive calls below rely on it being held,
// not retaken.
const PricePath& MarketData::pathLocked(const std::string& code, int market)
{
    if (const auto it = m_paths.find(code); it != m_paths.end())
        return *it->second;
    // An index is made of its members' paths, futures of their index's.
    Instrument inst = instrument(code, market);
    PricePath::Source source;
    // Members are always built as market 1 and fetched back as shared pointers, since the index
    // path keeps them to read their days and trades.
    for (const std::string& member : inst.members) {
        pathLocked(member, 1);
        source.members.push_back(m_paths.at(member));
    }
    if (!inst.underlying.empty()) {
        pathLocked(inst.underlying, 2);
        source.underlying = m_paths.at(inst.underlying);
    }
    // today comes from the clock's start, so every cached path covers the same days, which
    // PricePath checks before following members or an underlying.
    auto path = std::make_shared<const PricePath>(std::move(inst), m_seed, m_clock.today(), std::move(source));
    return *m_paths.emplace(code, std::move(path)).first->second;
}

void MarketData::install(DataServer& server)
{
    for (int i = 0; i < m_requests->Count(); ++i) {
        const std::string trId = m_requests->Items(i).TRID;
        // The master lists travel in the updater's own record format, not
        // in these definitions' rows.
        if (trId == "TRN01001" || trId == "TRN01004")
            continue;
        // The handlers keep this, so the MarketData must outlive the server.
        server.setHandler(trId, [this, trId](const Packet& request) {
            // Strips the request header; for a packet shorter than the header, both min() calls
            // give empty input instead of an underflowing length.
            const std::size_t header = comproc::hdr::RequestSize;
            const comproc::Bytes input(request.data() + std::min(header, request.size()),
                                       request.size() - std::min(header, request.size()));
            return reply(trId, input);
        });
    }
    server.setPushMaker([this](const std::string& trId, const std::string& subject, long sequence) {
        return push(trId, subject, sequence);
    });
    // The master TRs skip the definitions and get the whole packet, since masterReply() reads its
    // Subject.
    server.setPacketHandler("TRN01001", [](const Packet& request) { return masterReply(request, false); });
    server.setPacketHandler("TRN01004", [](const Packet& request) { return masterReply(request, true); });
}

Packet MarketData::masterReply(const Packet& request, bool futures)
{
    // Stocks are the market-1 instruments and carry their listing; futures are market 4 with
    // listing 0.
    std::vector<kivmaster::TMasterRecord> all;
    for (const Instrument& i : instruments()) {
        if (!futures && i.market == 1)
            all.push_back({i.code, i.name, i.listing});
        else if (futures && i.market == 4)
            all.push_back({i.code, i.name, 0});
    }
    // Several replies, each continuing where the Subject of the previous
    // one said.
    const std::size_t offset =
        std::min(all.size(), static_cast<std::size_t>(std::max(0, std::atoi(comproc::PacketView(request).subjectText().c_str()))));
    // Empty, non-numeric or negative Subject text starts at 0, and an offset past the end gives an
    // empty batch. With nine records and batches of 4, replies cover 0-3, 4-7 and 8, with Subjects
    // "4", "8" and then empty, which ends the run.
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
    // An unknown TR gives empty reply data.
    const TTRItem* definition = m_requests->FindTRItem(trId);
    if (!definition)
        return {};
    // Parses into a clone so the shared definition's fields stay untouched; this happens before
    // m_lock is taken.
    const std::unique_ptr<TTRItem> request = definition->Clone();
    request->InFieldList.RecvData(static_cast<int>(input.size()), input.data());
    const auto in = [&](const char* name) { return request->InFieldByName(name).AsInteger(); };
    const auto inText = [&](const char* name) {
        return std::string(TrimText(request->InFieldByName(name).AsString()));
    };
    TRRecord out(*definition);
    // Held to the end, over every pathLocked() call and clock read.
    std::lock_guard guard(m_lock);

    if (trId == "TRN03001") {
        const int market = in("시장");
        const std::string code = inText("종목코드");
        const int cycle = in("주기");
        // span is at least 1 for minute and tick bars, while the 기간 echoed below is the raw
        // request value.
        const int span = std::max(1, in("기간"));
        // Capped at the rows one reply holds, so bytes() never has to drop any.
        const int count = std::clamp(in("데이타건수"), 0, static_cast<int>(out.rowsThatFit()));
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
        // Cycles 5 to 8 give day, week, month and year bars, 4 minute bars of span minutes, 2 bars
        // of span trades; any other cycle answers with the scalars and no rows.
        switch (cycle) {
        case 5:
            bars = path.days(count, trades);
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
        // Capped at 2000 rather than at rowsThatFit(); bytes() keeps only the newest rows that
        // fit.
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
                // Non-stock paths multiply by 1, so their amount columns repeat the flows, which
                // PricePath already scales by kSectorMoneyPerVolume for markets 2 and 3.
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
                // Each row takes up to 60 more trades: with 150 trades, rows end at trades 60, 120
                // and 150, stamped tradeTime(59), tradeTime(119) and tradeTime(149). The loop
                // stops at count rows, so a small count keeps the earliest minutes.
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
        // Lists every search's name, whatever market and kind were asked.
        for (const StockSearch& search : stockSearches())
            out.addRow()["전략명"] = search.name;
    } else if (trId == "TRN05002" || trId == "TRN05004") {
        // The stocks of the list that meet the search now, on their day
        // bars with today's so far.
        out.set("시장", in("시장"));
        out.set("구분", in("구분"));
        const std::string strategy = inText("전략명");
        out.set("전략명", strategy);
        out.set("날짜", m_clock.today());
        out.set("시간", m_clock.time());
        const int trades = m_clock.trades();
        // An unknown strategy name gives no rows; only market-1 instruments are checked, each
        // building its path here if not yet cached.
        if (const StockSearch* search = findStockSearch(strategy))
            for (const Instrument& i : instruments())
                if (i.market == 1 && search->meets(pathLocked(i.code, 1).days(kSearchDays, trades))) {
                    auto& row = out.addRow();
                    row["종목코드"] = i.code;
                    row["종목명"] = i.name;
                }
    } else {
        // Any other request is answered with its definition's empty record.
    }
    return out.bytes();
}

std::string MarketData::push(const std::string& trId, const std::string& subject, long sequence)
{
    // Unknown subscriptions give nothing.
    const TTRItem* definition = m_subscriptions->FindTRItem(trId);
    if (!definition)
        return {};
    TRRecord out(*definition);
    const std::string code(TrimText(subject));
    std::lock_guard guard(m_lock);
    // Checked under the lock; once the session has closed, no push is sent at all.
    if (m_clock.closed())
        return {};
    const int trades = m_clock.trades();
    out.set("종목코드", code);
    out.set("시간", m_clock.time());
    out.set("날짜", m_clock.today());
    out.set("SEQ", sequence);

    if (trId == "TRN02001" || trId == "TRN02002" || trId == "TRN02004") {
        // TRN02002 may name an index of either table, so its market is looked up: 3 stays 3, and
        // anything else, an unknown code included, becomes 2.
        int market = trId == "TRN02001" ? 1 : trId == "TRN02004" ? 4 : 2;
        if (market == 2)
            market = instrument(code, 2).market == 3 ? 3 : 2;
        // The board shows today's bar so far and the last trade.
        const PricePath& path = pathLocked(code, market);
        const Instrument& inst = path.instrument();
        const Bar day = path.today(trades);
        const std::int64_t price = day.close;
        out.set("현재가", price);
        const std::int64_t base = path.yesterday().close;
        out.set("기준가", base);
        out.set("대비", price - base);
        out.set("시가", day.open);
        out.set("고가", day.high);
        out.set("저가", day.low);
        // The ask is one tick above the last price and the bid is the last price, using the chosen
        // market's tick.
        out.set("매도가", price + tickSize(market, price));
        out.set("매수가", price);
        // trades counts the trades so far, so the latest is trades - 1.
        out.set("체결수량", path.tradeQuantity(trades - 1));
        out.set("거래량", day.volume);
        out.set("전일거래량", path.yesterday().volume);
        // Only 3 or 2 is sent, so stocks and futures report 2.
        out.set("시장", market == 3 ? 3 : 2);
        out.set("거래대금", path.todayMoney(trades));
        const InvestorFlow flow = path.todayFlow(trades);
        if (trId == "TRN02001") {
            if (inst.eps > 0 && inst.bps > 0) {
                // Ratios in hundredths: at a price of 71000 with eps 4900 and bps 52000, PER 14.49
                // gives 1449, PBR 1.37 gives 137 and ROE 9.42 gives 942; skipped unless both
                // values are positive.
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
            // Open interest now, and its change since yesterday's close (the
            // strip shows the two side by side); the basis is the premium
            // over the index now.
            const std::int64_t openInterest = path.openInterest(trades);
            // Today's change: the running open interest less yesterday's close of it.
            out.set("전미결제", openInterest - path.yesterdayOpenInterest());
            out.set("미결제", openInterest);
            // Without an underlying, the index is backed out of the price; with one, it is the
            // index's close so far, so BASIS shows the live gap, tick rounding included.
            const std::int64_t index =
                inst.underlying.empty() ? price - inst.basis : pathLocked(inst.underlying, 2).today(trades).close;
            out.set("K200", index);
            out.set("BASIS", price - index);
        }
    } else if (trId == "TRN04001" || trId == "TRN04002") {
        // Today's net buying so far: individuals (1), institutions (2) and
        // foreigners (3) for stocks in shares and won; for sectors 1
        // individuals, 2 foreigners, 3 institutions in millions of won.
        const bool stock = trId == "TRN04001";
        // On TRN04002 an unknown code gets market 2 through instrument(); TRN04001 always reads
        // market 1.
        const PricePath& path = pathLocked(code, stock ? 1 : instrument(code, 2).market == 3 ? 3 : 2);
        const InvestorFlow flow = path.todayFlow(trades);
        const std::int64_t price = stock ? path.today(trades).close : 1;
        // Column order differs: stocks give individuals, institutions, foreigners; sectors give
        // individuals, foreigners, institutions.
        const std::int64_t values[] = {flow.individual(), stock ? flow.institution : flow.foreign,
                                       stock ? flow.foreign : flow.institution};
        for (int i = 0; i < 3; ++i) {
            const std::string n = std::to_string(i + 1);
            // Sector flows are already scaled by kSectorMoneyPerVolume, so dividing gives back a
            // volume, while their amount uses price 1 and keeps the money value; stock amounts are
            // shares times today's price.
            out.set("거래량" + n, stock ? values[i] : values[i] / kSectorMoneyPerVolume);
            out.set("거래대금" + n, values[i] * price);
        }
    }
    // Any other subscription TR carries only code, time, date and sequence.
    return out.bytes();
}

} // namespace kivservers
