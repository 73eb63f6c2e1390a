/*
 * Chooses which clipboard the program uses and implements the in-memory one: current_clipboard()
 * returns the installed object, or a built-in MemoryClipboard while none is. That one holds either
 * a packed DIB or a text, because each setter drops the other format under the same mutex.
 */
#include "platform/clipboard.h"
#include "platform/memory_clipboard.h"

#include <atomic>

namespace platform
{
namespace
{

MemoryClipboard& builtin_clipboard()
{
    static MemoryClipboard clipboard;
    return clipboard;
}

std::atomic<Clipboard*> g_clipboard{nullptr};

} // namespace

Clipboard& current_clipboard()
{
    Clipboard* installed = g_clipboard.load();
    return installed ? *installed : builtin_clipboard();
}

// Returns the previous pointer, null if the built-in one was in use. Only the pointer is stored,
// so the object must outlive its use.
Clipboard* install_clipboard(Clipboard* clipboard)
{
    return g_clipboard.exchange(clipboard);
}

bool MemoryClipboard::setDib(std::vector<std::uint8_t> packedDib)
{
    // Refused before anything is cleared, so the old content survives.
    if (packedDib.size() < kDibHeaderSize)
        return false;
    std::lock_guard lock(m_mutex);
    m_text.reset();
    m_dib = std::move(packedDib);
    return true;
}

std::optional<std::vector<std::uint8_t>> MemoryClipboard::dib() const
{
    std::lock_guard lock(m_mutex);
    return m_dib;
}

bool MemoryClipboard::setText(std::string text)
{
    std::lock_guard lock(m_mutex);
    m_dib.reset();
    m_text = std::move(text);
    return true;
}

std::optional<std::string> MemoryClipboard::text() const
{
    std::lock_guard lock(m_mutex);
    return m_text;
}

void MemoryClipboard::clear()
{
    std::lock_guard lock(m_mutex);
    m_dib.reset();
    m_text.reset();
}

} // namespace platform
