/*
 * Queues problem texts for the whole process, oldest first, with one mutex held during each
 * access. Append adds at the back; TakeNext moves the front text into the caller's buffer.
 */
#include "MTRMessageList.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr size_t kMaxMessage = 255;

} // namespace

CMTRMessageList& CMTRMessageList::Instance()
{
    static CMTRMessageList list;
    return list;
}

void CMTRMessageList::Append(const std::string& text)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.push_back(text);
}

bool CMTRMessageList::TakeNext(char* buffer)
{
    if (!buffer)
        return true;
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_messages.empty())
        return false;
    const std::string& oldest = m_messages.front();
    // A buffer of 256 bytes suffices: longer texts are cut to 255, plus the closing zero.
    const size_t length = std::min(oldest.size(), kMaxMessage);
    std::memcpy(buffer, oldest.data(), length);
    buffer[length] = 0;
    m_messages.pop_front();
    return !m_messages.empty();
}

size_t CMTRMessageList::Size() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages.size();
}
