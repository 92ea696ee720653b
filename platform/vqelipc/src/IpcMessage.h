// What travels between programs on the bus: one fixed-size datagram per
// event, carrying the sender's app and the event number behind a magic word.
// Decoding is the one gate for everything a peer sends: anything of another
// size, with another magic word or with numbers outside the known range is
// refused, so a confused or hostile peer cannot make us call a callback for
// an event that does not exist.
#pragma once

#include "vqelipc/VQelIPC.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vqelipc {

struct IpcMessage {
    vqelipcapp app = VQELIPC_APP_TOOL;
    vqelipcevent event = VQELIPC_EVENT_CLOSE_WINDOWS;
};

// "VQIP" in ASCII, so a stray datagram of the right size is still refused.
constexpr std::uint32_t kIpcMagic = 0x56514950u;
// Three 32-bit words: magic, app, event. Fixed here and nowhere taken from
// a C type of the build, so that a 32-bit and a 64-bit program on one
// terminal agree.
constexpr std::size_t kIpcWordSize = 4;
constexpr std::size_t kIpcMessageSize = 3 * kIpcWordSize;

using IpcDatagram = std::array<unsigned char, kIpcMessageSize>;

// The words little-endian, whatever the host: the layout is this file's
// alone.
IpcDatagram encodeIpcMessage(const IpcMessage& message);

// False when the bytes are not a message of this bus.
bool decodeIpcMessage(const void* data, std::size_t size, IpcMessage& message);

} // namespace vqelipc
