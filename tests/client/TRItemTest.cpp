// TR records: value texts, packing the input side, decoding the output side,
// rows, resets and clones.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TRFieldHelpers.h"
#include "UKivTRItem.h"
#include "platform/text.h"

namespace {

using clienttest::addArray;
using clienttest::addField;
using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

class TrimOwner : public TTRItemOwner {
public:
    explicit TrimOwner(bool trim) : trim_(trim) {}
    bool UseTrim() const override { return trim_; }

private:
    bool trim_;
};

std::string hex(const Bytes& b)
{
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (auto c : b) {
        s += digits[c >> 4];
        s += digits[c & 15];
        s += ' ';
    }
    return s;
}

} // namespace

TEST(TRField, ValueIsPaddedByCharactersAndGettersDoNotTrim)
{
    TTRItem item;
    TTRField& f = addField(item.InFieldList, "F", dtChar, dkStr, 6);
    f.SetValue("12");
    EXPECT_EQ(f.Value(), "12    ");
    EXPECT_EQ(f.AsString(), "12    ");
    EXPECT_EQ(f.AsInteger(), 0);

    f.SetValue("가");
    EXPECT_EQ(f.Value(), "가     "); // one character and five blanks
    f.SetValue("12345678");
    EXPECT_EQ(f.Value(), "12345678"); // longer text kept whole

    item.SetSubject("005930");
    EXPECT_EQ(item.Subject(), "005930" + std::string(26, ' '));
}

TEST(TRField, NumberTextsAcceptSignAndDigitsOnly)
{
    struct Case {
        const char* text;
        int asInt;
        std::int64_t asInt64;
        double asDouble;
    };
    const Case cases[] = {
        {"42", 42, 42, 42},
        {"+12", 12, 12, 12},
        {"-5", -5, -5, -5},
        {" 5", 0, 0, 0},
        {"5 ", 0, 0, 0},
        {"1.5", 0, 0, 1.5},
        {"-0.25", 0, 0, -0.25},
        {"2147483648", 0, 2147483648LL, 2147483648.0},
        {"9223372036854775808", 0, 0, 9223372036854775808.0},
        {"1e3", 0, 0, 0},
        {"abc", 0, 0, 0},
        {"", 0, 0, 0},
        {"-", 0, 0, 0},
        {".", 0, 0, 0},
    };
    TTRItem item;
    TTRField& f = addField(item.OutFieldList, "F", dtChar, dkStr, 0);
    for (const Case& c : cases) {
        f.SetValue(c.text);
        EXPECT_EQ(f.AsInteger(), c.asInt) << c.text;
        EXPECT_EQ(f.AsInt64(), c.asInt64) << c.text;
        EXPECT_DOUBLE_EQ(f.AsDouble(), c.asDouble) << c.text;
    }
}

TEST(TRItem, PacksEachTypeAtItsWidth)
{
    struct Case {
        const char* name;
        TDataType type;
        TDataKind kind;
        int length;
        std::string value;
        bool trim;
        Bytes expected;
    };
    const std::string ganada = "가나다"; // CP949 B0A1 B3AA B4D9
    const Case cases[] = {
        {"text", dtChar, dkStr, 6, "005930", false, bytesOf("005930")},
        {"text trimmed", dtChar, dkStr, 6, "  AB", true, bytesOf("AB    ")},
        {"text untrimmed", dtChar, dkStr, 6, "  AB", false, bytesOf("  AB  ")},
        {"hangul cut on a character", dtChar, dkStr, 5, ganada, false, {0xB0, 0xA1, 0xB3, 0xAA, ' '}},
        {"int", dtInt, dkInt, 4, "12", false, {12, 0, 0, 0}},
        {"int -1", dtLong, dkInt, 4, "-1", false, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"int not a number", dtInt, dkInt, 4, "x1", false, {0, 0, 0, 0}},
        {"int64 beyond 32 bits", dtLongLong, dkInt, 8, "4294967296", false, {0, 0, 0, 0, 1, 0, 0, 0}},
        {"int64 -1", dtLongLong, dkInt, 8, "-1", false, Bytes(8, 0xFF)},
        {"double", dtDouble, dkFlt, 8, "1.5", false, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
        {"float is 8 bytes", dtFloat, dkFlt, 8, "-2", false, {0, 0, 0, 0, 0, 0, 0, 0xC0}},
        {"separator", dtChar, dkAtr, 1, "Z", false, {0x1C}},
        {"none keeps blanks", dtNone, dkInt, 3, "123", false, bytesOf("   ")},
    };
    for (const Case& c : cases) {
        TrimOwner owner(c.trim);
        TTRItem item(&owner);
        addField(item.InFieldList, "F", c.type, c.kind, c.length).SetValue(c.value);
        ASSERT_EQ(item.MakeSendData(), c.length) << c.name;
        EXPECT_EQ(hex(item.SendBuffer()), hex(c.expected)) << c.name;
    }
}

TEST(TRItem, PackedFieldsFollowOneAnotherAndOptionCodesBecomeTexts)
{
    TTRItem item;
    addField(item.InFieldList, "A", dtChar, dkStr, 3).SetValue("가나"); // 4 bytes into 3
    TTRField& opt = addField(item.InFieldList, "B", dtChar, dkOpt, 2);
    opt.OptValue = {"1", "2"};
    opt.OptDisp = {"X", "Y"};
    addField(item.InFieldList, "C", dtInt, dkInt, 4).SetValue("258");
    // The Value setter pads "2" to "2 ", which matches no code exactly.
    opt.SetValue("2");
    ASSERT_EQ(item.MakeSendData(), 9);
    EXPECT_EQ(hex(item.SendBuffer()), hex({0xB0, 0xA1, ' ', '2', ' ', 2, 1, 0, 0}));

    TTRItem exact;
    TTRField& o = addField(exact.InFieldList, "B", dtChar, dkOpt, 1);
    o.OptValue = {"1", "2"};
    o.OptDisp = {"X", "Y"};
    o.SetValue("2");
    ASSERT_EQ(exact.MakeSendData(), 1);
    EXPECT_EQ(exact.SendBuffer(), bytesOf("Y"));
    EXPECT_EQ(o.Value(), "Y"); // the field keeps the display text
}

TEST(TRItem, InputRowsAreSizedByTheCountFieldAndPackedAsText)
{
    TTRItem item;
    addField(item.InFieldList, "N", dtInt, dkCnt, 4).SetValue("2");
    TTRFieldArray& a = addArray(item.InArrayList, "A", dtChar, dkStr, 4);
    TTRFieldArray& b = addArray(item.InArrayList, "B", dtInt, dkInt, 4);
    a.ValueList = {"AB", "가나다"};
    b.ValueList = {"7"}; // the second row of B is empty
    ASSERT_EQ(item.InArrayList.RecordCount(), 0);

    ASSERT_EQ(item.MakeSendData(), 4 + 2 * 8);
    Bytes expected = {2, 0, 0, 0};
    for (auto c : std::string("AB  7   ")) expected.push_back(static_cast<std::uint8_t>(c));
    for (auto c : {0xB0, 0xA1, 0xB3, 0xAA}) expected.push_back(static_cast<std::uint8_t>(c));
    for (auto c : std::string("    ")) expected.push_back(static_cast<std::uint8_t>(c));
    EXPECT_EQ(hex(item.SendBuffer()), hex(expected));
    EXPECT_EQ(item.InArrayList.RecordCount(), 2);
}

TEST(TRItem, RecordsThatAreEmptyOrTooLargeAreNotPacked)
{
    TTRItem item;
    EXPECT_EQ(item.MakeSendData(), 0);

    TTRField& f = addField(item.InFieldList, "F", dtChar, dkStr, 4);
    f.SetValue("OLD");
    ASSERT_EQ(item.MakeSendData(), 4);

    addField(item.InFieldList, "G", dtChar, dkStr, kMaxCharLength);
    addField(item.InFieldList, "H", dtChar, dkStr, kMaxSendData - 4 - kMaxCharLength);
    f.SetValue("NEW");
    EXPECT_EQ(item.MakeSendData(), kMaxSendData);
    addField(item.InFieldList, "I", dtChar, dkStr, 1); // 65541 bytes
    EXPECT_EQ(item.MakeSendData(), 0);
    EXPECT_EQ(item.SendLength(), kMaxSendData); // the previous buffer stays

    // Rows that would pass the limit: refused after the count is known,
    // and nothing is written beyond the buffer.
    TTRItem rows;
    addField(rows.InFieldList, "N", dtInt, dkCnt, 4).SetValue("7");
    addArray(rows.InArrayList, "A", dtChar, dkStr, 10000);
    EXPECT_EQ(rows.MakeSendData(), 0);
    rows.InFieldList.Items(0).SetValue("6");
    EXPECT_EQ(rows.MakeSendData(), 60004);
}

TEST(TRField, DecodesByTypeAndKind)
{
    struct Case {
        const char* name;
        TDataType type;
        TDataKind kind;
        int length;
        Bytes data;
        std::string expected;
        int divValue = 1;
        int fixedPos = 0;
    };
    const std::string ga = "가";
    Bytes hangulText = {' ', 0xB0, 0xA1, 'x', 0, 'y'};
    Bytes utf8Text(ga.begin(), ga.end());
    utf8Text.push_back(' ');
    const Case cases[] = {
        {"int -1", dtInt, dkInt, 4, {0xFF, 0xFF, 0xFF, 0xFF}, "-1"},
        {"int as text kind", dtInt, dkStr, 4, {0xFF, 0xFF, 0xFF, 0xFF}, ""},
        {"int count", dtInt, dkCnt, 4, {3, 0, 0, 0}, "3"},
        {"int as decimal", dtInt, dkFlt, 4, {0x39, 0x30, 0, 0}, "123.45", 100, 2},
        {"int64", dtLongLong, dkInt, 8, {0, 0, 0, 0, 1, 0, 0, 0}, "4294967296"},
        {"int64 as text kind", dtLongLong, dkStr, 8, Bytes(8, 0xFF), ""},
        {"double", dtDouble, dkFlt, 8, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, "1.5", 1, 1},
        {"double as int kind", dtFloat, dkInt, 8, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, ""},
        {"none", dtNone, dkInt, 2, {'1', '2'}, ""},
        {"text to first zero, trimmed", dtChar, dkStr, 10, bytesOf(std::string_view(" ABC\0xyz  ", 10)), "ABC"},
        {"hangul text", dtChar, dkStr, 6, hangulText, ga + "x"},
        {"text as int", dtChar, dkInt, 5, bytesOf(" 42  "), "42"},
        {"text not an int", dtChar, dkInt, 3, bytesOf("4 2"), "0"},
        {"text as decimal", dtChar, dkFlt, 5, bytesOf("12345"), "123.45", 100, 2},
        {"separator", dtChar, dkAtr, 1, {0x1C}, ""},
        {"utf-8 text", dtChar, dkUtf, 4, utf8Text, ga},
    };
    for (const Case& c : cases) {
        TTRField f;
        f.DataType = c.type;
        f.DataKind = c.kind;
        f.Length = c.length;
        f.DivValue = c.divValue;
        f.FixedPos = c.fixedPos;
        EXPECT_EQ(f.RecvData(c.data.data()), c.length) << c.name;
        EXPECT_EQ(f.Value(), c.expected) << c.name;
    }
}

TEST(TRField, DecodesOptionCodes)
{
    TTRField f;
    f.OptValue = {"1", "2", "x"};
    f.OptDisp = {"매수", "매도", "엑스"};
    f.DataType = dtInt;
    f.DataKind = dkOpt;
    f.Length = 4;
    const Bytes two = {2, 0, 0, 0}, three = {3, 0, 0, 0}, minus999 = {0x19, 0xFC, 0xFF, 0xFF};
    f.RecvData(two.data());
    EXPECT_EQ(f.Value(), "매도");
    f.RecvData(three.data());
    EXPECT_EQ(f.Value(), "");
    f.RecvData(minus999.data()); // a code that is not a number counts as -999
    EXPECT_EQ(f.Value(), "엑스");

    f.DataType = dtChar;
    f.Length = 2;
    f.RecvData(bytesOf(" 1").data());
    EXPECT_EQ(f.Value(), "매수");
    f.RecvData(bytesOf("9 ").data());
    EXPECT_EQ(f.Value(), "9");
}

namespace {

// An output side of one scalar count field and two array fields of 6 and 4
// bytes, recording every receive event.
struct RowsFixture {
    TTRItem item;
    std::vector<std::string> events;

    RowsFixture()
    {
        addField(item.OutFieldList, "N", dtInt, dkCnt, 4);
        addArray(item.OutArrayList, "CODE", dtChar, dkStr, 6);
        addArray(item.OutArrayList, "PRICE", dtInt, dkInt, 4);
        item.TRID = "TRN00000";
        item.SvcType = 4;
        item.ClientUse = 77;
        item.SetRecvData = [this](void* sender, TTRItem* it, const std::string& trid, int svc,
                                  int clientUse, int state, const std::string& msg) {
            EXPECT_EQ(sender, it);
            events.push_back(trid + "/" + std::to_string(svc) + "/" + std::to_string(clientUse) +
                             "/" + std::to_string(state) + "/" + msg);
        };
    }

    // A record: the count, then `rows` rows of "CODEnn" and nn, cut to `bytes`.
    void receive(int count, int rows, std::size_t bytes)
    {
        Bytes data = {static_cast<std::uint8_t>(count), 0, 0, 0};
        for (int r = 0; r < rows; ++r) {
            const std::string code = "CODE0" + std::to_string(r);
            data.insert(data.end(), code.begin(), code.end());
            data.insert(data.end(), {static_cast<std::uint8_t>(r + 10), 0, 0, 0});
        }
        data.resize(std::min(bytes, data.size()));
        item.RecvBuffer() = data;
    }

    std::vector<std::string>& codes() { return item.OutArrayByName("CODE")->ValueList; }
    std::vector<std::string>& prices() { return item.OutArrayByName("PRICE")->ValueList; }
};

} // namespace

TEST(TRItem, DecodesRowsByTheCountFieldAndKeepsPartialRowsOfShortData)
{
    RowsFixture f;
    f.receive(3, 3, 34);
    EXPECT_EQ(f.item.MakeRecvData(), 34);
    EXPECT_EQ(f.codes(), (std::vector<std::string>{"CODE00", "CODE01", "CODE02"}));
    EXPECT_EQ(f.prices(), (std::vector<std::string>{"10", "11", "12"}));
    EXPECT_EQ(f.item.OutArrayList.RecordCount(), 3);
    EXPECT_EQ(f.item.OutArrayByName("PRICE")->AsInteger(2), 12);
    EXPECT_EQ(f.item.OutArrayByName("PRICE")->AsInteger(3), 0);
    EXPECT_EQ(f.item.OutArrayByName("CODE")->AsString(-1), "");

    // 26 bytes after the count: rows 0 and 1 whole, row 2 its first field only.
    f.receive(3, 3, 4 + 26);
    EXPECT_EQ(f.item.MakeRecvData(), -1);
    EXPECT_EQ(f.codes(), (std::vector<std::string>{"CODE00", "CODE01", "CODE02"}));
    EXPECT_EQ(f.prices(), (std::vector<std::string>{"10", "11"}));

    // The event fires every time, with ClientUse 0 whatever the item holds.
    EXPECT_EQ(f.events, (std::vector<std::string>{"TRN00000/4/0/0/", "TRN00000/4/0/0/"}));
}

TEST(TRItem, RecordWithoutRowDataKeepsTheRowsAndShortScalarsKeepOldValues)
{
    RowsFixture f;
    f.receive(2, 2, 100);
    ASSERT_EQ(f.item.MakeRecvData(), 24);

    f.receive(5, 0, 4); // the count only: the rows stay
    EXPECT_EQ(f.item.MakeRecvData(), 4);
    EXPECT_EQ(f.codes().size(), 2u);

    TTRItem item;
    addField(item.OutFieldList, "A", dtInt, dkInt, 4);
    addField(item.OutFieldList, "B", dtInt, dkInt, 4);
    item.RecvBuffer() = {1, 0, 0, 0, 2, 0, 0, 0};
    ASSERT_EQ(item.MakeRecvData(), 8);
    item.RecvBuffer() = {5, 0, 0, 0, 6, 0};
    EXPECT_EQ(item.MakeRecvData(), -1);
    EXPECT_EQ(item.OutFieldByName("A").Value(), "5");
    EXPECT_EQ(item.OutFieldByName("B").Value(), "2");
}

TEST(TRItem, FailedReplyClearsTheOutputSide)
{
    RowsFixture f;
    TTRField& name = addField(f.item.OutFieldList, "NAME", dtChar, dkStr, 4);
    TTRField& qty = addField(f.item.OutFieldList, "QTY", dtChar, dkInt, 4);
    f.receive(1, 0, 4);
    Bytes data = {1, 0, 0, 0, 'A', 'B', 'C', 'D', '1', '2', ' ', ' ', 'C', 'O', 'D', 'E', '0', '0', 9, 0, 0, 0};
    f.item.RecvBuffer() = data;
    ASSERT_EQ(f.item.MakeRecvData(), static_cast<int>(data.size()));
    ASSERT_EQ(name.Value(), "ABCD");

    f.item.RecvState = -1;
    f.item.RecvMsg = "제한시간 내에 응답을 받지 못했습니다.";
    EXPECT_EQ(f.item.MakeRecvData(), 0);
    EXPECT_EQ(name.Value(), "");
    EXPECT_EQ(qty.Value(), "0");
    EXPECT_EQ(f.item.OutFieldByName("N").Value(), "");
    EXPECT_EQ(f.item.OutArrayList.RecordCount(), 0);
    EXPECT_TRUE(f.codes().empty());
    EXPECT_EQ(f.events.back(), "TRN00000/4/0/-1/제한시간 내에 응답을 받지 못했습니다.");
}

TEST(TRItem, CloneIsIndependentAndCarriesNoSerialOrBuffers)
{
    RowsFixture f;
    TrimOwner owner(true);
    f.item.SetOwner(&owner);
    f.item.Server = 301;
    f.item.Serial = 9;
    f.item.TRName = "a.b.c";
    f.item.Section = "S";
    f.item.SetSubject("005930");
    f.item.OutArrayList.TableName = "T";
    addField(f.item.InFieldList, "IN", dtChar, dkStr, 4).SetValue("X");
    f.item.OutFieldByName("N").OptValue = {"1"};
    f.receive(1, 1, 100);
    f.item.MakeRecvData();
    f.item.MakeSendData();

    const std::unique_ptr<TTRItem> clone = f.item.Clone();
    EXPECT_EQ(clone->Owner(), &owner);
    EXPECT_EQ(clone->Server, 301);
    EXPECT_EQ(clone->Serial, 0);
    EXPECT_EQ(clone->TRID, "TRN00000");
    EXPECT_EQ(clone->TRName, "a.b.c");
    EXPECT_EQ(clone->Section, "S");
    EXPECT_EQ(clone->ClientUse, 77);
    EXPECT_EQ(clone->Subject(), f.item.Subject());
    EXPECT_EQ(clone->InFieldByName("IN").Value(), "X   ");
    EXPECT_EQ(clone->OutFieldByName("N").OptValue, std::vector<std::string>{"1"});
    EXPECT_EQ(clone->OutArrayByName("CODE")->ValueList, std::vector<std::string>{"CODE00"});
    EXPECT_EQ(clone->OutArrayList.RecordCount(), 1);
    EXPECT_EQ(clone->OutArrayList.TableName, "T");  // the rows it receives go to that table
    EXPECT_EQ(clone->SendLength(), 0);
    EXPECT_TRUE(clone->RecvBuffer().empty());
    EXPECT_EQ(clone->InFieldList.Items(0).Item(), clone.get());

    clone->InFieldByName("IN").SetValue("Y");
    clone->OutArrayByName("CODE")->ValueList.clear();
    EXPECT_EQ(f.item.InFieldByName("IN").Value(), "X   ");
    EXPECT_EQ(f.codes().size(), 1u);

    // The clone's event is the definition's.
    clone->RecvBuffer() = {0, 0, 0, 0};
    clone->MakeRecvData();
    EXPECT_EQ(f.events.size(), 2u);
}

TEST(TRItem, MissingNamesGiveTheSpareFieldOrNothing)
{
    TTRItem item;
    addField(item.InFieldList, "A", dtChar, dkStr, 2);
    TTRField& spare = item.InFieldByName("a"); // names compare exactly
    EXPECT_EQ(spare.Item(), nullptr);
    spare.SetValue("123");
    EXPECT_EQ(item.InFieldByName("nothing").AsInteger(), 0);
    EXPECT_EQ(item.InFieldByName("nothing").Value(), "");
    EXPECT_EQ(item.InArrayByName("A"), nullptr);
    EXPECT_EQ(item.MakeSendData(), 2);
    EXPECT_EQ(item.SendBuffer(), bytesOf("  "));
}

TEST(TRItemList, FindsItemsByIdPositionAndTrimmedSubject)
{
    TTRItemList list;
    TTRItem& a = list.Add();
    a.TRID = "TRN02001";
    a.SetSubject("005930");
    TTRItem& b = list.Add();
    b.TRID = "TRN02001";
    b.SetSubject("000660");
    EXPECT_EQ(list.FindTRItem("TRN02001"), &a);
    EXPECT_EQ(list.FindTRItem("TRN99999", 1), &b);
    EXPECT_EQ(list.FindTRItem("TRN02001", 2), nullptr);
    EXPECT_EQ(list.FindTRItem("TRN02001", "000660"), &b);
    EXPECT_EQ(list.FindTRItem("TRN02001", "000660 "), nullptr); // only the stored subject is trimmed
    EXPECT_TRUE(list.Remove(&a));
    EXPECT_EQ(list.FindTRItem("TRN02001"), &b);
}

// A count far beyond the data: the rows carried are what the data hold.
TEST(TRItem, RowsCarriedStopAtTheData)
{
    RowsFixture f;
    f.receive(3, 3, 34);
    ASSERT_EQ(f.item.MakeRecvData(), 34);
    EXPECT_EQ(f.item.OutArrayList.RowsCarried(), 3);
    f.receive(3, 3, 4 + 26); // two whole rows and a part
    f.item.MakeRecvData();
    EXPECT_EQ(f.item.OutArrayList.RowsCarried(), 2);
    f.receive(5, 0, 4); // no row data: the old rows stay, none carried
    f.item.MakeRecvData();
    EXPECT_EQ(f.item.OutArrayList.RowsCarried(), 0);

    Bytes data = {0x40, 0x4B, 0x4C, 0x00}; // 5 000 000
    for (const char* row : {"CODE00\x0A\0\0\0", "CODE01\x0B\0\0\0"})
        data.insert(data.end(), row, row + 10);
    f.item.RecvBuffer() = data;
    EXPECT_EQ(f.item.MakeRecvData(), -1);
    EXPECT_EQ(f.item.OutArrayList.RecordCount(), 5000000);
    EXPECT_EQ(f.item.OutArrayList.RowsCarried(), 2);
    EXPECT_EQ(f.prices(), (std::vector<std::string>{"10", "11"}));
}
