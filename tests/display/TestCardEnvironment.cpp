// Whatever a test does, hw:0 is never the host's sound card: every display
// test program points alsa-lib at the test card before its first test.
#include "display/TestSoundCard.h"

#include <gtest/gtest.h>

namespace {

class TestCardEnvironment : public testing::Environment {
public:
    void SetUp() override { display_testing::TestSoundCard::useTestConfiguration(); }
};

const testing::Environment* const testCardEnvironment
    = testing::AddGlobalTestEnvironment(new TestCardEnvironment);

} // namespace
