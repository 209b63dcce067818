#pragma once
// The master lists of tradable codes, one format for every side: the raw
// replies of the stock (TRN01001) and futures (TRN01004) master requests
// that the market-data server sends and the updater reads, and the master
// files "mst/ksp.mst", "mst/ksq.mst" and "mst/fut.mst" that the updater
// writes and the screen program reads.
//
// Replies: 4 bytes skipped, the record count as a 4-byte little-endian
// integer at 4, then the records. A stock record has 163 bytes: code (6) at
// 0, name (40) at 6, market (4-byte integer) at 54, 1 for the KOSPI market
// and anything else KOSDAQ; a futures record 80 bytes: code (8) at 0, name
// (40) at 8. Texts are code page 949, blank-padded.
//
// Files: 8-bit text in code page 949, one entry per line ended by CR LF:
// the code in its columns (6 for stocks, 8 for futures) and the 40-byte
// name right after it, as received. fut.mst starts with the fixed line of
// the continuous futures contract.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kivmaster {

inline constexpr std::size_t StockRecordSize = 163;
inline constexpr std::size_t FuturesRecordSize = 80;
inline constexpr std::size_t StockCodeWidth = 6;
inline constexpr std::size_t FuturesCodeWidth = 8;
inline constexpr std::size_t NameWidth = 40;
inline constexpr std::size_t StockMarketAt = 54;
inline constexpr std::size_t ReplyHeaderSize = 8; // 4 skipped bytes and the count

inline constexpr const char* FolderName = "mst";
inline constexpr const char* KospiFile = "ksp.mst";
inline constexpr const char* KosdaqFile = "ksq.mst";
inline constexpr const char* FuturesFile = "fut.mst";
inline constexpr const char* ContinuousFuturesCode = "K2FA0200";
inline constexpr const char* ContinuousFuturesName = "연결선물";

// One record of a master reply. Code and Name are code page 949 bytes
// exactly as the record holds them (blank-padded to their widths).
struct TMasterRecord {
    std::string Code;
    std::string Name;
    int Market = 0; // stock records: 1 KOSPI, anything else KOSDAQ
};

// One line of a master file, read: code and name trimmed, as UTF-8, and the
// line's position (from 0) in its file.
struct TMasterEntry {
    std::string Code;
    std::string Name;
    int Position = 0;
};

// Reply data of a master request, for the server side. Code and Name are
// UTF-8, cut on a whole character to their byte widths.
std::string BuildStockReply(const std::vector<TMasterRecord>& records);
std::string BuildFuturesReply(const std::vector<TMasterRecord>& records);

// The records of a reply's data. False (and nothing appended) when the
// count is negative or the records it announces do not fit in the data.
bool ParseStockReply(std::span<const std::uint8_t> data, std::vector<TMasterRecord>& records);
bool ParseFuturesReply(std::span<const std::uint8_t> data, std::vector<TMasterRecord>& records);

// The line of a stock record: code (6) and name (40), bytes as received.
std::string StockLine(const TMasterRecord& record);
// The lines one futures reply adds to fut.mst: the continuous contract's
// line, then each code of the records once (the continuous code and codes
// repeated in the reply skipped), in code order ignoring case, as code (8)
// and name (40).
void AppendFuturesLines(const std::vector<TMasterRecord>& records, std::vector<std::string>& lines);

// Replaces `file` with the lines (code page 949 bytes, each ended by CR LF)
// as a whole, so that a reader sees the old file or the new one, never a
// part. False with `error` (the file and the cause) when it cannot; the old
// file then stays.
bool WriteMasterFile(const std::filesystem::path& file, const std::vector<std::string>& lines,
                     std::string& error);

// The master folder below the installation folder ("mst", found ignoring
// case).
std::filesystem::path MasterFolder(const std::filesystem::path& exeDir);

// The lines of a master file: code from the first codeWidth bytes, name
// from the 40 bytes after it (cut on a whole character), both trimmed. A
// missing file gives no lines (exists false).
std::vector<TMasterEntry> ReadMasterFile(const std::filesystem::path& file, std::size_t codeWidth,
                                         bool* exists = nullptr);

} // namespace kivmaster
