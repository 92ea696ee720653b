// Feeds the VQel IPC datagram decoder (vqelipc::decodeIpcMessage) every
// input as one received datagram, as the endpoint passes what recv() gave.
//
// Beyond not crashing it asserts that
// - only datagrams of exactly the message size are taken;
// - a taken datagram names a known app and event, and encoding the message
//   gives back exactly the bytes received (nothing is taken loosely);
// - a refused datagram leaves the caller's message untouched.
#include "FuzzSandbox.h"

#include "IpcMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const vqelipc::IpcMessage untouched { VQELIPC_APP_PDFREADER, VQELIPC_EVENT_SETTINGS_HIDDEN };
    vqelipc::IpcMessage message = untouched;
    if (!vqelipc::decodeIpcMessage(data, size, message)) {
        require(message.app == untouched.app && message.event == untouched.event,
            "a refused datagram changed the message");
        return 0;
    }
    require(size == vqelipc::kIpcMessageSize, "a datagram of another size was taken");
    require(message.app >= 0 && message.app < VQELIPC_APP_COUNT, "an unknown app was taken");
    require(
        message.event >= 0 && message.event < VQELIPC_EVENT_COUNT, "an unknown event was taken");
    const vqelipc::IpcDatagram encoded = vqelipc::encodeIpcMessage(message);
    require(std::memcmp(encoded.data(), data, size) == 0, "the taken message encodes differently");
    return 0;
}
