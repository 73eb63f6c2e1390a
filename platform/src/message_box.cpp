/*
 * Sends message boxes, beeps and tones to an installed service, or to a built-in one that records
 * them and answers without asking anyone. The service is looked up at each call, so a newly
 * installed one takes effect from the next call.
 */
#include "platform/message_box.h"
#include "platform/memory_message_box.h"

#include <atomic>

namespace platform
{
namespace
{

MemoryMessageBox& builtin_message_box()
{
    static MemoryMessageBox box;
    return box;
}

std::atomic<MessageBoxService*> g_messageBox{nullptr};

} // namespace

// The order matters, as default_button returns a position in this list. Unknown types give a
// single OK, so the list is never empty.
std::vector<int> button_answers(UINT type)
{
    switch (type & MB_TYPEMASK)
    {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

std::size_t default_button(UINT type)
{
    // MB_DEFBUTTON2 (0x100) gives position 1. A position past the buttons, such as MB_DEFBUTTON3
    // with MB_YESNO, falls back to the first.
    const std::size_t position = (type & MB_DEFMASK) >> 8;
    return position < button_answers(type).size() ? position : 0;
}

int default_answer(UINT type)
{
    return button_answers(type)[default_button(type)];
}

MessageBoxService& current_message_box()
{
    MessageBoxService* installed = g_messageBox.load();
    return installed ? *installed : builtin_message_box();
}

// Returns the previous service so that a caller can put it back; null stands for the built-in one.
// Ownership is not taken, and calls already running in the old service are not waited for, so it
// must outlive them.
MessageBoxService* install_message_box(MessageBoxService* service)
{
    return g_messageBox.exchange(service);
}

int message_box(std::string_view text, std::string_view caption, UINT type)
{
    return current_message_box().show(text, caption, type);
}

int MemoryMessageBox::show(std::string_view text, std::string_view caption, UINT type)
{
    std::lock_guard lock(m_mutex);
    m_shown.push_back(Shown{std::string(text), std::string(caption), type});
    // Queued answers are used up in order, without checking that the box has such a button; an
    // empty queue gives the default button's answer.
    if (m_answers.empty())
        return default_answer(type);
    int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void MemoryMessageBox::queueAnswer(int answer)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back(answer);
}

// Hands out a copy made under the lock, so the caller can walk it while other threads add entries.
std::vector<MemoryMessageBox::Shown> MemoryMessageBox::shown() const
{
    std::lock_guard lock(m_mutex);
    return m_shown;
}

void MemoryMessageBox::beep(UINT type)
{
    std::lock_guard lock(m_mutex);
    m_beeps.push_back(type);
}

std::vector<UINT> MemoryMessageBox::beeps() const
{
    std::lock_guard lock(m_mutex);
    return m_beeps;
}

void MemoryMessageBox::tone(DWORD frequency, DWORD duration)
{
    std::lock_guard lock(m_mutex);
    m_tones.push_back(Tone{frequency, duration});
}

std::vector<MemoryMessageBox::Tone> MemoryMessageBox::tones() const
{
    std::lock_guard lock(m_mutex);
    return m_tones;
}

// Answers still queued are dropped along with the records, so the next box gets its default
// answer.
void MemoryMessageBox::clear()
{
    std::lock_guard lock(m_mutex);
    m_answers.clear();
    m_shown.clear();
    m_beeps.clear();
    m_tones.clear();
}

} // namespace platform

extern "C" int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type)
{
    try
    {
        return platform::message_box(text ? text : "", caption ? caption : "Error", type);
    }
    catch (...)
    {
        return 0;
    }
}

extern "C" BOOL MessageBeep(UINT type)
{
    try
    {
        platform::current_message_box().beep(type);
        return TRUE;
    }
    catch (...)
    {
        return FALSE;
    }
}

extern "C" BOOL Beep(DWORD frequency, DWORD duration)
{
    try
    {
        platform::current_message_box().tone(frequency, duration);
        return TRUE;
    }
    catch (...)
    {
        return FALSE;
    }
}
