// The library's C entry points over the process's one endpoint.
//
// The endpoint is reached through a plain pointer rather than a static
// object: nothing runs at process exit, so a program ending from a signal
// handler cannot hang here; the socket it leaves behind is removed by the
// next sender.
#include "vqelipc/VQelIPC.h"

#include "IpcEndpoint.h"
#include "PeerDirectory.h"

#include "system/SystemPath.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>

namespace {

const char kRuntimeDirectory[] = "/run/vqelipc";

std::mutex gEndpointMutex;
std::shared_ptr<vqelipc::IpcEndpoint>* gEndpoint = nullptr;

std::shared_ptr<vqelipc::IpcEndpoint> currentEndpoint()
{
    std::lock_guard<std::mutex> lock(gEndpointMutex);
    return gEndpoint != nullptr ? *gEndpoint : nullptr;
}

// C callers may pass any int as an enum. Reading the bytes instead of the
// enum value keeps that defined in C++ as well.
template <typename Enum> long long numberOf(const Enum& value)
{
    std::underlying_type_t<Enum> raw;
    static_assert(sizeof(raw) == sizeof(value), "enum representation");
    std::memcpy(&raw, &value, sizeof(raw));
    return static_cast<long long>(raw);
}

bool isKnownApp(const vqelipcapp& app)
{
    return numberOf(app) >= 0 && numberOf(app) < VQELIPC_APP_COUNT;
}

bool isKnownEvent(const vqelipcevent& event)
{
    return numberOf(event) >= 0 && numberOf(event) < VQELIPC_EVENT_COUNT;
}

} // namespace

extern "C" {

int VQelIPCInit(vqelipcapp app, bool startReceiver)
{
    if (!isKnownApp(app))
        return -EINVAL;

    std::lock_guard<std::mutex> lock(gEndpointMutex);
    try {
        if (gEndpoint != nullptr) {
            const std::shared_ptr<vqelipc::IpcEndpoint>& endpoint = *gEndpoint;
            if (endpoint->app() != app)
                return -EINVAL;
            return startReceiver ? endpoint->startReceiving() : 0;
        }
        auto endpoint = std::make_shared<vqelipc::IpcEndpoint>(
            app, vqelipc::PeerDirectory(dorovozez::systemPath(kRuntimeDirectory)));
        int rc = endpoint->open();
        if (rc == 0 && startReceiver)
            rc = endpoint->startReceiving();
        if (rc != 0)
            return rc;
        gEndpoint = new std::shared_ptr<vqelipc::IpcEndpoint>(std::move(endpoint));
    } catch (const std::bad_alloc&) {
        return -ENOMEM;
    }
    return 0;
}

int VQelIPCSetCallback(vqelipcevent event, void (*callback)(vqelipcevent))
{
    if (!isKnownEvent(event) || callback == nullptr)
        return -EINVAL;
    const std::shared_ptr<vqelipc::IpcEndpoint> endpoint = currentEndpoint();
    if (!endpoint)
        return -ENOTCONN;
    try {
        return endpoint->addCallback(event, callback);
    } catch (const std::bad_alloc&) {
        return -ENOMEM;
    }
}

int VQelIPCSend(vqelipcevent event)
{
    if (!isKnownEvent(event))
        return -EINVAL;
    const std::shared_ptr<vqelipc::IpcEndpoint> endpoint = currentEndpoint();
    if (!endpoint)
        return -ENOTCONN;
    try {
        return endpoint->send(event);
    } catch (const std::bad_alloc&) {
        return -ENOMEM;
    }
}

void VQelIPCExit(void)
{
    std::shared_ptr<vqelipc::IpcEndpoint> endpoint;
    {
        std::lock_guard<std::mutex> lock(gEndpointMutex);
        if (gEndpoint == nullptr)
            return;
        endpoint = std::move(*gEndpoint);
        delete gEndpoint;
        gEndpoint = nullptr;
    }
    // Outside the lock: a callback still running may call into the library.
    endpoint->shutdown();
}

} // extern "C"
