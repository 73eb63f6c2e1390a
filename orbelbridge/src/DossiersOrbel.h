#pragma once

#include <filesystem>
#include <string>

// The folders the engine writes into belong to the bridge and to the user alone.
namespace dossiers_orbel
{

// Makes the folder (parents included) when missing; an existing one must be a real folder
// owned by the user. It is left readable, writable and searchable by the user only.
bool PrepareDossierPrive(const std::filesystem::path& folder);
// A new owner-only folder under the temp folder; empty on failure.
std::filesystem::path CreeDossierTemporaire();
// Deletes the regular files at the top of the folder named prefix*suffix; links,
// sub-folders and any other file stay.
void EffaceResultats(const std::filesystem::path& folder, const std::string& prefix,
                     const std::string& suffix);

} // namespace dossiers_orbel
