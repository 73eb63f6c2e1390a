#pragma once

#include <optional>
#include <string>

class QWidget;

// The file-open dialog of the firmware pages (Boot, gate, modules): Intel HEX files first, an existing
// file, starting at the current one. Nothing when cancelled.
std::optional<std::string> ChoixFichierHex(QWidget* parent, const std::string& initial);
