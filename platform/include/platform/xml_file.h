#pragma once
// Saving an XML document through platform::file::save: the document is
// written out in memory (UTF-8, indented by two blanks) and then saved as a
// whole, so that a failed save never leaves a cut file. And reading one
// back, saying why it could not be read.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include <pugixml.hpp>

#include "platform/file.h"
#include "platform/fs.h"

namespace platform::file {

// Why the XML library could not read a file or text, in the trader's words:
// "XML이 아니거나 잘린 파일입니다 (196391바이트 위치: 여는 태그와 닫는 태그가
// 맞지 않습니다)"; a file that could not be read at all says only that.
KIV_PLATFORM_API std::string parseCauseText(const pugi::xml_parse_result& parsed);

// Reads a whole XML file into `document`. False when the file cannot be
// read, is empty or is no whole XML, with why in the trader's words in
// `cause`.
inline bool readXml(const std::filesystem::path& file, pugi::xml_document& document, std::string& cause)
{
    std::error_code ec;
    const std::optional<std::string> bytes = fs::readFile(file, ec);
    if (!bytes) {
        cause = causeText(ec, Access::Read);
        return false;
    }
    if (bytes->empty()) {
        cause = "빈 파일입니다";
        return false;
    }
    if (const pugi::xml_parse_result parsed = document.load_buffer(bytes->data(), bytes->size()); !parsed) {
        cause = parseCauseText(parsed);
        return false;
    }
    cause.clear();
    return true;
}

inline Saved saveXml(const std::filesystem::path& file, const pugi::xml_document& document)
{
    struct Collect : pugi::xml_writer {
        std::string bytes;
        void write(const void* data, std::size_t size) override { bytes.append(static_cast<const char*>(data), size); }
    } out;
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return save(file, out.bytes);
}

} // namespace platform::file
