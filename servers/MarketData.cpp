#include "MarketData.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <random>
#include <set>

#include "UKivMaster.h"
#include "UKivTRStore.h"

namespace kivservers {

namespace {

using namespace std::chrono;

const std::vector<Instrument> kInstruments = {
    {"005930", "삼성전자", 1, 71000},   {"000660", "SK하이닉스", 1, 128000}, {"035420", "NAVER", 1, 214500},
    {"005380", "현대차", 1, 191000},    {"035720", "카카오", 1, 48350},      {"051910", "LG화학", 1, 452000},
    {"068270", "셀트리온", 1, 176300},  {"247540", "에코프로비엠", 1, 244000}, {"091990", "셀트리온헬스케어", 1, 67800},
    {"001", "KOSPI", 2, 260512},         {"201", "KOSDAQ", 3, 85034},          {"101", "KOSPI200", 2, 34721},
    {"10100000", "KOSPI200 선물", 4, 34570}, {"K2FA0200", "연결선물", 4, 34570},
};

const char* const kStrategies[] = {"골든크로스", "신고가 돌파", "거래량 급증", "이격도 과매도", "정배열 초기"};

int dateNumber(year_month_day d)
{
    return int(d.year()) * 10000 + int(unsigned(d.month())) * 100 + int(unsigned(d.day()));
}

year_month_day fromNumber(int date)
{
    return year_month_day{year(date / 10000), month(unsigned(date / 100 % 100)), day(unsigned(date % 100))};
}

bool tradingDay(sys_days d)
{
    const unsigned w = std::chrono::weekday(d).c_encoding();
    return w != 0 && w != 6;
}

// The trading day before `date`.
sys_days previousTradingDay(sys_days d)
{
    do
        d -= days(1);
    while (!tradingDay(d));
    return d;
}

int nowTime()
{
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    const int cs = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10);
    return ((tm.tm_hour * 100 + tm.tm_min) * 100 + tm.tm_sec) * 100 + cs;
}

int todayNumber()
{
    const std::time_t t = system_clock::to_time_t(system_clock::now());
    std::tm tm{};
    localtime_r(&t, &tm);
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

std::uint32_t hashText(const std::string& text)
{
    std::uint32_t h = 2166136261u;
    for (const unsigned char c : text)
        h = (h ^ c) * 16777619u;
    return h;
}

std::string num(long long v) { return std::to_string(v); }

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

std::int64_t tickSize(int market, std::int64_t price)
{
    if (market == 2 || market == 3)
        return 1;
    if (market == 4)
        return 5;
    if (price < 2000)
        return 1;
    if (price < 5000)
        return 5;
    if (price < 20000)
        return 10;
    if (price < 50000)
        return 50;
    if (price < 200000)
        return 100;
    if (price < 500000)
        return 500;
    return 1000;
}

// The price moved down onto the tick grid of its own price band.
std::int64_t onTick(int market, std::int64_t price)
{
    return price - price % tickSize(market, price);
}

// The live state of one code: today's session so far.
struct MarketData::Live {
    Instrument instrument;
    std::mt19937 random;
    std::int64_t price, open, high, low;
    std::int64_t volume = 0;
    std::int64_t money = 0;
    std::int64_t lastQuantity = 0;
    long sequence = 0;

    // One trade: the price moves by up to two ticks.
    void trade()
    {
        std::uniform_int_distribution<int> move(-2, 2);
        std::uniform_int_distribution<int> quantity(1, 500);
        const std::int64_t tick = tickSize(instrument.market, price);
        price = onTick(instrument.market, std::max<std::int64_t>(tick, price + move(random) * tick));
        high = std::max(high, price);
        low = std::min(low, price);
        lastQuantity = quantity(random) * (instrument.market == 4 ? 1 : 10);
        volume += lastQuantity;
        // Futures turnover is in won of the contract value (points x 250 000).
        money += instrument.market == 4 ? lastQuantity * price * 2500 : lastQuantity * price;
        ++sequence;
    }
};

MarketData::MarketData(std::uint32_t seed)
    : m_seed(seed), m_today(todayNumber()), m_requests(std::make_unique<TTRItemList>()),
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
    const std::uint32_t h = hashText(code);
    Instrument made{code, "종목" + code, market, 0};
    switch (market) {
    case 2:
    case 3: made.base = 50000 + h % 200000; break;
    case 4: made.base = 30000 + h % 10000; break;
    default: made.base = 1000 + h % 150000; break;
    }
    made.base -= made.base % tickSize(market, made.base);
    return made;
}

MarketData::Live& MarketData::live(const std::string& code, int market)
{
    auto& slot = m_live[code];
    if (!slot) {
        slot = std::make_unique<Live>();
        slot->instrument = instrument(code, market);
        slot->random.seed(m_seed ^ hashText(code) ^ 0x5eedu);
        slot->price = slot->open = slot->high = slot->low = slot->instrument.base;
    }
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
        // The history ends on the session before today, at the live walk's
        // starting price; it is made backwards from there.
        const Instrument inst = live(code, instrument(code, market).market).instrument;
        std::mt19937 random(m_seed ^ hashText(code) ^ std::uint32_t(cycle * 131 + span));
        std::uniform_int_distribution<int> move(-6, 6), wick(0, 3), volume(20, 4000);
        struct Bar {
            int date, time;
            std::int64_t o, h, l, c, v;
        };
        std::vector<Bar> bars;
        std::int64_t close = inst.base;
        sys_days day = previousTradingDay(sys_days(fromNumber(m_today)));
        int minute = 15 * 60 + 30; // minutes of the day of the next bar's end
        int tickSecond = 15 * 3600 + 30 * 60;
        for (int i = 0; i < count; ++i) {
            const std::int64_t tick = tickSize(inst.market, close);
            const int steps = cycle == 5 ? 1 : cycle == 6 ? 3 : cycle == 7 ? 6 : cycle == 8 ? 20 : 1;
            const int m = inst.market;
            const std::int64_t open = onTick(m, std::max<std::int64_t>(tick, close + move(random) * tick * steps));
            const std::int64_t high = onTick(m, std::max(open, close) + wick(random) * tick * steps);
            const std::int64_t low =
                onTick(m, std::max<std::int64_t>(tick, std::min(open, close) - wick(random) * tick * steps));
            Bar bar{dateNumber(year_month_day(day)), 0, open, high, low, close,
                    std::int64_t(volume(random)) * (cycle == 2 ? 1 : 100) * steps};
            switch (cycle) {
            case 5: day = previousTradingDay(day); break;
            case 6: day = previousTradingDay(day - days(unsigned(std::chrono::weekday(day).c_encoding()) - 1)); break;
            case 7: {
                const year_month_day ymd(day);
                day = previousTradingDay(sys_days(ymd.year() / ymd.month() / 1));
                break;
            }
            case 8: {
                const year_month_day ymd(day);
                day = previousTradingDay(sys_days(ymd.year() / January / 1));
                break;
            }
            case 4: // minute bars of `span` minutes, stamped with their start
                minute -= span;
                if (minute < 9 * 60) {
                    day = previousTradingDay(day);
                    minute = 15 * 60 + 30 - span;
                }
                bar.date = dateNumber(year_month_day(day));
                bar.time = (minute / 60 * 100 + minute % 60) * 10000;
                break;
            case 2: // tick bars, a few seconds apart
                tickSecond -= 2 * span;
                if (tickSecond < 9 * 3600) {
                    day = previousTradingDay(day);
                    tickSecond = 15 * 3600 + 30 * 60;
                }
                bar.date = dateNumber(year_month_day(day));
                bar.time = ((tickSecond / 3600 * 100 + tickSecond / 60 % 60) * 100 + tickSecond % 60) * 100;
                break;
            default: break;
            }
            bars.push_back(bar);
            close = open;
        }
        // Oldest first, as the chart appends them.
        std::reverse(bars.begin(), bars.end());
        for (const Bar& b : bars) {
            auto& row = out.addRow();
            row["날짜"] = num(b.date);
            row["시간"] = num(b.time);
            row["시가"] = num(b.o);
            row["고가"] = num(b.h);
            row["저가"] = num(b.l);
            row["종가"] = num(b.c);
            row["거래량"] = num(b.v);
        }
    } else if (trId == "TRN03002" || trId == "TRN03003") {
        const int market = in("시장");
        const std::string code = inText("종목코드");
        const int count = std::clamp(in("데이타건수"), 0, 2000);
        out.set("시장", market);
        out.set("종목코드", code);
        std::mt19937 random(m_seed ^ hashText(code + trId));
        std::uniform_int_distribution<int> flow(-50000, 50000);
        const bool daily = trId == "TRN03002";
        std::vector<int> stamps;
        sys_days day = previousTradingDay(sys_days(fromNumber(m_today)));
        for (int i = 0; i < count; ++i) {
            if (daily) {
                stamps.push_back(dateNumber(year_month_day(day)));
                day = previousTradingDay(day);
            } else {
                const int minute = 9 * 60 + i;
                if (minute > 15 * 60 + 30)
                    break;
                stamps.push_back((minute / 60 * 100 + minute % 60) * 10000);
            }
        }
        if (daily)
            std::reverse(stamps.begin(), stamps.end());
        for (const int stamp : stamps) {
            auto& row = out.addRow();
            row["시간"] = num(stamp);
            for (const char* field : {"데이터1", "데이터2", "데이터3", "데이터4"})
                row[field] = num(static_cast<long long>(flow(random)) * (daily ? 100000 : 1));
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
        out.set("날짜", m_today);
        out.set("시간", nowTime());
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
    const int time = nowTime();
    out.set("종목코드", code);
    out.set("시간", time);
    out.set("날짜", m_today);
    out.set("SEQ", sequence);

    if (trId == "TRN02001" || trId == "TRN02002" || trId == "TRN02004") {
        int market = trId == "TRN02001" ? 1 : trId == "TRN02004" ? 4 : 2;
        if (market == 2)
            market = instrument(code, 2).market == 3 ? 3 : 2;
        Live& s = live(code, market);
        s.trade();
        const std::int64_t tick = tickSize(market, s.price);
        out.set("현재가", s.price);
        out.set("기준가", s.instrument.base);
        out.set("대비", s.price - s.instrument.base);
        out.set("시가", s.open);
        out.set("고가", s.high);
        out.set("저가", s.low);
        out.set("매도가", s.price + tick);
        out.set("매수가", s.price);
        out.set("체결수량", s.lastQuantity);
        out.set("거래량", s.volume);
        out.set("전일거래량", 1234567);
        out.set("시장", market == 3 ? 3 : 2);
        if (trId == "TRN02001") {
            out.set("거래대금", s.money);
            out.set("PER", 1245);
            out.set("PBR", 132);
            out.set("ROE", 1020);
            out.set("외국인날짜", m_today);
            out.set("외국인", 52310);
            out.set("기관날짜", m_today);
            out.set("기관", -10220);
        } else if (trId == "TRN02002") {
            // Sector turnover travels in a 32-bit field (millions of won).
            out.set("거래대금", s.money / 1000000);
            out.set("외국인", 1200);
            out.set("기관", -800);
        } else {
            out.set("거래대금", s.money);
            out.set("전미결제", 250000);
            out.set("미결제", 250000 + s.sequence % 1000);
            out.set("K200", s.price - 15);
            out.set("BASIS", 15);
        }
    } else if (trId == "TRN04001" || trId == "TRN04002") {
        std::mt19937 random(m_seed ^ hashText(code + trId) ^ std::uint32_t(sequence));
        std::uniform_int_distribution<int> flow(-5000, 5000);
        for (const char* field : {"거래량1", "거래대금1", "거래량2", "거래대금2", "거래량3", "거래대금3"})
            out.set(field, static_cast<long long>(flow(random)) * sequence);
    }
    return out.bytes();
}

} // namespace kivservers
