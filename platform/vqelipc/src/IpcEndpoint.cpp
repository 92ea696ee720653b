#include "IpcEndpoint.h"

#include "IpcMessage.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <utility>

namespace vqelipc {
namespace {

bool makeAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

void closeQuietly(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// Signals sent to the program belong to its own handlers on its main
// thread; the receiver thread takes none of them except those raised by
// its own faults, which cannot be blocked anyway.
void blockAsynchronousSignals(sigset_t& previous)
{
    sigset_t mask;
    sigfillset(&mask);
    for (int fault : { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT })
        sigdelset(&mask, fault);
    pthread_sigmask(SIG_BLOCK, &mask, &previous);
}

} // namespace

IpcEndpoint::IpcEndpoint(vqelipcapp app, PeerDirectory directory)
    : app_(app)
    , directory_(std::move(directory))
{
}

IpcEndpoint::~IpcEndpoint()
{
    shutdown();
    closeQuietly(socket_);
    closeQuietly(wakeRead_);
    closeQuietly(wakeWrite_);
}

int IpcEndpoint::open()
{
    socket_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    return socket_ < 0 ? -errno : 0;
}

int IpcEndpoint::startReceiving()
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (shutDown_ || socket_ < 0)
        return -ENOTCONN;
    if (receiver_.joinable())
        return 0;

    int rc = directory_.create();
    if (rc != 0)
        return rc;
    const std::string path = directory_.socketPath(app_, getpid());
    sockaddr_un address {};
    if (!makeAddress(path, address))
        return -ENAMETOOLONG;

    // A socket under our own name can only be left over from a dead process
    // that had our pid.
    struct stat info { };
    if (lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
        unlink(path.c_str());
    if (bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return -errno;
    // Only our own user may send to us, whatever the umask.
    if (chmod(path.c_str(), 0600) != 0) {
        rc = -errno;
        unlink(path.c_str());
        return rc;
    }

    int wake[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        rc = -errno;
        unlink(path.c_str());
        return rc;
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];

    sigset_t previous;
    blockAsynchronousSignals(previous);
    try {
        receiver_ = std::thread(&IpcEndpoint::receiveLoop, shared_from_this());
    } catch (const std::exception&) {
        rc = -EAGAIN;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (rc != 0) {
        unlink(path.c_str());
        return rc;
    }
    socketPath_ = path;
    return 0;
}

int IpcEndpoint::addCallback(vqelipcevent event, vqelipccallback callback)
{
    std::lock_guard<std::mutex> lock(callbackMutex_);
    std::vector<vqelipccallback>& list = callbacks_[event];
    for (vqelipccallback known : list) {
        if (known == callback)
            return 0;
    }
    list.push_back(callback);
    return 0;
}

int IpcEndpoint::send(vqelipcevent event)
{
    std::string ownPath;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        if (shutDown_ || socket_ < 0)
            return -ENOTCONN;
        ownPath = socketPath_;
    }

    std::vector<PeerDirectory::Peer> peers;
    const int listed = directory_.peers(peers);
    if (listed != 0)
        return listed;

    const IpcDatagram datagram = encodeIpcMessage(IpcMessage { app_, event });
    int firstError = 0;
    for (const PeerDirectory::Peer& peer : peers) {
        if (peer.path == ownPath)
            continue;
        sockaddr_un address {};
        if (!makeAddress(peer.path, address)) {
            firstError = firstError != 0 ? firstError : -ENAMETOOLONG;
            continue;
        }
        // Never wait for a peer: the settings program sends from its GUI
        // thread, and a hung peer must not freeze it.
        if (sendto(socket_, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                reinterpret_cast<const sockaddr*>(&address), sizeof(address))
            >= 0)
            continue;
        const int error = errno;
        if (error == ECONNREFUSED) {
            // Nobody reads this socket any more.
            directory_.removeIfStale(peer);
            continue;
        }
        if (error == ENOENT)
            continue; // left between listing and sending
        if (firstError == 0)
            firstError = -error;
    }
    return firstError;
}

void IpcEndpoint::shutdown()
{
    std::thread receiver;
    std::string path;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        if (shutDown_)
            return;
        shutDown_ = true;
        receiver = std::move(receiver_);
        path = std::move(socketPath_);
        socketPath_.clear();
    }
    if (!path.empty())
        unlink(path.c_str());
    if (!receiver.joinable())
        return;

    stopping_ = true;
    const char wake = 1;
    if (write(wakeWrite_, &wake, 1) < 0 && errno != EAGAIN)
        std::fprintf(stderr, "vqelipc: cannot wake the receiver: %s\n", std::strerror(errno));
    if (receiver.get_id() == std::this_thread::get_id())
        receiver.detach(); // a callback ends the bus; the loop stops after it returns
    else
        receiver.join();
}

void IpcEndpoint::receiveLoop()
{
    // One more than a message, so that a longer datagram shows as too long.
    unsigned char buffer[kIpcMessageSize + 1];
    while (!stopping_) {
        pollfd fds[2] = { { socket_, POLLIN, 0 }, { wakeRead_, POLLIN, 0 } };
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "vqelipc: receiver stopped: %s\n", std::strerror(errno));
            return;
        }
        if (fds[1].revents != 0 || stopping_)
            return;
        if (fds[0].revents == 0)
            continue;
        const ssize_t size = recv(socket_, buffer, sizeof(buffer), MSG_DONTWAIT | MSG_TRUNC);
        if (size >= 0)
            dispatch(buffer, static_cast<std::size_t>(size));
    }
}

void IpcEndpoint::dispatch(const unsigned char* data, std::size_t size)
{
    IpcMessage message;
    if (!decodeIpcMessage(data, size, message))
        return;
    std::vector<vqelipccallback> callbacks;
    {
        std::lock_guard<std::mutex> lock(callbackMutex_);
        callbacks = callbacks_[message.event];
    }
    // Called without the lock, so that a callback may register or send.
    for (vqelipccallback callback : callbacks) {
        try {
            callback(message.event);
        } catch (...) {
            std::fprintf(stderr, "vqelipc: a callback for event %d failed\n",
                static_cast<int>(message.event));
        }
    }
}

} // namespace vqelipc
