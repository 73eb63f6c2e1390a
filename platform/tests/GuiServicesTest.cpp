/*
 * Checks the in-memory clipboard, message box and tray icon that stand in for the desktop's. Some
 * tests call the object directly; others install it with ScopedInstall and go through the free
 * functions or Win32 calls, which must then reach it. The guard puts the earlier service back when
 * its scope ends, so it is declared after the object it points to and is destroyed before it.
 */
#include "platform/memory_clipboard.h"
#include "platform/memory_message_box.h"
#include "platform/memory_tray_icon.h"
#include "platform/scoped_install.h"

#include <gtest/gtest.h>

namespace
{

using platform::MemoryClipboard;
using platform::MemoryMessageBox;
using platform::MemoryTrayIcon;

TEST(ClipboardTest, PlacingOneFormatEmptiesTheOther)
{
    MemoryClipboard clipboard;
    // A bitmap header is 40 bytes, so this is a header and four bytes of pixels; the 39 bytes in
    // the next test are one too few.
    std::vector<std::uint8_t> dib(40 + 4, 7);
    EXPECT_TRUE(clipboard.setText("hello"));
    EXPECT_TRUE(clipboard.setDib(dib));
    EXPECT_FALSE(clipboard.text().has_value());
    EXPECT_EQ(clipboard.dib(), dib);
    EXPECT_TRUE(clipboard.setText("again"));
    EXPECT_FALSE(clipboard.dib().has_value());
    EXPECT_EQ(clipboard.text(), "again");
    clipboard.clear();
    EXPECT_FALSE(clipboard.text().has_value());
}

TEST(ClipboardTest, RefusesBlobShorterThanHeader)
{
    MemoryClipboard clipboard;
    EXPECT_FALSE(clipboard.setDib(std::vector<std::uint8_t>(39)));
    EXPECT_FALSE(clipboard.dib().has_value());
}

TEST(ClipboardTest, InstalledClipboardIsCurrentForItsScope)
{
    MemoryClipboard mine;
    // Whatever was current before, remembered by address, must be current again after the block.
    platform::Clipboard* before = &platform::current_clipboard();
    {
        platform::ScopedInstall<platform::Clipboard, platform::install_clipboard> guard(&mine);
        platform::current_clipboard().setText("x");
        EXPECT_EQ(mine.text(), "x");
    }
    EXPECT_EQ(&platform::current_clipboard(), before);
}

struct DefaultAnswerCase
{
    const char* name;
    UINT type;
    int answer;
};

class MessageBoxDefaultTest : public ::testing::TestWithParam<DefaultAnswerCase>
{
};

TEST_P(MessageBoxDefaultTest, UnscriptedBoxAnswersItsDefaultButton)
{
    MemoryMessageBox box;
    EXPECT_EQ(box.show("t", "c", GetParam().type), GetParam().answer);
}

// The answer is the button that the default bits pick from the set: for Yes and No, MB_DEFBUTTON2
// gives IDNO, and without such bits the first button answers. Icon bits share the same value and
// must not disturb the choice.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBoxDefaultTest,
    ::testing::Values(DefaultAnswerCase{"Ok", MB_OK | MB_ICONERROR, IDOK},
                      DefaultAnswerCase{"OkCancel", MB_OKCANCEL, IDOK},
                      DefaultAnswerCase{"AbortRetryIgnore", MB_ABORTRETRYIGNORE, IDABORT},
                      DefaultAnswerCase{"YesNoCancel", MB_YESNOCANCEL, IDYES},
                      DefaultAnswerCase{"YesNo", MB_YESNO | MB_ICONQUESTION, IDYES},
                      DefaultAnswerCase{"RetryCancel", MB_RETRYCANCEL, IDRETRY},
                      DefaultAnswerCase{"YesNoDefaultNo", MB_YESNO | MB_DEFBUTTON2, IDNO},
                      DefaultAnswerCase{"YesNoCancelDefaultCancel", MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                      // A default the set does not have is its first button.
                      DefaultAnswerCase{"OkWithASecondDefault", MB_OK | MB_DEFBUTTON2, IDOK}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MessageBoxTest, AnswersFromScriptAndRecordsWhatWasShown)
{
    MemoryMessageBox box;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> guard(&box);
    // Answers are used up in the order queued: the first box gets IDNO, the second IDCANCEL, and
    // the third finds the queue empty and falls back to its default, IDOK.
    box.queueAnswer(IDNO);
    box.queueAnswer(IDCANCEL);
    EXPECT_EQ(MessageBoxA(nullptr, "Erase?", "Tq4400", MB_YESNO), IDNO);
    EXPECT_EQ(platform::message_box("Go on?", "Scan", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(platform::message_box("Done", "Scan", MB_OK), IDOK);
    auto shown = box.shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "Erase?");
    EXPECT_EQ(shown[0].caption, "Tq4400");
    EXPECT_EQ(shown[0].type, MB_YESNO);
    EXPECT_EQ(shown[2].text, "Done");
}

TEST(TrayIconTest, AddModifyRemoveFollowWin32Rules)
{
    MemoryTrayIcon tray;
    // A made-up value, not a real window; together with the number 1 it names the icon in the
    // calls below.
    HWND owner = reinterpret_cast<HWND>(0x10);
    EXPECT_FALSE(tray.modify({owner, 1, 0x8001, 5, "none"}));
    EXPECT_TRUE(tray.add({owner, 1, 0x8001, 5, "Scanner ready"}));
    // The same owner and number again: refused, and the first icon stays, so the modify that
    // follows still finds it.
    EXPECT_FALSE(tray.add({owner, 1, 0x8001, 6, "twice"}));
    EXPECT_TRUE(tray.modify({owner, 1, 0x8001, 7, "Scanning"}));
    ASSERT_TRUE(tray.icon(owner, 1).has_value());
    EXPECT_EQ(tray.icon(owner, 1)->tip, "Scanning");
    EXPECT_EQ(tray.icon(owner, 1)->icon, 7);
    EXPECT_TRUE(tray.remove(owner, 1));
    EXPECT_FALSE(tray.remove(owner, 1));
    EXPECT_TRUE(tray.icons().empty());
    auto calls = tray.calls();
    // Refused calls are recorded too: modify, add, add, modify, remove, remove. Looking an icon up
    // is not a call, so index 1 is the add that worked and index 2 the repeated one.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[1].action, MemoryTrayIcon::Action::Add);
    EXPECT_TRUE(calls[1].succeeded);
    EXPECT_FALSE(calls[2].succeeded);
}

TEST(TrayIconTest, CurrentTrayIsBuiltInUntilInstalled)
{
    MemoryTrayIcon mine;
    platform::ScopedInstall<platform::TrayIcon, platform::install_tray_icon> guard(&mine);
    EXPECT_TRUE(platform::current_tray_icon().add({nullptr, 3, 0, 0, "t"}));
    EXPECT_EQ(mine.icons().size(), 1u);
}

} // namespace

namespace
{

TEST(MessageBeepTest, SoundsThroughTheCurrentBox)
{
    platform::MemoryMessageBox box;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> guard(&box);
    EXPECT_TRUE(MessageBeep(MB_ICONWARNING));
    EXPECT_TRUE(MessageBeep(MB_OK));
    // Kept in the order sounded, each with the type it was given.
    EXPECT_EQ(box.beeps(), (std::vector<UINT>{MB_ICONWARNING, MB_OK}));
    box.clear();
    EXPECT_TRUE(box.beeps().empty());
}

TEST(MessageBeepTest, ATonePlaysThroughTheCurrentBoxWithItsFrequencyAndLength)
{
    platform::MemoryMessageBox box;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> guard(&box);
    EXPECT_TRUE(Beep(400, 100));
    EXPECT_TRUE(Beep(1000, 30));
    using Tone = platform::MemoryMessageBox::Tone;
    // Each tone is its frequency in hertz, then its length in milliseconds, as Beep takes them.
    EXPECT_EQ(box.tones(), (std::vector<Tone>{{400, 100}, {1000, 30}}));
    // A tone is not a box's sound.
    EXPECT_TRUE(box.beeps().empty());
    // Clearing empties the tones as it does the beeps, though the two are kept in separate lists.
    box.clear();
    EXPECT_TRUE(box.tones().empty());
}

} // namespace
