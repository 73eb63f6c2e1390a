#pragma once

#include "platform/win_types.h"

#include <cstddef>
#include <string_view>
#include <vector>

// Button sets, icons and answers of a message box, with their Win32 values.
inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_RETRYCANCEL = 0x5;
inline constexpr UINT MB_TYPEMASK = 0xF;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
// Which button Enter picks, and a box closed without a click answers: the first unless one says otherwise.
inline constexpr UINT MB_DEFBUTTON1 = 0x000;
inline constexpr UINT MB_DEFBUTTON2 = 0x100;
inline constexpr UINT MB_DEFBUTTON3 = 0x200;
inline constexpr UINT MB_DEFMASK = 0xF00;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

namespace platform
{

// Asks the user a question; a GUI shows a dialog, tests answer from a script.
class MessageBoxService
{
  public:
    virtual ~MessageBoxService() = default;
    // Returns the answer (IDOK, IDYES, ...) for the buttons in type.
    virtual int show(std::string_view text, std::string_view caption, UINT type) = 0;
    // The sound that goes with a box of the given icon (MB_ICONWARNING...); silent by default.
    virtual void beep(UINT type) { (void)type; }
    // A tone of that frequency (Hz) and length (ms); silent by default.
    virtual void tone(DWORD frequency, DWORD duration)
    {
        (void)frequency;
        (void)duration;
    }
};

// The answers of a button set's buttons, in their order.
std::vector<int> button_answers(UINT type);
// The position (from 0) of the default button among them (MB_DEFBUTTON2 gives 1); the first when the set has
// fewer buttons.
std::size_t default_button(UINT type);
// The answer of the default button (what Enter picks).
int default_answer(UINT type);

MessageBoxService& current_message_box();
// Installs a message box (null: the built-in in-memory one) and returns the previous one.
MessageBoxService* install_message_box(MessageBoxService* service);

// Shows through the current message box.
int message_box(std::string_view text, std::string_view caption, UINT type);

} // namespace platform

// The Win32-shaped calls; the owner window is not used. MessageBeep and Beep
// sound through the current message box.
extern "C" int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
extern "C" BOOL MessageBeep(UINT type);
extern "C" BOOL Beep(DWORD frequency, DWORD duration);
