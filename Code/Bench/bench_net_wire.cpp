// Network wire benchmark: 10^6 messages of 5 to 120 bytes (allowed ticks,
// ready flags, slot colours and chat lines of every length) are framed into
// a connection's 500-byte batches and flushed over a loopback TCP pair, a
// reader thread taking the stream; the stream is then decoded frame by frame
// by the session's dispatcher. Beside both, memcpy of the same message bytes
// in the same run. Prints MB/s of message bytes and the ratios (goal:
// packing within 2x of memcpy, decoding within 4x).
//
//   bench_net_wire [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <thread>
#include <vector>

#include "core/ByteStream.h"
#include "net/NetWire.h"
#include "net/cMessageSystem.h"
#include "net/cNetSession.h"
#include "platform/sockets/Sockets.h"

namespace
{
constexpr int32_t kMessages = 1000000;
using Clock = std::chrono::steady_clock;

// Takes what the dispatcher hands on and does nothing with it.
class SinkMessages : public cMessageSystem
{
public:
    bool IsMultiplayer() const override { return true; }
    bool IsServer() const override { return false; }
    void ShowChatMessage(int32_t slot, const char16_t* text, int32_t, int32_t) override { m_iSum += slot + text[0]; }
    void ProcessPlayerReady(bool ready, int32_t slot) override { m_iSum += slot + ready; }
    void ClientProcessColor(int32_t slot, int32_t color) override { m_iSum += slot + color; }
    int64_t m_iSum = 0;
};

// The messages, laid end to end, and where each starts.
struct Messages
{
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> starts;
    size_t Length(size_t i) const { return (i + 1 < starts.size() ? starts[i + 1] : bytes.size()) - starts[i]; }
};

Messages MakeMessages()
{
    Messages m;
    uint32_t seed = 12345;
    for (int32_t i = 0; i < kMessages; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        const int32_t size = 5 + int32_t((seed >> 8) % 116);   // 5..120
        m.starts.push_back(uint32_t(m.bytes.size()));
        uint8_t buffer[128] = {};
        cWireWriter w(buffer);
        if (size < 9)
        {
            w.U8(MsgPlayerReady);
            w.S32(i % 20);
            w.U8(1);
        }
        else if (size < 15)
        {
            w.U8(MsgSlotColor);
            w.S32(i % 20);
            w.S32(i % 40);
        }
        else
        {
            const int32_t chars = (size - 15) / 2;
            w.U8(MsgChat);
            w.S32(i % 20);
            w.S32(0);
            w.S32(-1);
            for (int32_t c = 0; c < chars; ++c)
                w.U16(uint16_t('a' + c % 26));
            w.U16(0);
        }
        m.bytes.insert(m.bytes.end(), buffer, buffer + w.Length());
    }
    return m;
}

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

struct Loopback
{
    sockets::Handle a = sockets::kInvalidHandle, b = sockets::kInvalidHandle;
    Loopback()
    {
        const sockets::Handle listener = sockets::OpenTcp();
        sockets::Address address{0x7F000001, 0};
        sockets::Bind(listener, address);
        sockets::Listen(listener, 1);
        address.m_uPort = sockets::GetLocalPort(listener);
        a = sockets::OpenTcp();
        sockets::Connect(a, address);
        while ((b = sockets::Accept(listener)) == sockets::kInvalidHandle)
            std::this_thread::yield();
        while (sockets::PollConnect(a) == 0)
            std::this_thread::yield();
        sockets::Close(listener);
    }
};
}

int main(int argc, char** argv)
{
    const int32_t rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const Messages messages = MakeMessages();
    const double megabytes = double(messages.bytes.size()) / 1e6;
    SinkMessages sink;
    double bestPack = 1e30, bestDecode = 1e30, bestCopy = 1e30;
    std::vector<uint8_t> copy(messages.bytes.size() + 16);
    std::vector<uint8_t> stream;
    for (int32_t r = 0; r < rounds; ++r)
    {
        // memcpy of each message's bytes, one call a message, as the framing copies them
        Clock::time_point t0 = Clock::now();
        uint8_t* out = copy.data();
        for (size_t i = 0; i < messages.starts.size(); ++i)
        {
            const size_t n = messages.Length(i);
            std::memcpy(out, messages.bytes.data() + messages.starts[i], n);
            out += n;
        }
        bestCopy = std::min(bestCopy, Seconds(t0));

        // framed into the batches and flushed over the loopback; a thread reads
        Loopback pair;
        cNetSession session;
        session.m_pMessageSystem = &sink;
        NetConnection connection(&session, pair.a);
        stream.clear();
        stream.reserve(messages.bytes.size() + 5 * messages.starts.size());
        const size_t expected = messages.bytes.size() + 5 * messages.starts.size();
        std::thread reader([&] {
            uint8_t buffer[65536];
            while (stream.size() < expected)
            {
                const long n = sockets::Recv(pair.b, buffer, sizeof buffer);
                if (n > 0)
                    stream.insert(stream.end(), buffer, buffer + n);
                else if (n == 0 || n == sockets::kError)
                    return;
                else
                {
                    pollfd p{pair.b, POLLIN, 0};
                    ::poll(&p, 1, 100);
                }
            }
        });
        t0 = Clock::now();
        for (size_t i = 0; i < messages.starts.size(); ++i)
            connection.Send(messages.bytes.data() + messages.starts[i], int32_t(messages.Length(i)));
        connection.Flush();
        while (connection.PendingBytes() > 0 && !connection.m_bDead)
            connection.Flush();
        bestPack = std::min(bestPack, Seconds(t0));
        reader.join();
        sockets::Close(pair.b);

        // the stream decoded by the dispatcher, frame after frame
        t0 = Clock::now();
        const uint8_t* p = stream.data();
        const uint8_t* end = p + stream.size();
        while (p && p < end)
            p = session.DispatchMessage(nullptr, p, int32_t(end - p));
        bestDecode = std::min(bestDecode, Seconds(t0));
        if (session.m_iBadFramesSeen != 0 || p != end)
        {
            std::printf("the stream did not decode: %d bad frames\n", session.m_iBadFramesSeen);
            return 1;
        }
    }
    std::printf("%d messages, %.1f MB of message bytes, %.1f MB framed; best of %d rounds\n", kMessages, megabytes,
                double(stream.size()) / 1e6, rounds);
    std::printf("memcpy            %9.1f MB/s\n", megabytes / bestCopy);
    std::printf("pack + flush      %9.1f MB/s   ratio %.2fx (500-byte batches, send over the loopback)\n",
                megabytes / bestPack, bestPack / bestCopy);
    std::printf("decode            %9.1f MB/s   ratio %.2fx (dispatcher, every field checked)\n",
                megabytes / bestDecode, bestDecode / bestCopy);
    return sink.m_iSum == 42 ? 2 : 0;
}
