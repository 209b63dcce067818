// Headers, blocks and counters of the client message protocol.
#include <gtest/gtest.h>

#include <cstring>

#include "Protocol.h"

using namespace comproc;

namespace {

// Copies n raw bytes from offset `at` so fixed-width text fields can be compared as strings.
std::string text(const Packet& p, std::size_t at, std::size_t n)
{
    return std::string(reinterpret_cast<const char*>(p.data() + at), n);
}

} // namespace

TEST(Protocol, HeaderFieldsSitAtTheirBytePositions)
{
    // The packet starts blank, so every field the test never sets must still read as spaces: the
    // reserved bytes 48 to 53, 56 to 59 and 84 to 87.
    Packet p = blankPacket(hdr::ReplySize + 3);
    setDataLength(p, 87);
    setServerNo(p, 301);
    setTrId(p, "TRN03001");
    setSubject(p, "1.005930");
    setSvcType(p, SVC_REPLY);
    setSubjectFlag(p, 'Y');
    // Binary fields are stored little-endian: 0x01020304 lands as bytes 04 03 02 01 at offsets 72
    // to 75.
    putInt32(p, hdr::ClientUse, 0x01020304);
    setClientWindow(p, 0x7FFFFFF0);
    // 10000000 is 0x00989680, so offsets 80 to 83 hold 80 96 98 00.
    setRequestKey(p, 10000000);
    // The result code is four ASCII digits written straight into the packet, and it reads back as
    // the integer 12.
    std::memcpy(p.data() + hdr::ResultCode, "0012", 4);

    EXPECT_EQ(text(p, 0, 5), "00087");
    EXPECT_EQ(text(p, 5, 3), "301");
    EXPECT_EQ(text(p, 8, 8), "TRN03001");
    EXPECT_EQ(text(p, 16, 32), "1.005930" + std::string(24, ' '));
    EXPECT_EQ(text(p, 48, 6), "      ");  // reserved bytes stay blank
    EXPECT_EQ(p[54], '4');
    EXPECT_EQ(p[55], 'Y');
    EXPECT_EQ(text(p, 56, 4), "    ");
    EXPECT_EQ((std::vector<std::uint8_t>(p.begin() + 72, p.begin() + 76)), (std::vector<std::uint8_t>{4, 3, 2, 1}));
    EXPECT_EQ((std::vector<std::uint8_t>(p.begin() + 76, p.begin() + 80)),
              (std::vector<std::uint8_t>{0xF0, 0xFF, 0xFF, 0x7F}));
    EXPECT_EQ((std::vector<std::uint8_t>(p.begin() + 80, p.begin() + 84)),
              (std::vector<std::uint8_t>{0x80, 0x96, 0x98, 0x00}));
    EXPECT_EQ(text(p, 84, 4), "    ");

    const PacketView v(p);
    EXPECT_EQ(v.dataLength(), 87);
    EXPECT_EQ(v.serverNo(), 301);
    EXPECT_EQ(v.trId(), "TRN03001");
    EXPECT_EQ(v.subjectText(), "1.005930" + std::string(24, ' '));  // trailing blanks belong to the identity
    EXPECT_EQ(v.svcType(), SVC_REPLY);
    EXPECT_EQ(v.clientUse(), 0x01020304);
    EXPECT_EQ(v.clientWindow(), 0x7FFFFFF0);
    EXPECT_EQ(v.requestKey(), 10000000);
    EXPECT_EQ(v.resultCode(), 12);
}

TEST(Protocol, DataLengthMustBeFiveDigits)
{
    struct Case { const char* field; int expected; };
    // Only five plain digits are accepted; a sign, a leading blank or a letter makes dataLength
    // return -1.
    for (const Case c : {Case{"00084", 84}, Case{"99999", 99999}, Case{"-0001", -1}, Case{" 0084", -1},
                         Case{"0008a", -1}}) {
        Packet p = blankPacket(hdr::RequestSize);
        std::memcpy(p.data(), c.field, 5);
        EXPECT_EQ(PacketView(p).dataLength(), c.expected) << c.field;
    }
}

TEST(Protocol, CountersRunInHundredsAndWrapAfterTenMillion)
{
    CSerialCounter c;
    // The counter steps by 100, and its first value is 200.
    EXPECT_EQ(c.next(), 200);
    EXPECT_EQ(c.next(), 300);
    c.setCurrent(9999800);
    EXPECT_EQ(c.next(), 9999900);
    // 10000000 is still returned; the call after it wraps to 200, not to 0 or 100.
    EXPECT_EQ(c.next(), 10000000);
    EXPECT_EQ(c.next(), 200);
    EXPECT_EQ(c.next(), 300);
}

TEST(Protocol, LoginValuesEndAtTheFirstBlankOrZero)
{
    Packet block = blankPacket(LoginBlockSize);
    std::memcpy(block.data(), "21  ", 4);
    std::memcpy(block.data() + 4, "user01", 6);
    // The blank after "pa" ends the password, so "ss" is dropped.
    std::memcpy(block.data() + 36, "pa ss", 5);
    block[56] = 'k';
    // A zero byte ends the value just as a blank does, so the 'x' after it is ignored.
    block[57] = 0;
    block[58] = 'x';
    LoginBlock login;
    ASSERT_TRUE(LoginBlock::parse(block, login));
    EXPECT_EQ(fieldValue(login.groupId), "21");
    EXPECT_EQ(fieldValue(login.userId), "user01");
    EXPECT_EQ(fieldValue(login.passWd), "pa");
    EXPECT_EQ(fieldValue(login.publicKey), "k");
    // A buffer shorter than the login block is refused.
    EXPECT_FALSE(LoginBlock::parse(Bytes(block.data(), 87), login));
}

TEST(Protocol, StatusBlockIs92BytesWithTheTextZeroEnded)
{
    // The block is the server number as int32 at 0, the status as int32 at 4, then zero-ended text
    // from offset 12 to 91, which is 80 bytes.
    const Packet b = buildStatusBlock(301, 4, "");
    ASSERT_EQ(b.size(), 92u);
    EXPECT_EQ(getInt32(b, 0), 301);
    EXPECT_EQ(getInt32(b, 4), 4);
    EXPECT_EQ(b[12], 0);

    const Packet s = buildStatusBlock(101, -1, "abc");
    EXPECT_EQ(getInt32(s, 4), -1);
    EXPECT_EQ(text(s, 12, 4), std::string("abc\0", 4));

    // An 81-byte text of two-byte characters is cut after the last whole one.
    const std::string hangul = std::string(79, 'a') + "\xB0\xA1";
    const Packet cut = buildStatusBlock(101, -1, hangul);
    // With 80 bytes of room, 79 'a' and the terminator fill it, so the two-byte character is
    // dropped whole rather than split.
    EXPECT_EQ(text(cut, 12, 80), std::string(79, 'a') + std::string(1, '\0'));
}
