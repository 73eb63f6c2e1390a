#pragma once

#include <scannersim/FilmProfile.h>

#include <filesystem>
#include <string>

namespace scannersim
{

// A film named by a device profile or the bench panel: "<name>.film" in the folder given, then in
// TQ4400_FILMS; the built-in film needs no file. False with a message for a name that is no plain
// file name, a film found nowhere, or one that does not load.
bool FindFilm(const std::string& name, const std::filesystem::path& folder, FilmProfile& film,
              std::string& message);

} // namespace scannersim
