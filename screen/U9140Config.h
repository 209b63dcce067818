#pragma once
// The screen program's configuration record: section [MAIN] of
// QZSERVER.INF beside the program, as fixed-width code page 949 fields
// (blank-filled, no terminator). Only the system name is used later.

#include <array>
#include <filesystem>
#include <string>

struct T9140Config {
    std::array<char, 30> SystemName{};
    std::array<char, 30> ResourceFile{};
    std::array<char, 30> MainProgram{};
    std::array<char, 30> LoginProgram{};
    std::array<char, 30> UpdateProgram{};
    std::array<char, 30> ComProgram{};
    std::array<char, 30> SetupFile{};
    std::array<char, 30> Reserve{};
    std::array<char, 4> GroupId{};
    int SystemType = 0;
    std::array<char, 30> EventName{};
    std::array<char, 30> MutexName{};

    // The system name without its padding, as UTF-8.
    std::string SystemNameText() const;
};

// Reads [MAIN] of `file`; a missing file or key gives the defaults.
T9140Config ReadConfig(const std::filesystem::path& file);

// The process-wide record, read once by the program's main.
T9140Config& Config();

// SHARE_NAME of [MAIN], trimmed ("KIVTS" when absent): the event and mutex
// names shared with the launcher are built from it.
std::string ReadShareName(const std::filesystem::path& file);
