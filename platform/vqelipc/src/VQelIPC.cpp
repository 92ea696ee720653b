// The library's C entry points over the process's one endpoint.
//
// The endpoint is reached through a plain pointer rather than a static
// object: nothing runs at process exit, so a program ending from a signal
// handler cannot hang here; the socket it leaves behind is removed by the
// next sender.
#include "vqelipc/VQelIPC.h"

#include "IpcEndpoint.h"
#include "PeerDirectory.h"

#include "app/SystemPath.h"

#include <cerrno>
#include <memory>
#include <mutex>
#include <new>

namespace {

const char kRuntimeDirectory[] = "/run/vqelipc";

std::mutex gEndpointMutex;
std::shared_ptr<vqelipc::IpcEndpoint>* gEndpoint = nullptr;

std::shared_ptr<vqelipc::IpcEndpoint> currentEndpoint()
{
    std::lock_guard<std::mutex> lock(gEndpointMutex);
    return gEndpoint != nullptr ? *gEndpoint : nullptr;
}

bool isKnownEvent(vqelipcevent event)
{
    return static_cast<int>(event) >= 0 && static_cast<int>(event) < VQELIPC_EVENT_COUNT;
}

} // namespace

extern "C" {

int VQelIPCInit(vqelipcapp app, bool startReceiver)
{
    if (static_cast<int>(app) < 0 || static_cast<int>(app) >= VQELIPC_APP_COUNT)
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
