/*
 * Exercises the window registry and the Win32-style message calls on top of it. A window here is a
 * handle with a message queue: posts from any thread append to it, and get, peek or the message
 * loop take messages out in order, subject to a filter. Destroying a window makes its handle
 * invalid, fails later posts and ends a blocked read. The fixture installs a virtual clock, so
 * timeouts are measured in simulated time.
 */
#include "platform/window.h"
#include "platform/thread.h"
#include "platform/virtual_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace
{

using namespace std::chrono_literals;
using platform::WindowRegistry;

class WindowTest : public ::testing::Test
{
  protected:
    // Runs while the clock members still exist. A window that a test has already destroyed is
    // still in the list; destroying it again merely returns false.
    void TearDown() override
    {
        for (HWND window : created)
            WindowRegistry::instance().destroy(window);
    }
    HWND make(const std::string& name = "client")
    {
        HWND window = WindowRegistry::instance().create(name);
        created.push_back(window);
        return window;
    }

    platform::VirtualClock clock;
    // Must follow clock, which it refers to: members are destroyed in reverse order, so the clock
    // is uninstalled before it goes away.
    platform::ScopedClock installed{clock};
    std::vector<HWND> created;
};

TEST_F(WindowTest, HandlesLiveUntilDestroyedAndAreNotReused)
{
    HWND window = make("host");
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(WindowRegistry::instance().name(window), "host");
    EXPECT_TRUE(WindowRegistry::instance().destroy(window));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(WindowRegistry::instance().destroy(window));
    HWND next = make();
    EXPECT_NE(next, window);
    EXPECT_FALSE(IsWindow(nullptr));
    EXPECT_FALSE(PostMessageA(window, WM_APP, 1, 2)) << "posting to a destroyed window fails";
    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(0x42), WM_APP, 1, 2));
}

TEST_F(WindowTest, MessagesCrossThreadsInOrder)
{
    HWND window = make();
    constexpr int kCount = 500;
    platform::Thread producer(
        [&]
        {
            // The two parameters carry i and -i, so a lost, swapped or reordered message shows up
            // at once in the reading loop.
            for (int i = 0; i < kCount; ++i)
                PostMessageA(window, WM_APP + 1, static_cast<WPARAM>(i), -i);
            return DWORD{0};
        });
    for (int i = 0; i < kCount; ++i)
    {
        MSG message{};
        ASSERT_EQ(GetMessageA(&message, window, 0, 0), 1);
        EXPECT_EQ(message.hwnd, window);
        EXPECT_EQ(message.message, WM_APP + 1);
        EXPECT_EQ(message.wParam, static_cast<WPARAM>(i));
        EXPECT_EQ(message.lParam, -i);
    }
}

TEST_F(WindowTest, GetTimesOutOnTheClock)
{
    HWND window = make();
    std::uint64_t before = clock.nowMs();
    EXPECT_FALSE(WindowRegistry::instance().get(window, 60000ms).has_value());
    // Exactly the full limit passes on the virtual clock before the empty result.
    EXPECT_EQ(clock.nowMs() - before, 60000u);
}

TEST_F(WindowTest, FilterAndPeek)
{
    HWND window = make();
    PostMessageA(window, WM_USER + 5, 1, 0);
    PostMessageA(window, WM_APP + 2, 2, 0);
    MSG message{};
    // The filter skips the older WM_USER + 5 message, which lies below WM_APP, and finds the
    // second one. PM_NOREMOVE leaves both queued, so pending is 2.
    EXPECT_TRUE(PeekMessageA(&message, window, WM_APP, WM_APP + 10, PM_NOREMOVE));
    EXPECT_EQ(message.wParam, 2u);
    EXPECT_EQ(WindowRegistry::instance().pending(window), 2u);
    EXPECT_TRUE(PeekMessageA(&message, window, WM_APP, WM_APP + 10, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&message, window, WM_APP, WM_APP + 10, PM_REMOVE));
    // A filter of 0, 0 admits any message, so the one skipped so far is finally returned.
    EXPECT_TRUE(PeekMessageA(&message, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_USER + 5);
}

TEST_F(WindowTest, DestroyWakesBlockedReader)
{
    HWND window = make();
    BOOL result = 1;
    platform::Thread reader(
        [&]
        {
            MSG message{};
            result = GetMessageA(&message, window, 0, 0);
            return DWORD{0};
        });
    // The destroy may come before or after the reader enters GetMessageA; in either case the
    // reader must get -1.
    while (!WindowRegistry::instance().destroy(window))
        ;
    // The reader writes result by reference, so it is safe to read only after the join.
    reader.join();
    EXPECT_EQ(result, -1);
}

TEST_F(WindowTest, FullQueueRefusesPosts)
{
    HWND window = make();
    for (std::size_t i = 0; i < WindowRegistry::kQueueLimit; ++i)
        ASSERT_TRUE(PostMessageA(window, WM_APP, i, 0));
    // Exactly kQueueLimit unread messages fit; the next post is refused rather than pushing out an
    // old one.
    EXPECT_FALSE(PostMessageA(window, WM_APP, 0, 0));
}

// A message posted once joins the queue only when the same message and wParam are not already waiting.
TEST_F(WindowTest, APostOnceAddsNothingWhileItsTwinWaits)
{
    HWND window = make();
    auto& registry = WindowRegistry::instance();
    EXPECT_TRUE(registry.postOnce(window, WM_APP, 1, 10));
    EXPECT_TRUE(registry.postOnce(window, WM_APP, 1, 20)) << "its twin waits: nothing added, not a failure";
    EXPECT_TRUE(registry.postOnce(window, WM_APP, 2, 30));
    EXPECT_TRUE(registry.postOnce(window, WM_APP + 1, 1, 40));
    std::vector<LPARAM> read;
    while (auto message = registry.peek(window, true))
        read.push_back(message->lParam);
    // The waiting message keeps its first lParam, so 20 is dropped. A different wParam (30) or a
    // different message (40) is no twin and is queued.
    EXPECT_EQ(read, (std::vector<LPARAM>{10, 30, 40}));
    EXPECT_TRUE(registry.postOnce(window, WM_APP, 1, 50)) << "read: it may come again";
    EXPECT_EQ(registry.pending(window), 1u);
    EXPECT_FALSE(registry.postOnce(reinterpret_cast<HWND>(0x42), WM_APP, 1, 0));
}

TEST_F(WindowTest, HookSeesEveryPost)
{
    HWND window = make();
    std::vector<HWND> woken;
    EXPECT_TRUE(WindowRegistry::instance().setPostHook(window, [&](HWND hwnd) { woken.push_back(hwnd); }));
    PostMessageA(window, WM_APP, 0, 0);
    PostMessageA(window, WM_APP, 1, 0);
    // The hook has run by the time PostMessageA returns, since the test checks the list without
    // waiting. It gets one call per post, even with an earlier message still unread.
    EXPECT_EQ(woken, (std::vector<HWND>{window, window}));
    EXPECT_FALSE(WindowRegistry::instance().setPostHook(reinterpret_cast<HWND>(0x42), nullptr));
}

TEST_F(WindowTest, MessageLoopRunsUntilQuit)
{
    HWND window = make();
    std::vector<WPARAM> handled;
    PostMessageA(window, WM_APP, 1, 0);
    PostMessageA(window, WM_APP, 2, 0);
    PostMessageA(window, WM_QUIT, 7, 0);
    PostMessageA(window, WM_APP, 3, 0);
    // The loop passes 1 and 2 to the handler, then stops at WM_QUIT and returns its wParam, 7. The
    // quit itself is not handed to the handler, and message 3 stays in the queue.
    EXPECT_EQ(
        platform::run_message_loop(window, [&](const MSG& message) { handled.push_back(message.wParam); }),
        7);
    EXPECT_EQ(handled, (std::vector<WPARAM>{1, 2}));
    MSG message{};
    // This quit queues behind message 3, so the first GetMessageA returns 1 for that message and
    // the second returns 0 for the quit.
    PostMessageA(window, WM_QUIT, 0, 0);
    EXPECT_EQ(GetMessageA(&message, window, 0, 0), 1) << "the message after the quit";
    EXPECT_EQ(GetMessageA(&message, window, 0, 0), 0);
}

} // namespace
