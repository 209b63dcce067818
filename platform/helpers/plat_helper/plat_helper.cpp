// Child process of the platform tests. Each sub-command sets something up,
// prints "READY ..." on stdout once it is in place, and then serves or waits
// until the test ends it (by message, or by its pid).
//
//   window <class> <title> [barrier]   an echo window (plat_protocol.h); some of its messages
//                                      wait for the barrier file (at most a minute)
//   hold <prefix>                      owned mutex, event, 3 MiB mapping and a window, then waits
//   hold-lock <title>                  a window, then sits inside the table lock
//   event-set <name>                   creates a manual event, prints EXISTED 0|1, sets it, exits
//   event-wait <name>                  opens the event, waits up to 10 s, prints the result
//   find-all <class> <count> <index>   a window titled <index>, then waits until all <count> are found
//   argv-cwd <file> [args...]         writes its arguments, working folder and open fds above 2 to <file>
//   late-title <ms> <title>            a window titled "early", retitled <title> after <ms> ms
//   exit-now                           exits at once, without a window
//   sleep                              prints SLEEPING, sleeps without a window until killed
//   kill-own-name                      ends processes of its own program name; prints KILLED <n>
//   reader <name>                      takes the read side of the shared-block lock (MTX_, EVT_, SMP_ + name),
//                                      waits for the event GO_<name>, gives it back and prints ENDED
//   save-hold <file> <size> <offset>   saves <size> bytes "N" to <file> (platform::file::save) and, once
//                                      <offset> bytes are written, prints READY and waits there until killed
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "plat_protocol.h"
#include "platform/file.h"
#include "platform/kobj.h"
#include "platform/message_loop.h"
#include "platform/proc.h"
#include "platform/fs.h"
#include "platform/testing.h"
#include "platform/window.h"

using namespace platform;
using namespace plattest;
using platform::fs::programName;

namespace {

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

const char* resultName(kobj::WaitResult r)
{
    switch (r) {
    case kobj::WaitResult::Signalled: return "Signalled";
    case kobj::WaitResult::Abandoned: return "Abandoned";
    case kobj::WaitResult::Timeout: return "Timeout";
    case kobj::WaitResult::Failed: return "Failed";
    }
    return "?";
}

// Waits until the barrier file exists; false when it has not come within a
// minute (or there is none).
bool waitForBarrier(const std::string& barrier)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!barrier.empty() && access(barrier.c_str(), F_OK) != 0) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return !barrier.empty();
}

int runWindow(const std::string& cls, const std::string& title, const std::string& barrier)
{
    MessageLoop loop;
    Handle self = 0;
    std::intptr_t last = 0;
    std::intptr_t postsInOrder = 0;
    Window win;
    win = Window::create({cls, title}, [&](const Message& m) -> std::intptr_t {
        switch (m.msg) {
        case WM_COPYDATA:
            return copyDataDigest(m.copyData()->dwData, m.copyData()->bytes);
        case kAdd:
            return m.wParam + m.lParam;
        case kNest:
            if (m.lParam <= 0)
                return 1;
            return sendMessage(static_cast<Handle>(m.wParam), kNest, self, m.lParam - 1) + 1;
        case kReplyEarly: {
            const bool first = replyMessage(42);
            const bool second = replyMessage(43);
            last = (first ? kFirstReply : 0) | (second ? kSecondReply : 0);
            if (m.wParam != 0)
                sendMessage(static_cast<Handle>(m.wParam), kAfterReply, 0, 0);
            if (!waitForBarrier(barrier))
                last |= kNoBarrier;
            return 7;
        }
        case kSleep:
            waitForBarrier(barrier);
            return m.lParam;
        case kExitInHandler:
            if (m.lParam != 0)
                waitForBarrier(barrier);
            std::_Exit(3);
        case kBlast: {
            waitForBarrier(barrier);
            const std::vector<std::byte> bytes = pattern(kBlastBytes);
            const SendOutcome out = sendCopyData(static_cast<Handle>(m.wParam), 0, 5, bytes);
            last = out.status == SendStatus::Ok ? out.result : -1;
            return 0;
        }
        case kQueryLast:
            return last;
        case kSeqPost:
            if (postsInOrder >= 0)
                postsInOrder = m.wParam == postsInOrder ? postsInOrder + 1 : -1;
            return 0;
        case kQueryPosts:
            return postsInOrder;
        case kQuit:
            postQuitMessage(0);
            return 1;
        case kPostBack:
            postMessage(static_cast<Handle>(m.wParam), kMarker, 0, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(m.lParam));
            return 1;
        case kDestroy:
            win.destroy();
            return 1;
        default:
            return 0;
        }
    });
    if (!win.valid()) {
        say("ERROR " + win.error().message());
        return 2;
    }
    self = win.handle();
    say("READY " + std::to_string(self));
    return loop.run();
}

int runHold(const std::string& prefix)
{
    MessageLoop loop;
    auto mutex = kobj::Mutex::create(prefix + "_MTX", true);
    auto event = kobj::Event::create(prefix + "_EVT", kobj::Event::Reset::Manual, false);
    auto mapping = kobj::FileMapping::create(prefix + "_MAP", 3 * 1024 * 1024);
    Window win = Window::create({"Hold", prefix}, [](const Message&) -> std::intptr_t { return 0; });
    if (!mutex || !event || !mapping || !win.valid()) {
        say("ERROR");
        return 2;
    }
    mapping.view()[0] = std::byte{0x5A};
    say("READY " + std::to_string(win.handle()));
    return loop.run();
}

int runHoldLock(const std::string& title)
{
    MessageLoop loop;
    Window win = Window::create({"HoldLock", title}, [](const Message&) -> std::intptr_t { return 0; });
    if (!win.valid()) {
        say("ERROR");
        return 2;
    }
    platform::testing::holdTableLockForever("READY\n");
}

int runFindAll(const std::string& cls, int count, int index)
{
    MessageLoop loop;
    Window win = Window::create({cls, std::to_string(index)}, [](const Message&) -> std::intptr_t { return 0; });
    if (!win.valid()) {
        say("ERROR " + win.error().message());
        return 2;
    }
    say("READY " + std::to_string(win.handle()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int found = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        found = 0;
        for (int i = 0; i < count; ++i)
            if (findWindow(cls, std::to_string(i)) != 0)
                ++found;
        if (found == count)
            break;
        loop.runFor(std::chrono::milliseconds(5));
    }
    say("FOUND " + std::to_string(found));
    // Stay until the test has heard from every helper.
    return loop.run();
}

// The cross-process reader/writer lock of a shared block: a mutex, a manual
// event set while there are no readers, and a semaphore counting readers.
int runReader(const std::string& name)
{
    auto mutex = kobj::Mutex::create("MTX_" + name);
    auto event = kobj::Event::create("EVT_" + name, kobj::Event::Reset::Manual, true);
    auto sem = kobj::Semaphore::create("SMP_" + name, 0, 100);
    auto go = kobj::Event::create("GO_" + name, kobj::Event::Reset::Manual, false);
    if (!mutex || !event || !sem || !go) {
        say("ERROR");
        return 2;
    }
    // BeginRead
    mutex.wait();
    int previous = -1;
    sem.release(1, &previous);
    if (previous == 0)
        event.reset();
    mutex.release();
    say("READY");
    go.wait(std::chrono::milliseconds(20000));
    // EndRead
    kobj::Object* both[] = {&mutex, &sem};
    kobj::waitAll(both, kobj::Infinite);
    if (sem.wait(std::chrono::milliseconds(0)) != kobj::WaitResult::Signalled)
        event.set();
    else
        sem.release(1);
    mutex.release();
    say("ENDED");
    return 0;
}

int runArgvCwd(int argc, char** argv)
{
    if (argc < 3)
        return 64;
    std::FILE* f = std::fopen(argv[2], "w");
    if (!f)
        return 2;
    for (int i = 3; i < argc; ++i)
        std::fprintf(f, "arg %s\n", argv[i]);
    char cwd[4096];
    std::fprintf(f, "cwd %s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
    const int own = fileno(f);
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != own && fcntl(fd, F_GETFD) != -1)
            std::fprintf(f, "fd %d\n", fd);
    std::fclose(f);
    return 0;
}

int runLateTitle(int ms, const std::string& title)
{
    MessageLoop loop;
    Window win = Window::create({"Late", "early"}, [](const Message&) -> std::intptr_t { return 0; });
    loop.runFor(std::chrono::milliseconds(ms));
    win.setTitle(title);
    return loop.run();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 64;
    const std::string cmd = argv[1];
    auto arg = [&](int i) { return i < argc ? std::string(argv[i]) : std::string(); };
    if (cmd == "window")
        return runWindow(arg(2), arg(3), arg(4));
    if (cmd == "hold")
        return runHold(arg(2));
    if (cmd == "hold-lock")
        return runHoldLock(arg(2));
    if (cmd == "event-set") {
        auto e = kobj::Event::create(arg(2), kobj::Event::Reset::Manual, false);
        say(std::string("EXISTED ") + (e.alreadyExisted() ? "1" : "0"));
        e.set();
        return e ? 0 : 2;
    }
    if (cmd == "event-wait") {
        auto e = kobj::Event::open(arg(2));
        say(e ? "READY" : "ERROR");
        say(resultName(e.wait(std::chrono::milliseconds(10000))));
        return 0;
    }
    if (cmd == "argv-cwd")
        return runArgvCwd(argc, argv);
    if (cmd == "late-title")
        return runLateTitle(std::atoi(arg(2).c_str()), arg(3));
    if (cmd == "exit-now")
        return 0;
    if (cmd == "sleep") {
        say("SLEEPING");
        for (;;)
            pause();
    }
    if (cmd == "kill-own-name") {
        say("KILLED " + std::to_string(proc::killByName(programName(argv[0]))));
        return 0;
    }
    if (cmd == "reader")
        return runReader(arg(2));
    if (cmd == "save-hold") {
        const std::size_t at = std::strtoull(arg(4).c_str(), nullptr, 10);
        testing::setFileWriteHook([at](const std::filesystem::path&, std::size_t offset) {
            if (offset >= at) {
                say("READY");
                for (;;)
                    pause();
            }
            return 0;
        });
        return platform::file::save(arg(2), std::string(std::strtoull(arg(3).c_str(), nullptr, 10), 'N')) ? 0 : 1;
    }
    if (cmd == "find-all")
        return runFindAll(arg(2), std::atoi(arg(3).c_str()), std::atoi(arg(4).c_str()));
    return 64;
}
