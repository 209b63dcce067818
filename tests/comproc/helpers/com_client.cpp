// A client window in a process of its own, for the tests that end a client
// without notice: it finds the communication process's window by its title,
// subscribes to every subject given (TR id TRN02001 at server 301) and then
// serves its messages until it is killed (or a minute has passed). With
// The process's window is named by its title, or by its handle as
// "#<number>". With "-r" among the arguments it also sends requests (TR id TRN03001 at server
// 301), one after the other without pause, from a thread of its own.
//
//   com_client <process title | #handle> [-r] <subject>...
#include <atomic>
#include <cstdlib>
#include <chrono>
#include <string>
#include <thread>

#include "ComMessages.h"
#include "Protocol.h"
#include "platform/message_loop.h"
#include "platform/window.h"

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    platform::MessageLoop loop;
    platform::Window window = platform::Window::create({"ComClient", "ComClient"}, [](const platform::Message&) {
        return std::intptr_t(0);
    });
    const platform::Handle com = argv[1][0] == '#' ? static_cast<platform::Handle>(std::atoll(argv[1] + 1))
                                                   : platform::findWindow(std::nullopt, argv[1]);
    if (!window.valid() || com == 0)
        return 1;
    bool requests = false;
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "-r") {
            requests = true;
            continue;
        }
        comproc::Packet packet = comproc::blankPacket(comproc::hdr::RequestSize);
        comproc::setDataLength(packet, 0);
        comproc::setServerNo(packet, 301);
        comproc::setTrId(packet, "TRN02001");
        comproc::setSubject(packet, argv[i]);
        comproc::setSvcType(packet, comproc::SVC_SUBSCRIBE);
        if (platform::sendCopyData(com, window.handle(), comproc::CD_SUBSCRIBE, std::as_bytes(std::span(packet))).result
            < 200)
            return 1;
    }
    // Once subscribed, the window is named after the process's title.
    window.setTitle(std::string("subscribed ") + argv[1]);
    std::atomic<bool> stop{false};
    std::thread sender;
    if (requests) {
        sender = std::thread([&] {
            comproc::Packet rq = comproc::blankPacket(comproc::hdr::RequestSize + 8);
            comproc::setDataLength(rq, 8);
            comproc::setServerNo(rq, 301);
            comproc::setTrId(rq, "TRN03001");
            comproc::setSvcType(rq, comproc::SVC_REQUEST);
            while (!stop)
                platform::sendCopyData(com, window.handle(), comproc::CD_REQUEST, std::as_bytes(std::span(rq)));
        });
    }
    loop.runFor(std::chrono::minutes(1));
    stop = true;
    if (sender.joinable())
        sender.join();
    return 0;
}
