// A stand-in for the main program that the launcher starts: it answers the
// launcher's start event as the main program does, notes its arguments in
// "main.args" of its working folder, and then waits to be ended.
// FAKE_MAIN_SILENT=1 makes it start without answering.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <platform/fs.h>
#include <platform/ini.h>
#include <platform/kobj.h>
#include <platform/text.h>

int main(int argc, char** argv)
{
    std::ofstream args("main.args");
    for (int i = 1; i < argc; ++i)
        args << argv[i] << "\n";
    args.flush();
    const char* silent = std::getenv("FAKE_MAIN_SILENT");
    if (!(silent && *silent == '1')) {
        const std::string share = platform::text::trimField(
            platform::ini::getString(platform::fs::exeDir() / "QZSERVER.INF", "MAIN", "SHARE_NAME", "KIVTS"));
        namespace kobj = platform::kobj;
        kobj::Event started = kobj::Event::create("EVENT_" + share, kobj::Event::Reset::Manual, false);
        if (!started.alreadyExisted()) {
            args << "NO EVENT\n";
            return 1;
        }
        started.set();
        static kobj::Mutex running = kobj::Mutex::create("MUTEX_" + share);
    }
    std::this_thread::sleep_for(std::chrono::seconds(120));
    return 0;
}
