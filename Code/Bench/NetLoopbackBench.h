// The two-process loopback of the network benchmarks: the wall clock the
// sessions read and the client's connection to a host on this machine.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <thread>

#include "net/cMessageSystem.h"
#include "net/cNetSession.h"

namespace net_bench
{
inline time_t WallSeconds() { return time(nullptr); }

// The client asks the host on the port of its session until it answers or
// `attempts` polls 10 ms apart have passed; true once connected.
inline bool ConnectToHost(cMessageSystemMultiplayerClient& messages, int32_t attempts)
{
    messages.SetServerAddress(u"127.0.0.1");
    int32_t state = 0;
    for (int32_t i = 0; i < attempts && state != 1; ++i)
    {
        if (i % 20 == 0)
            messages.OpenConnection();
        messages.PollConnection(state);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return state == 1;
}
}  // namespace net_bench
