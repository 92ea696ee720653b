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
