// Datagrams of samples, as SDR receivers send them to a decoder.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "modem/LiveSources.h"

namespace orbilog::modem {
namespace {

// How long a Read waits before it looks whether it was stopped.
constexpr int WaitMilliseconds = 100;
// Room for several seconds of sound: the receiver sends in bursts, and
// the demodulator may be busy for a moment.
constexpr int ReceiveBuffer = 4 << 20;

class DatagramSource final : public LiveSource {
public:
    explicit DatagramSource(int socket) : socket_(socket) {}
    ~DatagramSource() override { ::close(socket_); }

    const LiveFormat& Format() const override { return format_; }
    void Stop() override { stopped_ = true; }

    std::int64_t Read(char* buffer, std::size_t count, std::string& reason) override {
        while (!stopped_) {
            pollfd wanted{socket_, POLLIN, 0};
            const int ready = ::poll(&wanted, 1, WaitMilliseconds);
            if (ready < 0 && errno != EINTR) {
                reason = std::strerror(errno);
                return -1;
            }
            if (ready <= 0) continue;
            // A datagram longer than count is cut: count is far above what
            // any receiver sends in one.
            const ssize_t got = ::recv(socket_, buffer, count, 0);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got < 0) {
                reason = std::strerror(errno);
                return -1;
            }
            if (got > 0) return got;
        }
        return 0;
    }

private:
    int socket_;
    LiveFormat format_;
    std::atomic<bool> stopped_ = false;
};

}  // namespace

std::unique_ptr<LiveSource> OpenDatagramSource(const std::string& address, int port, std::string& reason) {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<std::uint16_t>(port));
    if (port < 1 || port > 65535 || ::inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1) {
        reason = "not an IPv4 address and port: " + address;
        return nullptr;
    }
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    int size = ReceiveBuffer;
    ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    if (::bind(s, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
        reason = std::strerror(errno);
        ::close(s);
        return nullptr;
    }
    return std::make_unique<DatagramSource>(s);
}

}  // namespace orbilog::modem
