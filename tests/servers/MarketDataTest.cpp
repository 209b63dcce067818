// The market data of the stand-in server 301: records laid out by the TR
// definitions, prices on the exchange's tick grid, a deterministic walk.
#include <gtest/gtest.h>

#include <memory>

#include "MarketData.h"
#include "UKivTRStore.h"

using kivservers::MarketData;

namespace {

struct Definitions {
    TTRItemList rq, sb;
    std::string error;
    bool loaded = LoadTRDefinitions(std::string(KIV_BIN_DIR) + "/S9140_TR.xml", rq, sb, error);
};

std::unique_ptr<TTRItem> decode(const TTRItem& def, const std::string& data)
{
    std::unique_ptr<TTRItem> item = def.Clone();
    item->RecvBuffer().assign(data.begin(), data.end());
    EXPECT_EQ(item->MakeRecvData(), static_cast<int>(data.size())) << def.TRID;
    return item;
}

} // namespace

TEST(MarketData, TickSizesFollowThePriceBands)
{
    const std::pair<std::int64_t, std::int64_t> stock[] = {
        {1, 1},       {1999, 1},     {2000, 5},     {4999, 5},      {5000, 10},     {19999, 10},
        {20000, 50},  {49999, 50},   {50000, 100},  {199999, 100},  {200000, 500},  {499999, 500},
        {500000, 1000}, {2000000, 1000}};
    for (const auto& [price, tick] : stock)
        EXPECT_EQ(kivservers::tickSize(1, price), tick) << price;
    EXPECT_EQ(kivservers::tickSize(2, 260000), 1); // 0.01 point
    EXPECT_EQ(kivservers::tickSize(3, 85000), 1);
    EXPECT_EQ(kivservers::tickSize(4, 34570), 5); // 0.05 point
}

// Every request of the catalogue is answered with a record its own
// definition decodes whole.
TEST(MarketData, EveryRequestIsAnsweredInItsOwnLayout)
{
    Definitions defs;
    ASSERT_TRUE(defs.loaded) << defs.error;
    MarketData market;
    std::string error;
    ASSERT_TRUE(market.load(std::string(KIV_BIN_DIR) + "/S9140_TR.xml", error)) << error;
    for (int i = 0; i < defs.rq.Count(); ++i) {
        const std::unique_ptr<TTRItem> request = defs.rq.Items(i).Clone();
        SCOPED_TRACE(request->TRID);
        const char* inputs[] = {"1", "005930", "5", "1", "1", "30"};
        for (int k = 0; k < request->InFieldList.Count() && k < 6; ++k)
            request->InFieldList.Items(k).SetValue(request->TRID == "TRN03001" ? inputs[k] : k == 1 ? "005930" : "1");
        if (request->TRID == "TRN03002" || request->TRID == "TRN03003")
            request->InFieldByName("데이타건수").SetValue("30");
        ASSERT_GT(request->MakeSendData(), 0);
        const std::vector<std::uint8_t>& in = request->SendBuffer();
        const std::string data = market.reply(request->TRID, comproc::Bytes(in.data(), in.size()));
        const std::unique_ptr<TTRItem> reply = decode(defs.rq.Items(i), data);
        if (request->TRID == "TRN03001" || request->TRID == "TRN03002" || request->TRID == "TRN03003") {
            EXPECT_EQ(reply->OutArrayList.RecordCount(), 30);
        }
        if (request->TRID == "TRN05001") {
            EXPECT_EQ(reply->OutArrayByName("전략명")->AsString(0), "골든크로스");
        }
    }
}

TEST(MarketData, PushesWalkOnTheTickGridAndRepeatForTheSameSeed)
{
    Definitions defs;
    ASSERT_TRUE(defs.loaded) << defs.error;
    MarketData a, b(77);
    MarketData again;
    std::string error;
    for (MarketData* m : {&a, &b, &again})
        ASSERT_TRUE(m->load(std::string(KIV_BIN_DIR) + "/S9140_TR.xml", error)) << error;
    const TTRItem& stock = *defs.sb.FindTRItem("TRN02001");
    std::int64_t volume = 0;
    bool differs = false;
    for (long n = 1; n <= 200; ++n) {
        // The time field follows the clock; the walk follows the seed.
        const std::unique_ptr<TTRItem> item = decode(stock, a.push("TRN02001", "005930", n));
        const std::int64_t price = item->OutFieldByName("현재가").AsInt64();
        EXPECT_EQ(decode(stock, again.push("TRN02001", "005930", n))->OutFieldByName("현재가").AsInt64(), price);
        differs = differs || decode(stock, b.push("TRN02001", "005930", n))->OutFieldByName("현재가").AsInt64() != price;
        EXPECT_EQ(price % kivservers::tickSize(1, price), 0) << price;
        EXPECT_EQ(item->OutFieldByName("대비").AsInt64(), price - 71000);
        EXPECT_LE(item->OutFieldByName("저가").AsInt64(), price);
        EXPECT_GE(item->OutFieldByName("고가").AsInt64(), price);
        EXPECT_GT(item->OutFieldByName("거래량").AsInt64(), volume);
        volume = item->OutFieldByName("거래량").AsInt64();
        EXPECT_EQ(item->OutFieldByName("종목코드").AsString(), "005930");
    }
    EXPECT_TRUE(differs);

    // Futures turnover outgrows 32 bits within a few pushes.
    const TTRItem& futures = *defs.sb.FindTRItem("TRN02004");
    std::int64_t money = 0;
    for (long n = 1; n <= 100; ++n)
        money = decode(futures, a.push("TRN02004", "10100000", n))->OutFieldByName("거래대금").AsInt64();
    EXPECT_GT(money, std::int64_t(1) << 31);
}
