// Haptic pulses are recorded, and played where a device hook is installed.
#include <gtest/gtest.h>

#include "engine/platform/Haptics.h"

namespace engine {
namespace {

TEST(HapticsTest, SuccessIsRecordedAndPlayedWhereADeviceExists) {
    Haptics::ClearRecorded();
    Haptics::Success();
    int played = 0;
    Haptics::SetDevice([&](HapticKind kind) {
        played += kind == HapticKind::Success;
        return true;
    });
    Haptics::Success();
    Haptics::SetDevice([](HapticKind) { return false; });  // a hook without a device
    Haptics::Success();
    Haptics::SetDevice(nullptr);

    ASSERT_EQ(Haptics::Recorded().size(), 3u);
    EXPECT_FALSE(Haptics::Recorded()[0].played);
    EXPECT_TRUE(Haptics::Recorded()[1].played);
    EXPECT_FALSE(Haptics::Recorded()[2].played);
    EXPECT_EQ(played, 1);
    Haptics::ClearRecorded();
    EXPECT_TRUE(Haptics::Recorded().empty());
}

}  // namespace
}  // namespace engine
