#include "platform/message_pump.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

TEST(MessagePump, EachThreadDispatchesThroughItsOwnPump)
{
    EXPECT_FALSE(platform::pump_one_message()) << "no pump installed";
    int messages = 2;
    {
        platform::ScopedThreadPump pompe(
            [&]
            {
                if (messages == 0)
                    return false;
                --messages;
                return true;
            });
        EXPECT_TRUE(platform::pump_one_message());
        bool ailleurs = true;
        std::thread([&] { ailleurs = platform::pump_one_message(); }).join();
        EXPECT_FALSE(ailleurs) << "another thread has no pump";
        EXPECT_TRUE(platform::pump_one_message());
        EXPECT_FALSE(platform::pump_one_message()) << "queue empty";
        {
            platform::ScopedThreadPump interieure(
                []
                {
                    throw 1;
                    return true;
                });
            EXPECT_FALSE(platform::pump_one_message()) << "a throwing pump dispatched nothing";
        }
        messages = 1;
        EXPECT_TRUE(platform::pump_one_message()) << "the outer pump is back";
    }
    EXPECT_FALSE(platform::pump_one_message());
}

} // namespace
