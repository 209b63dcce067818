// Writes the code box's sector master lists into the installation folder
// given as the only argument: VEZ_KOSPI.MST and VEZ_KOSDAQ.MST, lines
// code=name in code page 949, from the fixed sector tables.
#include <cstdio>
#include <filesystem>
#include <string>

#include "USectorCodes.h"
#include "platform/file.h"
#include "platform/text.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vezmst FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    for (const auto& [file, list] : {std::pair{"VEZ_KOSPI.MST", &KospiSectorCodes},
                                     std::pair{"VEZ_KOSDAQ.MST", &KosdaqSectorCodes}}) {
        std::string bytes;
        for (const TSectorCode& s : *list)
            bytes += std::string(s.Code) + "=" + platform::text::utf8ToCp949(s.Name) + "\r\n";
        if (const platform::file::Saved saved = platform::file::save(folder / file, bytes); !saved) {
            std::fprintf(stderr, "vezmst: cannot write %s: %s\n", (folder / file).c_str(),
                         saved.error.message().c_str());
            return 1;
        }
    }
    return 0;
}
