#pragma once

#include <filesystem>
#include <string_view>

class QWidget;

namespace viewtest
{

// The folder where a view test program leaves its grabs: TQ_VIEW_GRAB_DIR
// (set by ctest), else "view-grabs" under the working folder.
std::filesystem::path grab_folder();

// Renders the widget (shown or not) to "<grab_folder>/<suite>_<test>[_<label>].png"
// and returns the file written, or an empty path when it could not be written.
std::filesystem::path grab_to_png(QWidget& widget, std::string_view label = {});

} // namespace viewtest
