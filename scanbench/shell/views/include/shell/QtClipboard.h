#pragma once

#include "platform/clipboard.h"

// The system clipboard through QClipboard, which the program installs. A
// bitmap goes over as an image and comes back as a packed 24-bit DIB.
class QtClipboard : public platform::Clipboard
{
  public:
    bool setDib(std::vector<std::uint8_t> packedDib) override;
    std::optional<std::vector<std::uint8_t>> dib() const override;
    bool setText(std::string text) override;
    std::optional<std::string> text() const override;
    void clear() override;
};
