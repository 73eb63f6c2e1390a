#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform
{

// The system clipboard as the libraries use it: a packed device-independent
// bitmap (40-byte header, palette, pixels: the CF_DIB form) or a text (CF_TEXT).
// Placing either empties the clipboard first, as the system's callers do.
class Clipboard
{
  public:
    virtual ~Clipboard() = default;

    // False when the blob is too short to hold a bitmap header.
    virtual bool setDib(std::vector<std::uint8_t> packedDib) = 0;
    virtual std::optional<std::vector<std::uint8_t>> dib() const = 0;
    virtual bool setText(std::string text) = 0;
    virtual std::optional<std::string> text() const = 0;
    virtual void clear() = 0;
};

inline constexpr std::size_t kDibHeaderSize = 40;

// The current clipboard: an in-memory one unless a GUI installed its own.
Clipboard& current_clipboard();
// Installs a clipboard (null: the built-in in-memory one) and returns the previous one.
Clipboard* install_clipboard(Clipboard* clipboard);

} // namespace platform
