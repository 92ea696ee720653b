// The datagram format: every event of every app survives the trip, and
// nothing else gets through the decoder.
#include "IpcTestSupport.h"

#include "IpcMessage.h"

#include <gtest/gtest.h>

namespace {

TEST(IpcMessage, EveryAppAndEventRoundTrips)
{
    for (int app = 0; app < VQELIPC_APP_COUNT; ++app) {
        for (int event = 0; event < VQELIPC_EVENT_COUNT; ++event) {
            const vqelipc::IpcMessage sent { static_cast<vqelipcapp>(app),
                static_cast<vqelipcevent>(event) };
            const vqelipc::IpcDatagram datagram = vqelipc::encodeIpcMessage(sent);
            vqelipc::IpcMessage received;
            ASSERT_TRUE(vqelipc::decodeIpcMessage(datagram.data(), datagram.size(), received))
                << "app " << app << " event " << event;
            EXPECT_EQ(received.app, sent.app);
            EXPECT_EQ(received.event, sent.event);
        }
    }
}

// The bytes a program of either word size sends for "settings hidden":
// "VQIP", app 2, event 3, each a little-endian 32-bit word.
const vqelipc::IpcDatagram settingsHidden
    = { 0x50, 0x49, 0x51, 0x56, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00 };

TEST(IpcMessage, DatagramIsTwelveBytesOnEveryArchitecture)
{
    static_assert(vqelipc::kIpcMessageSize == 12, "three 32-bit words");
    static_assert(sizeof(vqelipc::IpcDatagram) == 12, "no padding in the datagram");
    EXPECT_EQ(vqelipc::encodeIpcMessage({ VQELIPC_APP_SETTINGS, VQELIPC_EVENT_SETTINGS_HIDDEN }),
        settingsHidden);
}

TEST(IpcMessage, FixedByteSequenceDecodes)
{
    vqelipc::IpcMessage message;
    ASSERT_TRUE(vqelipc::decodeIpcMessage(settingsHidden.data(), settingsHidden.size(), message));
    EXPECT_EQ(message.app, VQELIPC_APP_SETTINGS);
    EXPECT_EQ(message.event, VQELIPC_EVENT_SETTINGS_HIDDEN);

    // Event 1 in the byte a big-endian word would put it: not a message.
    vqelipc::IpcDatagram swapped = settingsHidden;
    swapped[8] = 0x00;
    swapped[11] = 0x01;
    EXPECT_FALSE(vqelipc::decodeIpcMessage(swapped.data(), swapped.size(), message));
}

TEST(IpcMessage, MalformedDatagramsAreRefused)
{
    const auto malformed = ipc_test::malformedDatagrams();
    for (std::size_t i = 0; i < malformed.size(); ++i) {
        const vqelipc::IpcMessage untouched { VQELIPC_APP_MENU, VQELIPC_EVENT_SETTINGS_SHOWN };
        vqelipc::IpcMessage message = untouched;
        EXPECT_FALSE(vqelipc::decodeIpcMessage(malformed[i].data(), malformed[i].size(), message))
            << "datagram " << i << " of " << malformed[i].size() << " bytes";
        EXPECT_EQ(message.app, untouched.app);
        EXPECT_EQ(message.event, untouched.event);
    }
    vqelipc::IpcMessage message;
    EXPECT_FALSE(vqelipc::decodeIpcMessage(nullptr, vqelipc::kIpcMessageSize, message));
}

} // namespace
