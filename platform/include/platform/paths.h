#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform
{

// Stored paths may carry Windows separators; every join and read goes through here.
std::string normalise_separators(std::string_view path);

// Joins two path pieces with exactly one '/', normalising '\' in both.
std::string join_path(std::string_view folder, std::string_view name);

// The folder under which the suite keeps Constantes/, Parametres/ and Logs/:
// TQ4400_ROOT when set and not empty, else the working folder.
std::filesystem::path data_root();

// The folder of the running program (for libraries loaded by name).
std::filesystem::path program_folder();

// The folder of the suite's own libraries (where the platform library lies): plug-ins
// built with the suite sit there even when the program runs from elsewhere.
std::filesystem::path library_folder();

} // namespace platform
