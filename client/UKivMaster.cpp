/*
 * Encodes and decodes the fixed-layout master replies, and reads and writes the master files.
 * BuildReply and ParseReply share one record layout, parameterized by each kind's record size and
 * code width; only the stock side carries the market integer. The line helpers turn records into
 * fixed-width file lines, and WriteMasterFile and ReadMasterFile move those lines to and from
 * disk.
 */
#include "UKivMaster.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <system_error>


#include "platform/file.h"
#include "platform/fs.h"
#include "platform/text.h"

namespace kivmaster {

namespace {

// Little-endian, lowest byte first: 1 is written as 01 00 00 00.
void putInt32(std::string& out, std::size_t at, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

std::int32_t getInt32(std::span<const std::uint8_t> data, std::size_t at)
{
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<std::uint32_t>(data[at + static_cast<std::size_t>(i)]) << (8 * i);
    return static_cast<std::int32_t>(u);
}

void putField(std::string& out, std::size_t at, std::size_t width, std::string_view utf8)
{
    platform::text::fillFixed(std::span<char>(out.data() + at, width), utf8);
}

std::string BuildReply(const std::vector<TMasterRecord>& records, std::size_t size, std::size_t codeWidth,
                       bool withMarket)
{
    // The whole reply starts zero-filled, so the 4 skipped bytes and every byte a record leaves
    // unused stay 0. Record i starts at 8 + i * size: the second stock record starts at 171 and
    // its market at 225.
    std::string out(ReplyHeaderSize + records.size() * size, '\0');
    putInt32(out, 4, static_cast<std::int32_t>(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::size_t at = ReplyHeaderSize + i * size;
        std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(at), codeWidth + NameWidth, ' ');
        putField(out, at, codeWidth, records[i].Code);
        putField(out, at + codeWidth, NameWidth, records[i].Name);
        if (withMarket)
            putInt32(out, at + StockMarketAt, records[i].Market);
    }
    return out;
}

bool ParseReply(std::span<const std::uint8_t> data, std::size_t size, std::size_t codeWidth, bool withMarket,
                std::vector<TMasterRecord>& records)
{
    if (data.size() < ReplyHeaderSize)
        return false;
    // The 64-bit product cannot overflow for any int32 count. A stock count of 2, for example,
    // needs at least 8 + 326 = 334 bytes.
    const std::int32_t count = getInt32(data, 4);
    // The count comes from the peer: the records it announces must be there.
    if (count < 0 || static_cast<std::uint64_t>(count) * size + ReplyHeaderSize > data.size())
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        const auto* at = reinterpret_cast<const char*>(data.data()) + ReplyHeaderSize +
                         static_cast<std::size_t>(i) * size;
        TMasterRecord record;
        // Code and name are copied raw, padding included; nothing is trimmed or converted here.
        record.Code.assign(at, codeWidth);
        record.Name.assign(at + codeWidth, NameWidth);
        if (withMarket)
            record.Market = getInt32(data, ReplyHeaderSize + static_cast<std::size_t>(i) * size + StockMarketAt);
        records.push_back(std::move(record));
    }
    return true;
}

// Bytes padded with blanks or cut to exactly `width`.
std::string Fixed(std::string_view bytes, std::size_t width)
{
    // With width 6, "AB" becomes "AB    " and "ABCDEFGH" becomes "ABCDEF"; the cut is by byte.
    std::string out(bytes.substr(0, width));
    out.resize(width, ' ');
    return out;
}

std::string Upper(std::string_view s)
{
    // Only ASCII letters change, so code page 949 bytes pass through unchanged.
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

} // namespace

std::string BuildStockReply(const std::vector<TMasterRecord>& records)
{
    return BuildReply(records, StockRecordSize, StockCodeWidth, true);
}

std::string BuildFuturesReply(const std::vector<TMasterRecord>& records)
{
    return BuildReply(records, FuturesRecordSize, FuturesCodeWidth, false);
}

bool ParseStockReply(std::span<const std::uint8_t> data, std::vector<TMasterRecord>& records)
{
    return ParseReply(data, StockRecordSize, StockCodeWidth, true, records);
}

bool ParseFuturesReply(std::span<const std::uint8_t> data, std::vector<TMasterRecord>& records)
{
    return ParseReply(data, FuturesRecordSize, FuturesCodeWidth, false, records);
}

std::string StockLine(const TMasterRecord& record)
{
    return Fixed(record.Code, StockCodeWidth) + Fixed(record.Name, NameWidth);
}

void AppendFuturesLines(const std::vector<TMasterRecord>& records, std::vector<std::string>& lines)
{
    // The fixed first line, exactly as the screen program expects it.
    lines.push_back(std::string(ContinuousFuturesCode) + "  " + platform::text::utf8ToCp949(ContinuousFuturesName));
    std::vector<const TMasterRecord*> taken;
    std::set<std::string> seen;
    for (const TMasterRecord& record : records) {
        // Duplicates are judged on the trimmed code, so codes differing only in padding count
        // once, and the first record of a code wins.
        const std::string code = platform::text::trimField(record.Code);
        if (code == ContinuousFuturesCode || !seen.insert(code).second)
            continue;
        taken.push_back(&record);
    }
    // The sort is stable, so codes equal apart from case keep the reply's order; the comparison
    // uses the raw code, padding included.
    std::stable_sort(taken.begin(), taken.end(), [](const TMasterRecord* a, const TMasterRecord* b) {
        return Upper(a->Code) < Upper(b->Code);
    });
    for (const TMasterRecord* record : taken)
        lines.push_back(Fixed(record->Code, FuturesCodeWidth) + Fixed(record->Name, NameWidth));
}

bool WriteMasterFile(const std::filesystem::path& file, const std::vector<std::string>& lines, std::string& error)
{
    std::error_code ec;
    // The error is left in ec and not checked; only the save's result decides the return.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::string text;
    // Every line, the last one included, ends with CR LF.
    for (const std::string& line : lines)
        text += line + "\r\n";
    const platform::file::Saved saved = platform::file::save(file, text);
    if (!saved)
        error = file.string() + ": " + platform::file::causeText(saved.error);
    return static_cast<bool>(saved);
}

std::filesystem::path MasterFolder(const std::filesystem::path& exeDir)
{
    return platform::fs::resolve(exeDir, FolderName);
}

std::vector<TMasterEntry> ReadMasterFile(const std::filesystem::path& file, std::size_t codeWidth, bool* exists)
{
    std::vector<TMasterEntry> entries;
    std::ifstream in(file, std::ios::binary);
    // exists reports only whether the file opened, so an unreadable file also gives false.
    if (exists)
        *exists = static_cast<bool>(in);
    if (!in)
        return entries;
    std::string line;
    int position = 0;
    while (std::getline(in, line)) {
        // getline splits at LF only, so the CR of each CR LF is dropped here.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string_view bytes(line);
        TMasterEntry entry;
        // substr clamps, so a line shorter than the code width gives its whole text as the code
        // and no name.
        entry.Code = platform::text::cp949ToUtf8(platform::text::trimField(bytes.substr(0, codeWidth)));
        if (bytes.size() > codeWidth) {
            const std::string_view rest = bytes.substr(codeWidth);
            const std::string_view name = rest.substr(0, platform::text::cp949Boundary(rest, NameWidth));
            entry.Name = platform::text::cp949ToUtf8(platform::text::trimField(name));
        }
        // Every line, blank ones too, takes a position, so positions match line numbers counted
        // from 0.
        entry.Position = position++;
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace kivmaster
