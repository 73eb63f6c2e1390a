#pragma once

#include "platform/message_box.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace platform
{

// Answers from a scripted queue (the first button when the queue is empty) and
// records every box it was asked to show.
class MemoryMessageBox : public MessageBoxService
{
  public:
    struct Shown
    {
        std::string text;
        std::string caption;
        UINT type = 0;
    };

    int show(std::string_view text, std::string_view caption, UINT type) override;
    void beep(UINT type) override;
    void tone(DWORD frequency, DWORD duration) override;

    void queueAnswer(int answer);
    std::vector<Shown> shown() const;
    // The type of every beep asked for, in order.
    std::vector<UINT> beeps() const;
    struct Tone
    {
        DWORD frequency = 0;
        DWORD duration = 0;
        bool operator==(const Tone&) const = default;
    };
    // Every tone asked for, in order.
    std::vector<Tone> tones() const;
    void clear();

  private:
    mutable std::mutex m_mutex;
    std::deque<int> m_answers;
    std::vector<Shown> m_shown;
    std::vector<UINT> m_beeps;
    std::vector<Tone> m_tones;
};

} // namespace platform
