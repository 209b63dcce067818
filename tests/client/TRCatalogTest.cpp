// The screen program's TR definitions file and the definitions reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UKivTRStore.h"

namespace {

struct Catalog {
    TTRItemList rq, sb;
    std::string error;
    bool loaded = LoadTRDefinitions(std::string(KIV_BIN_DIR) + "/S9140_TR.xml", rq, sb, error);
};

struct Layout {
    const char* trid;
    int server;
    int inSize, outSize, rowSize;
    int outFields;
};

// Widths as the catalogue gives them; the sums catch transcription errors.
const Layout kRequests[] = {
    {"TRN01001", 301, 4, 8, 86, 2},   {"TRN01004", 301, 4, 8, 80, 2},
    {"TRN03001", 301, 52, 60, 36, 8}, {"TRN03003", 301, 40, 40, 20, 3},
    {"TRN03002", 301, 40, 40, 28, 3}, {"TRN05001", 301, 8, 12, 40, 3},
    {"TRN05002", 301, 48, 60, 46, 6}, {"TRN05003", 301, 84, 4, 40, 1},
    {"TRN05004", 301, 84, 12, 46, 3},
};
const Layout kSubscriptions[] = {
    {"TRN02001", 301, 1, 114, 0, 25}, {"TRN04001", 301, 1, 62, 0, 9},
    {"TRN02002", 301, 1, 63, 0, 16},  {"TRN04002", 301, 1, 99, 0, 25},
    {"TRN09003", 301, 1, 10094, 0, 7}, {"TRN05002", 301, 48, 60, 46, 6},
    {"SH0", 901, 8, 255, 0, 48},      {"X12", 901, 6, 663, 0, 69},
    {"OH0", 901, 8, 249, 0, 47},      {"MH0", 901, 8, 255, 0, 48},
    {"TRN02004", 301, 1, 84, 0, 19},  {"TRN02002", 301, 1, 63, 0, 16},
};

void expectLayout(TTRItemList& list, const Layout* layout, int count)
{
    ASSERT_EQ(list.Count(), count);
    for (int i = 0; i < count; ++i) {
        const Layout& l = layout[i];
        TTRItem& item = list.Items(i);
        SCOPED_TRACE(l.trid);
        EXPECT_EQ(item.TRID, l.trid);
        EXPECT_EQ(item.Server, l.server);
        EXPECT_EQ(item.InFieldList.RecordSize(), l.inSize);
        EXPECT_EQ(item.OutFieldList.RecordSize(), l.outSize);
        EXPECT_EQ(item.OutArrayList.RecordSize(), l.rowSize);
        EXPECT_EQ(item.OutFieldList.Count(), l.outFields);
        EXPECT_EQ(item.InArrayList.Count(), 0);
        EXPECT_EQ(item.SvcType, 0);
        EXPECT_EQ(item.ClientUse, 0);
        EXPECT_FALSE(item.TRName.empty());
    }
}

// A value each field can carry exactly, and the text it decodes to.
std::string sampleText(const TTRFieldObject& f, int seed)
{
    switch (f.DataType) {
    case dtChar:
        return f.Length >= 4 ? "가" + std::to_string(seed % 100) : std::string(1, char('A' + seed % 26));
    case dtInt:
    case dtLong:
        return f.DataKind == dkCnt ? "2" : std::to_string(-1000 * seed - 7);
    case dtLongLong:
        return std::to_string(5000000000LL + seed);
    default:
        return "";
    }
}

} // namespace

TEST(TRCatalog, HoldsEveryRequestAndSubscriptionDefinition)
{
    Catalog c;
    ASSERT_TRUE(c.loaded) << c.error;
    expectLayout(c.rq, kRequests, std::size(kRequests));
    expectLayout(c.sb, kSubscriptions, std::size(kSubscriptions));

    EXPECT_EQ(c.rq.Items(2).TRName, "제프시세.국내시세.차트종합");
    EXPECT_EQ(c.sb.Items(6).TRName, "타르보증권.선물.호가");
    // The message TR skips one byte before its title and its text.
    TTRItem& message = *c.sb.FindTRItem("TRN09003");
    EXPECT_EQ(message.OutFieldByName("타입").DataType, dtNone);
    EXPECT_EQ(message.OutFieldByName("길이").DataType, dtNone);
    EXPECT_EQ(message.OutFieldByName("메시지").Length, 10000);
    // The investor rows carry two 64-bit values.
    EXPECT_EQ(c.rq.FindTRItem("TRN03002")->OutArrayByName("데이터4")->DataType, dtLongLong);
    EXPECT_EQ(c.rq.FindTRItem("TRN03001")->OutFieldByName("데이타건수").DataKind, dkCnt);
}

TEST(TRCatalog, EveryDefinitionDecodesARecordOfItsOwnLayout)
{
    Catalog c;
    ASSERT_TRUE(c.loaded) << c.error;
    for (TTRItemList* list : {&c.rq, &c.sb}) {
        for (int i = 0; i < list->Count(); ++i) {
            const std::unique_ptr<TTRItem> item = list->Items(i).Clone();
            SCOPED_TRACE(item->TRID);
            std::vector<std::uint8_t> data;
            std::vector<std::string> expected;
            auto put = [&](const TTRFieldObject& f, int seed) {
                const std::string value = sampleText(f, seed);
                std::vector<std::uint8_t> bytes(static_cast<std::size_t>(f.Length), ' ');
                f.EncodeText(value, bytes.data(), false);
                data.insert(data.end(), bytes.begin(), bytes.end());
                expected.push_back(value);
            };
            for (int k = 0; k < item->OutFieldList.Count(); ++k)
                put(item->OutFieldList.Items(k), k);
            const bool hasRows = item->OutArrayList.Count() > 0;
            for (int row = 0; hasRows && row < 2; ++row)
                for (int k = 0; k < item->OutArrayList.Count(); ++k)
                    put(item->OutArrayList.Items(k), 10 * row + k);

            item->RecvBuffer() = data;
            ASSERT_EQ(item->MakeRecvData(), static_cast<int>(data.size()));
            std::size_t n = 0;
            for (int k = 0; k < item->OutFieldList.Count(); ++k)
                EXPECT_EQ(item->OutFieldList.Items(k).Value(), expected[n++]) << k;
            for (int row = 0; hasRows && row < 2; ++row)
                for (int k = 0; k < item->OutArrayList.Count(); ++k)
                    EXPECT_EQ(item->OutArrayList.Items(k).AsString(row), expected[n++]) << row << "/" << k;
        }
    }
}

TEST(TRCatalog, BarHistoryRequestPacksItsInputRecord)
{
    Catalog c;
    ASSERT_TRUE(c.loaded) << c.error;
    const std::unique_ptr<TTRItem> item = c.rq.FindTRItem("TRN03001")->Clone();
    const char* values[] = {"1", "005930", "5", "1", "1", "800"};
    for (int i = 0; i < 6; ++i)
        item->InFieldList.Items(i).SetValue(values[i]);
    ASSERT_EQ(item->MakeSendData(), 52);
    std::vector<std::uint8_t> expected = {1, 0, 0, 0};
    const std::string code = "005930" + std::string(26, ' ');
    expected.insert(expected.end(), code.begin(), code.end());
    expected.insert(expected.end(), {5, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0x20, 0x03, 0, 0});
    EXPECT_EQ(item->SendBuffer(), expected);
}

TEST(TRCatalog, ReaderRefusesMalformedDefinitions)
{
    const auto doc = [](const std::string& field, const std::string& listAttributes = "") {
        return "<root><SBList><TRItem TRID=\"T1\" Server=\"301\"><OutFieldList" + listAttributes + ">" +
               field + "</OutFieldList></TRItem></SBList></root>";
    };
    struct Case {
        std::string xml;
        const char* complaint;
    };
    const Case cases[] = {
        {doc(R"(<Field FieldName="A" DataType="dtInteger" DataKind="dkInt" Length="4"/>)"), "알 수 없는 DataType입니다: dtInteger"},
        {doc(R"(<Field FieldName="A" DataType="dtInt" DataKind="dkNumber" Length="4"/>)"), "알 수 없는 DataKind입니다: dkNumber"},
        {doc(R"(<Field FieldName="A" DataType="dtInt" DataKind="dkInt" Length="2"/>)"), "dtInt의 Length는 4이어야 합니다"},
        {doc(R"(<Field FieldName="A" DataType="dtChar" DataKind="dkStr" Length="10002"/>)"), "1에서 10001 사이"},
        {doc(R"(<Field FieldName="A" DataType="dtChar" DataKind="dkStr"/>)"), "Length 값이 없습니다"},
        {doc(R"(<Field FieldName="A" DataType="dtInt" DataKind="dkFlt" Length="4" DivValue="0"/>)"), "DivValue"},
        {doc(R"(<Field FieldName="A" DataType="dtChar" DataKind="dkStr" Length="x"/>)"), "Length 값이 숫자가 아닙니다: x"},
        {doc(R"(<Field FieldName="A" DataType="dtChar" DataKind="dkStr" Length="3"/>)", " RecordSize=\"4\""),
         "RecordSize 4이(가) 필드 길이의 합 3"},
        {doc(R"(<Fields/>)"), "여기에 올 수 없는 항목입니다"},
        {"<root><RQList><TRItem Server=\"1\"/></RQList></root>", "TRID 값이 없습니다"},
        {"<root><RQList><TRItem TRID=\"T\"/></RQList></root>", "Server 값이 없습니다"},
        {"<other/>", "최상위 항목 root가 없습니다"},
        {"<root><RQList>", "XML이 아니거나 잘린 파일입니다 (13바이트 위치: 여는 태그와 닫는 태그가 맞지 않습니다)"},
    };
    for (const Case& c : cases) {
        TTRItemList rq, sb;
        std::string error;
        EXPECT_FALSE(LoadTRDefinitionsFromText(c.xml, rq, sb, error)) << c.xml;
        EXPECT_NE(error.find(c.complaint), std::string::npos) << error;
        EXPECT_EQ(rq.Count() + sb.Count(), 0) << c.xml;
    }

    TTRItemList rq, sb;
    std::string error;
    EXPECT_FALSE(LoadTRDefinitions("/nonexistent/TR.xml", rq, sb, error));
    EXPECT_NE(error.find("/nonexistent/TR.xml"), std::string::npos);
}

TEST(TRCatalog, ReadItemsJoinTheListsOwnerAndEvent)
{
    struct Owner : TTRItemOwner {
        bool UseTrim() const override { return true; }
    } owner;
    TTRItemList rq(&owner), sb(&owner);
    int events = 0;
    sb.OnRecvData = [&](void*, TTRItem*, const std::string&, int, int, int, const std::string&) { ++events; };
    std::string error;
    ASSERT_TRUE(LoadTRDefinitionsFromText(
        R"(<root><SBList><TRItem TRID="T1" Server="7" Subject="AB">
             <InFieldList><Field FieldName="C" DataType="dtChar" DataKind="dkStr" Length="4" Value="  x"/></InFieldList>
             <OutFieldList><Field FieldName="K" DataType="dtInt" DataKind="dkOpt" Length="4">
               <Opt Value="1" Disp="매수"/><Opt Value="2" Disp="매도"/></Field></OutFieldList>
           </TRItem></SBList></root>)",
        rq, sb, error))
        << error;
    ASSERT_EQ(sb.Count(), 1);
    TTRItem& item = sb.Items(0);
    EXPECT_EQ(item.Owner(), &owner);
    EXPECT_EQ(item.Subject().size(), 32u);
    EXPECT_EQ(item.OutFieldByName("K").OptDisp, (std::vector<std::string>{"매수", "매도"}));
    ASSERT_EQ(item.MakeSendData(), 4);
    EXPECT_EQ(std::string(item.SendBuffer().begin(), item.SendBuffer().end()), "x   "); // trimmed by the owner
    item.RecvBuffer() = {2, 0, 0, 0};
    item.MakeRecvData();
    EXPECT_EQ(item.OutFieldByName("K").Value(), "매도");
    EXPECT_EQ(events, 1);
}
