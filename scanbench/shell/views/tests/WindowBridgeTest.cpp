/*
 * Checks that WindowBridge hands posted window messages to its callback on the GUI thread, in the
 * order posted, and that its handle dies with it. Delivery waits for the Qt event loop, which the
 * tests turn by hand.
 */
#include "shell/WindowBridge.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

TEST(WindowBridgeTest, MessagePostedFromAnotherThreadArrivesOnTheGuiThread)
{
    std::vector<UINT> received;
    std::vector<QThread*> threads;
    WindowBridge bridge(
        [&](const MSG& message)
        {
            received.push_back(message.message);
            threads.push_back(QThread::currentThread());
        });
    std::thread driver(
        [&]
        {
            PostMessageA(bridge.Handle(), WM_APP + 1, 1, 2);
            PostMessageA(bridge.Handle(), WM_APP + 2, 3, 4);
        });
    // Joining first means that both messages are already posted, and that the vectors are read
    // with no other thread running.
    driver.join();
    EXPECT_TRUE(received.empty()) << "nothing is handled on the posting thread";
    QCoreApplication::processEvents();
    EXPECT_EQ(received, (std::vector<UINT>{WM_APP + 1, WM_APP + 2}));
    for (QThread* thread : threads)
        EXPECT_EQ(thread, QCoreApplication::instance()->thread());
}

TEST(WindowBridgeTest, HandleGoesWithTheBridge)
{
    HWND handle = nullptr;
    {
        WindowBridge bridge([](const MSG&) {});
        handle = bridge.Handle();
        EXPECT_TRUE(IsWindow(handle));
        // Left pending on purpose: the bridge goes before the event loop turns, and the last
        // processEvents must cope with that.
        PostMessageA(handle, WM_APP, 0, 0);
    }
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(PostMessageA(handle, WM_APP, 0, 0));
    QCoreApplication::processEvents();
}

} // namespace
