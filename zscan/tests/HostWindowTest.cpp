/*
 * Posts messages to a HostWindow's handle and checks that Next returns them in posting order,
 * whether or not platform::pump_one_message took them first, and that the handle dies with its
 * object.
 */
#include "HostWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

std::vector<UINT> Received(zscan::HostWindow& window)
{
    std::vector<UINT> messages;
    // The zero wait ends the loop once nothing is left.
    while (const auto message = window.Next(std::chrono::milliseconds(0)))
        messages.push_back(message->message);
    return messages;
}

TEST(HostWindowTest, MessagesPumpedDuringADriverCallComeFirstAndInOrder)
{
    zscan::HostWindow window;
    ASSERT_TRUE(IsWindow(window.Handle()));
    for (UINT message : {0x8001u, 0x8007u, 0x8002u})
        ASSERT_TRUE(PostMessageA(window.Handle(), message, 0, 0));
    // A driver call that keeps its caller responsive pumps the calling thread's messages.
    EXPECT_TRUE(platform::pump_one_message());
    EXPECT_TRUE(platform::pump_one_message());
    // By now two of the three are pumped and 0x8002 is still queued, so the expected order spans
    // both kinds.
    ASSERT_TRUE(PostMessageA(window.Handle(), 0x8003u, 0, 0));
    EXPECT_EQ(Received(window), (std::vector<UINT>{0x8001u, 0x8007u, 0x8002u, 0x8003u}));
    EXPECT_FALSE(platform::pump_one_message());
}

TEST(HostWindowTest, TheWindowAndItsPumpGoWithTheHost)
{
    HWND handle = nullptr;
    {
        zscan::HostWindow window;
        handle = window.Handle();
    }
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(PostMessageA(handle, 0x8001u, 0, 0));
    EXPECT_FALSE(platform::pump_one_message());
}

} // namespace
