// A process that uses the launcher's shared block, for the tests of its
// cross-process lock:
//   launcher_shm_helper hold-read NAME READYFILE    BeginRead, then sleep until killed
//   launcher_shm_helper hold-mutex NAME READYFILE   own the block's mutex, then sleep until killed
//   launcher_shm_helper write NAME COUNT            COUNT locked increments of the counter pair
//   launcher_shm_helper read NAME COUNT             COUNT locked reads; exit 3 on a torn pair
// The block holds the table "PAIR" of two 32-bit counters.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include <platform/kobj.h>

#include "UKivShMem.h"

namespace {

void ready(const char* file)
{
    std::ofstream(file) << getpid() << "\n";
}

[[noreturn]] void sleepForever()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const std::string mode = argv[1];
    TKivShMem block(nullptr);
    block.ModeShareKey = skString;
    block.ShareName = argv[2];
    block.ModeAccess = akReader;
    if (mode == "hold-mutex") {
        platform::kobj::Mutex mutex = platform::kobj::Mutex::open(std::string("MTX_") + argv[2]);
        if (!mutex || mutex.wait() != platform::kobj::WaitResult::Signalled)
            return 4;
        ready(argv[3]);
        sleepForever();
    }
    if (!block.Initialize())
        return 5;
    if (mode == "hold-read") {
        block.BeginRead();
        ready(argv[3]);
        sleepForever();
    }
    auto* pair = reinterpret_cast<volatile std::int32_t*>(block.GetSharePtr("PAIR"));
    if (!pair)
        return 6;
    const int count = std::atoi(argv[3]);
    for (int i = 0; i < count; ++i) {
        if (mode == "write") {
            block.BeginWrite();
            const std::int32_t next = pair[0] + 1;
            pair[0] = next;
            std::this_thread::yield();
            pair[1] = next;
            block.EndWrite();
        } else {
            block.BeginRead();
            const std::int32_t a = pair[0];
            std::this_thread::yield();
            const std::int32_t b = pair[1];
            block.EndRead();
            if (a != b)
                return 3;
        }
    }
    return 0;
}
