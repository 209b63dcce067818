// A client window in a process of its own, for the tests that end a client
// without notice: it finds the communication process's window by its title,
// subscribes to every subject given (TR id TRN02001 at server 301) and then
// serves its messages until it is killed (or a minute has passed).
//
//   com_client <process title> <subject>...
#include <chrono>
#include <string>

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
    const platform::Handle com = platform::findWindow(std::nullopt, argv[1]);
    if (!window.valid() || com == 0)
        return 1;
    for (int i = 2; i < argc; ++i) {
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
    loop.runFor(std::chrono::minutes(1));
    return 0;
}
