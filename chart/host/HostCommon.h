#pragma once
// What the chart host shares across its forms and the exported interface:
// the series key, the notice message with its codes, the 100-byte notice
// buffer and the text conversion at the library boundary.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "ZELCHART.h"
#include "platform/file.h"

namespace zelhost {

inline constexpr std::uint32_t WM_CHART_NOTIFY = ZC_WM_CHART_NOTIFY;
inline constexpr int CHN_GROUP_ADD = ZC_CHN_GROUP_ADD;
inline constexpr int CHN_GROUP_DELETE = ZC_CHN_GROUP_DELETE;
inline constexpr int CHN_VALUE_ADD = ZC_CHN_VALUE_ADD;
inline constexpr int CHN_VALUE_DELETE = ZC_CHN_VALUE_DELETE;
inline constexpr int CHN_ACTIVE_CHART = ZC_CHN_ACTIVE_CHART;
inline constexpr int CHN_VIEW_COUNT = ZC_CHN_VIEW_COUNT;
inline constexpr int CHN_INTEREST_SELECT = ZC_CHN_INTEREST_SELECT;
inline constexpr int CHN_SEARCH_SELECT = ZC_CHN_SEARCH_SELECT;

using NoticeBuffer = std::array<char, ZC_NOTIFY_BUFFER_SIZE>;

// market.code.period.step; the step is written as 0 unless the period is
// minutes (5) or ticks (6), the same rule the quote store keys its series by.
std::string MakeQuoteKey(std::string_view Market, std::string_view Code, int Period, int Step);

// A UTF-8 notice text as the host reads it: CP949, zero-filled buffer, at
// most 99 bytes, cut after the last whole character that fits, always
// zero-terminated.
NoticeBuffer MakeNoticeBuffer(std::string_view Utf8Text);

// Sends a notice (every code but the view count) to the host window Target;
// the buffer lives on this call's stack while the host handles it.
void SendNotice(std::int32_t Target, int Code, std::string_view Utf8Text);
// Posts the view-count notice: lParam is the count itself.
void PostViewCount(std::int32_t Target, int ViewCount);

// A text argument of an export (CP949, null reads as empty) as UTF-8.
std::string FromHost(const char* Cp949);
// The same, trimmed of blanks and control bytes at both ends.
std::string FromHostTrimmed(const char* Cp949);

// "%0.8d" of a time argument: at least 8 digits, zero-filled on the left.
std::string TimeText(int Time);

// Reads an XML file (UTF-8 path); false when it is missing or malformed,
// which callers treat alike.
bool LoadXmlFile(const std::string& Utf8Path, pugi::xml_document& Doc);
bool FileExists(const std::string& Utf8Path);

// Reads a whole XML file (UTF-8 path): false, with the reason in the
// trader's words, when it is missing, cannot be read, is empty or is not
// whole XML (a file cut short is not).
bool ReadXmlFile(const std::string& Utf8Path, pugi::xml_document& Doc, std::string& Reason);

// A line about a file for the log viewer and standard error.
void LogFileLine(std::string_view Line);

// Saves an XML document of the library (a layout, the main settings) as a
// whole: the old file is replaced only by a complete new one.
platform::file::Saved SaveXmlFile(const std::string& Utf8Path, const pugi::xml_document& Doc);
// A save the trader asked for did not happen: a message names the file and
// the cause.
void ShowFailedSave(const std::string& Utf8Path, const std::error_code& Error);
// A save of the closing did not happen: a line naming the file and the
// cause goes to the log viewer and to standard error. Nothing waits for a
// reader, so closing goes on at once.
void LogFailedSave(const std::string& Utf8Path, const std::error_code& Error);

}  // namespace zelhost
