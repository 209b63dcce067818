#pragma once
// What the tests with real client windows share: the subscription packet a
// client sends, and the numbers of the pushes a window received.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "../client/FakeWindows.h"
#include "Protocol.h"

namespace comproc::test {

// A client's subscription (no data) to `trId` and `subject` at `server`.
inline Packet subscriptionPacket(int server, std::string_view trId, std::string_view subject)
{
    Packet packet = blankPacket(hdr::RequestSize);
    setDataLength(packet, 0);
    setServerNo(packet, server);
    setTrId(packet, trId);
    setSubject(packet, subject);
    setSvcType(packet, SVC_SUBSCRIBE);
    return packet;
}

// The numbers of the pushes a window received under `key`, in the order
// they came (the stand-in writes "<subject> <n>").
inline std::vector<long> pushNumbers(const std::vector<clienttest::Received>& received, std::intptr_t key)
{
    std::vector<long> numbers;
    for (const clienttest::Received& r : received) {
        if (r.msg != platform::WM_COPYDATA || r.dwData != CD_PUSH || r.wParam != key)
            continue;
        const std::string data(r.bytes.begin() + hdr::RequestSize, r.bytes.end());
        numbers.push_back(std::atol(data.substr(data.rfind(' ') + 1).c_str()));
    }
    return numbers;
}

} // namespace comproc::test
