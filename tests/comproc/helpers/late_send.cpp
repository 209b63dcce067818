// Preloaded into the communication process by a test: every send() on a
// TCP socket returns 20 ms after its bytes went out, as when the sending
// thread is put aside on a busy machine. A server's answer on loopback is
// then mostly handled before the send returns.
#include <dlfcn.h>
#include <sys/socket.h>

#include <cerrno>
#include <ctime>

extern "C" ssize_t send(int fd, const void* data, size_t size, int flags)
{
    using Send = ssize_t (*)(int, const void*, size_t, int);
    static const auto next = reinterpret_cast<Send>(dlsym(RTLD_NEXT, "send"));
    const ssize_t sent = next(fd, data, size, flags);
    const int error = errno;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0
        && (address.ss_family == AF_INET || address.ss_family == AF_INET6)) {
        const timespec late{0, 20'000'000};
        nanosleep(&late, nullptr);
    }
    errno = error;
    return sent;
}
