#pragma once

#include "platform/clipboard.h"

#include <mutex>

namespace platform
{

// A clipboard held in memory, for tests and the command-line tools.
class MemoryClipboard : public Clipboard
{
  public:
    bool setDib(std::vector<std::uint8_t> packedDib) override;
    std::optional<std::vector<std::uint8_t>> dib() const override;
    bool setText(std::string text) override;
    std::optional<std::string> text() const override;
    void clear() override;

  private:
    mutable std::mutex m_mutex;
    std::optional<std::vector<std::uint8_t>> m_dib;
    std::optional<std::string> m_text;
};

} // namespace platform
