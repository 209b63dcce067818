#pragma once
// Saving an XML document through platform::file::save: the document is
// written out in memory (UTF-8, indented by two blanks) and then saved as a
// whole, so that a failed save never leaves a cut file.
#include <cstddef>
#include <filesystem>
#include <string>

#include <pugixml.hpp>

#include "platform/file.h"

namespace platform::file {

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
