// Stands in for the communication process where a test needs one started:
// a window titled with the program's own file name that quits on the
// shutdown control message (and after 30 s in any case).
#include <chrono>
#include <string>

#include "ComMessages.h"
#include "platform/message_loop.h"
#include "platform/window.h"

int main(int, char** argv)
{
    std::string name = argv[0];
    name = name.substr(name.rfind('/') + 1);
    platform::MessageLoop loop;
    platform::Window window = platform::Window::create({"FakeCom", name}, [](const platform::Message& m) {
        if (m.msg == comproc::WM_COMM_CONTROL && m.lParam == 2)
            platform::postQuitMessage(0);
        return std::intptr_t(0);
    });
    if (!window.valid())
        return 1;
    loop.runFor(std::chrono::seconds(30));
    return 0;
}
