// The master lists: replies built by the server side, read by the updater,
// written as master files and read back as the screen program reads them.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cerrno>
#include <fstream>

#include "UKivMaster.h"
#include "platform/testing.h"
#include "platform/text.h"

using namespace kivmaster;

namespace {

// Gives the parse functions the byte vector they take, one byte for each char of the string.
std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Reads in binary mode so the CR LF pairs stay as written; a file that cannot be opened gives an
// empty string.
std::string ReadAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

TEST(MasterTest, StockRepliesBecomeFilesTheScreenReadsBack)
{
    const std::vector<TMasterRecord> sent = {
        {"005930", "삼성전자", 1},
        {"035720", "카카오", 2},
        {"000660", "에스케이하이닉스반도체주식회사와그밖의아주긴이름", 1}, // longer than 40 bytes
    };
    const std::string data = BuildStockReply(sent);
    // An 8-byte header and then one fixed-size record for each entry, with nothing trimmed.
    ASSERT_EQ(data.size(), 8 + 3 * StockRecordSize);

    std::vector<TMasterRecord> got;
    ASSERT_TRUE(ParseStockReply(Bytes(data), got));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].Market, 1);
    EXPECT_EQ(got[1].Market, 2);
    EXPECT_EQ(got[0].Code, "005930");
    // Parsing pads or cuts each name to the full name column, so a short name such as the first
    // one still comes back NameWidth bytes long.
    EXPECT_EQ(got[0].Name.size(), NameWidth);

    std::vector<std::string> ksp, ksq;
    // Records of market 1 go to the first list and all others to the second, so the first list
    // gets two lines and the second gets one.
    for (const auto& r : got)
        (r.Market == 1 ? ksp : ksq).push_back(StockLine(r));
    EXPECT_EQ(ksp[0].size(), StockCodeWidth + NameWidth);

    QTemporaryDir dir;
    const std::filesystem::path folder = std::filesystem::path(dir.path().toStdString()) / FolderName;
    std::string error;
    ASSERT_TRUE(WriteMasterFile(folder / KospiFile, ksp, error)) << error;
    ASSERT_TRUE(WriteMasterFile(folder / KosdaqFile, ksq, error)) << error;
    // Code page 949 bytes and CR LF, columns as received.
    const std::string file = ReadAll(folder / KospiFile);
    EXPECT_EQ(file.substr(0, 6), "005930");
    EXPECT_EQ(file.substr(6, 8), platform::text::utf8ToCp949("삼성전자"));
    EXPECT_EQ(file.substr(46, 2), "\r\n");
    // Each of the two lines is 6 code bytes, 40 name bytes and CR LF, which makes 48 bytes. That
    // is why CR LF starts at offset 46 and the four code page 949 syllables take 8 bytes at offset
    // 6.
    EXPECT_EQ(file.size(), 2 * 48u);
    // The write goes through a temporary file, and no temporary file may remain after a write that
    // succeeds.
    EXPECT_FALSE(std::filesystem::exists(folder / (std::string(KospiFile) + ".tmp")));

    bool exists = false;
    const auto entries = ReadMasterFile(MasterFolder(dir.path().toStdString()) / KospiFile, StockCodeWidth, &exists);
    ASSERT_TRUE(exists);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Code, "005930");
    EXPECT_EQ(entries[0].Name, "삼성전자");
    // Position is the line's index in the file, counted from 0.
    EXPECT_EQ(entries[1].Position, 1);
    // Cut on a whole character at 40 bytes (20 Hangul syllables).
    EXPECT_EQ(entries[1].Name, "에스케이하이닉스반도체주식회사와그밖의아");
    EXPECT_EQ(ReadMasterFile(folder / KosdaqFile, StockCodeWidth)[0].Name, "카카오");
}

TEST(MasterTest, RepliesWhoseCountDoesNotFitAreRefused)
{
    const std::string one = BuildStockReply({{"005930", "삼성전자", 1}});
    struct Case {
        const char* what;
        std::string data;
        bool ok;
    };
    std::string tooMany = one;
    // The record count sits in bytes 4 to 7. Raising it to 2 while only one record follows has to
    // fail.
    tooMany[4] = 2;
    std::string negative = one;
    negative[4] = negative[5] = negative[6] = negative[7] = '\xFF';
    std::string huge = one;
    // Setting the top byte of the count gives 0x7F000001 when it is read little-endian. The size
    // check must refuse it rather than wrap around.
    huge[7] = 0x7F;
    const Case cases[] = {
        {"exact", one, true},
        {"one byte short", one.substr(0, one.size() - 1), false},
        {"count beyond the data", tooMany, false},
        {"negative count", negative, false},
        {"count near 2^31", huge, false},
        {"no header", std::string(7, '\0'), false},
        {"empty list", std::string(8, '\0'), true},
    };
    for (const Case& c : cases) {
        std::vector<TMasterRecord> records;
        EXPECT_EQ(ParseStockReply(Bytes(c.data), records), c.ok) << c.what;
        // A refused reply must leave the output vector empty, with no partial records in it.
        if (!c.ok) {
            EXPECT_TRUE(records.empty()) << c.what;
        }
    }
    std::vector<TMasterRecord> records;
    const std::string fut = BuildFuturesReply({{"101V3000", "F 202603", 0}});
    EXPECT_EQ(fut.size(), 8 + FuturesRecordSize);
    EXPECT_FALSE(ParseFuturesReply(Bytes(fut.substr(0, fut.size() - 1)), records));
    EXPECT_TRUE(ParseFuturesReply(Bytes(fut), records));
}

TEST(MasterTest, FuturesLinesStartWithTheContinuousContractEachCodeOnceInCodeOrder)
{
    std::vector<TMasterRecord> records;
    ASSERT_TRUE(ParseFuturesReply(Bytes(BuildFuturesReply({{"101w6000", "F 202606", 0},
                                                            {"K2FA0200", "연결", 0},
                                                            {"101V3000", "F 202603", 0},
                                                            {"101w6000", "again", 0}})),
                                  records));
    std::vector<std::string> lines;
    AppendFuturesLines(records, lines);
    // Even an empty reply appends the continuous-contract line, so two calls give 3 + 1 lines.
    AppendFuturesLines({}, lines); // a second reply of the sequence adds its own first line
    ASSERT_EQ(lines.size(), 4u);
    // The code is padded to 10 columns, and the fixed name is written in code page 949.
    EXPECT_EQ(lines[0], "K2FA0200  " + platform::text::utf8ToCp949("연결선물"));
    EXPECT_EQ(lines[1].substr(0, 8), "101V3000");
    // The duplicate 101w6000 keeps its first record, and codes are sorted by byte value, so V
    // (0x56) comes before w (0x77).
    EXPECT_EQ(lines[2].substr(0, 16), "101w6000F 202606");
    EXPECT_EQ(lines[3], lines[0]);

    QTemporaryDir dir;
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "Mst" / FuturesFile;
    std::string error;
    ASSERT_TRUE(WriteMasterFile(file, lines, error));
    // The folder is found whatever its case.
    const auto entries = ReadMasterFile(MasterFolder(dir.path().toStdString()) / FuturesFile, FuturesCodeWidth);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].Code, "K2FA0200");
    EXPECT_EQ(entries[0].Name, "연결선물");
    EXPECT_EQ(entries[2].Name, "F 202606");
}

TEST(MasterTest, MissingFileShortLinesAndFailedWrites)
{
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    // It starts true so the test shows that the read sets it to false.
    bool exists = true;
    EXPECT_TRUE(ReadMasterFile(folder / "none.mst", 6, &exists).empty());
    EXPECT_FALSE(exists);

    // The lines are shorter than or just past the 6-byte code column. A line of only a code has an
    // empty name, a 4-byte line is all code, and the bytes past column 6 become the name.
    std::ofstream(folder / "short.mst", std::ios::binary) << "005930\r\n0006\r\n12345678ab\r\n";
    const auto entries = ReadMasterFile(folder / "short.mst", 6);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Name, "");
    EXPECT_EQ(entries[1].Code, "0006");
    EXPECT_EQ(entries[2].Name, "78ab");

    // A write that cannot happen keeps the old file.
    std::string error;
    const std::filesystem::path file = folder / "ksp.mst";
    ASSERT_TRUE(WriteMasterFile(file, {"OLD"}, error));
    // Each write reports ENOSPC until the hook is reset. The error text gives the path and then
    // the message for that errno.
    platform::testing::setFileWriteHook([](const std::filesystem::path&, std::size_t) { return ENOSPC; });
    EXPECT_FALSE(WriteMasterFile(file, {"NEW"}, error));
    platform::testing::setFileWriteHook({});
    EXPECT_EQ(error, file.string() + ": 디스크 공간이 부족합니다");
    EXPECT_EQ(ReadAll(file), "OLD\r\n");
}
