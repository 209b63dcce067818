/*
 * Implements the host helpers: series keys, notice messages to a host window, CP949/UTF-8
 * conversion of text crossing the library boundary, time text, and XML file reading, saving and
 * failure reporting. The file helpers take UTF-8 paths and turn them into filesystem paths with
 * u8path, so non-ASCII folder names reach the file system as written.
 */
#include "HostCommon.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "UKivChartUtil.h"
#include "platform/logview.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "platform/window.h"
#include "platform/xml_file.h"

namespace zelhost {

std::string MakeQuoteKey(std::string_view Market, std::string_view Code, int Period, int Step)
{
    // Example: ("A", "B", 5, 3) gives "A.B.5.3", while ("A", "B", 1, 3) gives "A.B.1.0", so
    // requests differing only in step share one key unless the period uses steps.
    const int step = (Period == 5 || Period == 6) ? Step : 0;
    std::string key;
    key.reserve(Market.size() + Code.size() + 24);
    key.append(Market).append(".").append(Code).append(".");
    key += std::to_string(Period);
    key += ".";
    key += std::to_string(step);
    return key;
}

NoticeBuffer MakeNoticeBuffer(std::string_view Utf8Text)
{
    NoticeBuffer buffer{};
    const std::string bytes = platform::text::utf8ToCp949(Utf8Text);
    // Cutting at size() - 1 leaves the last byte of the value-initialised buffer zero, so the text
    // stays terminated even when the converted text was longer.
    const std::size_t n = platform::text::cp949Boundary(bytes, buffer.size() - 1);
    std::memcpy(buffer.data(), bytes.data(), n);
    return buffer;
}

void SendNotice(std::int32_t Target, int Code, std::string_view Utf8Text)
{
    NoticeBuffer buffer = MakeNoticeBuffer(Utf8Text);
    platform::sendMessage(Target, WM_CHART_NOTIFY, Code, reinterpret_cast<std::intptr_t>(buffer.data()));
}

void PostViewCount(std::int32_t Target, int ViewCount)
{
    // The count travels in lParam itself, so no buffer has to outlive the posted message, unlike
    // the sent text notices.
    platform::postMessage(Target, WM_CHART_NOTIFY, CHN_VIEW_COUNT, ViewCount);
}

std::string FromHost(const char* Cp949)
{
    if (Cp949 == nullptr)
        return {};
    return platform::text::cp949ToUtf8(Cp949);
}

std::string FromHostTrimmed(const char* Cp949)
{
    return platform::text::trimField(FromHost(Cp949));
}

std::string TimeText(int Time)
{
    char buf[24];
    // %08d pads with zeros to eight characters; a longer value is written whole, and the 24-byte
    // buffer holds any int.
    std::snprintf(buf, sizeof buf, "%08d", Time);
    return buf;
}

bool FileExists(const std::string& Utf8Path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::u8path(Utf8Path), ec);
}

bool LoadXmlFile(const std::string& Utf8Path, pugi::xml_document& Doc)
{
    // The existence test comes first, so a missing path returns false without parsing; a parse
    // error also yields false.
    return FileExists(Utf8Path) && Doc.load_file(std::filesystem::u8path(Utf8Path).c_str());
}

bool ReadXmlFile(const std::string& Utf8Path, pugi::xml_document& Doc, std::string& Reason)
{
    return platform::file::readXml(std::filesystem::u8path(Utf8Path), Doc, Reason);
}

void LogFileLine(std::string_view Line)
{
    SendToLogViewer(Line);
    platform::logview::alsoToStderr(Line);
}

platform::file::Saved SaveXmlFile(const std::string& Utf8Path, const pugi::xml_document& Doc)
{
    return platform::file::saveXml(std::filesystem::u8path(Utf8Path), Doc);
}

void ShowFailedSave(const std::string& Utf8Path, const std::error_code& Error)
{
    platform::ui::MbRequest box;
    box.caption = "알림";
    // The \r breaks put the path and the cause on lines of their own under the first sentence.
    box.text = "설정을 저장하지 못했습니다.\r" + Utf8Path + "\r" + platform::file::causeText(Error) + ".";
    box.icon = platform::ui::MbIcon::Warning;
    platform::ui::messageBox(box);
}

void LogFailedSave(const std::string& Utf8Path, const std::error_code& Error)
{
    LogFileLine(platform::file::failureLine(std::filesystem::u8path(Utf8Path), Error));
}

}  // namespace zelhost
