#include "IpcMessage.h"

#include <cstring>

namespace vqelipc {

IpcDatagram encodeIpcMessage(const IpcMessage& message)
{
    const std::uint32_t words[3] = { kIpcMagic, static_cast<std::uint32_t>(message.app),
        static_cast<std::uint32_t>(message.event) };
    static_assert(sizeof(words) == kIpcMessageSize, "datagram layout");
    IpcDatagram datagram {};
    std::memcpy(datagram.data(), words, sizeof(words));
    return datagram;
}

bool decodeIpcMessage(const void* data, std::size_t size, IpcMessage& message)
{
    if (data == nullptr || size != kIpcMessageSize)
        return false;
    std::uint32_t words[3];
    std::memcpy(words, data, sizeof(words));
    if (words[0] != kIpcMagic)
        return false;
    // Unsigned comparison also refuses negative numbers.
    if (words[1] >= static_cast<std::uint32_t>(VQELIPC_APP_COUNT)
        || words[2] >= static_cast<std::uint32_t>(VQELIPC_EVENT_COUNT))
        return false;
    message.app = static_cast<vqelipcapp>(words[1]);
    message.event = static_cast<vqelipcevent>(words[2]);
    return true;
}

} // namespace vqelipc
