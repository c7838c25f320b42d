// Owned events: manual reset stays signalled, auto reset lets one wait through.
#include <gtest/gtest.h>

#include <thread>

#include "video/com/Win32Event.h"

namespace {

TEST(Win32Event, ManualResetStaysSetAutoResetReleasesOneWait) {
    Win32Event manual(true);
    Win32Event automatic;
    ASSERT_NE(manual.Handle(), nullptr);
    ASSERT_NE(automatic.Handle(), nullptr);
    EXPECT_FALSE(manual.Wait(0));  // created not signalled
    EXPECT_FALSE(automatic.Wait(0));

    manual.Set();
    automatic.Set();
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(automatic.Wait(0));
    EXPECT_FALSE(automatic.Wait(0));
    manual.Reset();
    EXPECT_FALSE(manual.Wait(0));

    // A waiter on another thread is woken by a Set.
    std::thread setter([&] { automatic.Set(); });
    EXPECT_TRUE(automatic.Wait(5000));
    setter.join();
}

}  // namespace
