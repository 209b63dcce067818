#pragma once
// A shell command's standard output, read whole, and whether it exited 0.
#include <cstdio>
#include <string>

namespace kivtest {

struct CommandOutput {
    std::string text;
    bool ok = false;   // the command ran and exited with status 0
};

inline CommandOutput commandOutput(const std::string& command)
{
    CommandOutput out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        out.text += buffer;
    out.ok = pclose(pipe) == 0;
    return out;
}

} // namespace kivtest
