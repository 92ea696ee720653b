// One program's place on the bus: its datagram socket, the receiver thread
// that turns arriving datagrams into callback calls, and the callbacks.
//
// The receiver thread holds a reference to its endpoint, so shutting down
// from inside a callback is safe: the thread lets go of the endpoint only
// after that callback has returned.
#pragma once

#include "PeerDirectory.h"

#include "vqelipc/VQelIPC.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vqelipc {

class IpcEndpoint : public std::enable_shared_from_this<IpcEndpoint> {
public:
    IpcEndpoint(vqelipcapp app, PeerDirectory directory);
    ~IpcEndpoint();
    IpcEndpoint(const IpcEndpoint&) = delete;
    IpcEndpoint& operator=(const IpcEndpoint&) = delete;

    // Creates the socket the endpoint sends from.
    int open();
    // Binds the socket in the runtime directory and starts the receiver
    // thread; does nothing when it already runs.
    int startReceiving();

    vqelipcapp app() const { return app_; }

    int addCallback(vqelipcevent event, vqelipccallback callback);
    int send(vqelipcevent event);

    // Stops the receiver thread and removes the socket from the directory.
    // Waits for a running callback unless called from that callback.
    void shutdown();

private:
    void receiveLoop();
    void dispatch(const unsigned char* data, std::size_t size);

    const vqelipcapp app_;
    const PeerDirectory directory_;
    int socket_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;

    std::mutex stateMutex_; // socketPath_, receiver_, shutDown_
    std::string socketPath_; // empty until bound
    std::thread receiver_;
    bool shutDown_ = false;
    std::atomic<bool> stopping_ { false };

    std::mutex callbackMutex_;
    std::array<std::vector<vqelipccallback>, VQELIPC_EVENT_COUNT> callbacks_;
};

} // namespace vqelipc
