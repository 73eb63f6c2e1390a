#pragma once

#include <deque>
#include <mutex>
#include <string>

// The texts of the problems met while producing tracks, shared by every roll of the process.
class CMTRMessageList
{
  public:
    static CMTRMessageList& Instance();

    void Append(const std::string& text);
    // See MTRRoll::GetNextError.
    bool TakeNext(char* buffer);
    size_t Size() const;

  private:
    mutable std::mutex m_mutex;
    std::deque<std::string> m_messages;
};
