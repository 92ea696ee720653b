/*
 * Turns an IpcMessage into the bus's 12-byte datagram and back. Encoding writes the magic word,
 * the app and the event as three little-endian words. Decoding checks the size, the magic word and
 * both ranges before it fills the message.
 */
#include "IpcMessage.h"

namespace vqelipc {
namespace {

// Lowest byte first: the word 0x00000102 becomes the bytes 02 01 00 00.
void putWord(unsigned char* at, std::uint32_t word)
{
    for (std::size_t i = 0; i < kIpcWordSize; ++i)
        at[i] = static_cast<unsigned char>(word >> (8 * i));
}

std::uint32_t getWord(const unsigned char* at)
{
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < kIpcWordSize; ++i)
        word |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return word;
}

} // namespace

IpcDatagram encodeIpcMessage(const IpcMessage& message)
{
    IpcDatagram datagram {};
    putWord(&datagram[0], kIpcMagic);
    putWord(&datagram[kIpcWordSize], static_cast<std::uint32_t>(message.app));
    putWord(&datagram[2 * kIpcWordSize], static_cast<std::uint32_t>(message.event));
    return datagram;
}

// On any refusal `message` is left as it was; it is written only after every check has passed.
bool decodeIpcMessage(const void* data, std::size_t size, IpcMessage& message)
{
    if (data == nullptr || size != kIpcMessageSize)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (getWord(bytes) != kIpcMagic)
        return false;
    const std::uint32_t app = getWord(bytes + kIpcWordSize);
    const std::uint32_t event = getWord(bytes + 2 * kIpcWordSize);
    // Unsigned comparison also refuses negative numbers.
    if (app >= static_cast<std::uint32_t>(VQELIPC_APP_COUNT)
        || event >= static_cast<std::uint32_t>(VQELIPC_EVENT_COUNT))
        return false;
    message.app = static_cast<vqelipcapp>(app);
    message.event = static_cast<vqelipcevent>(event);
    return true;
}

} // namespace vqelipc
