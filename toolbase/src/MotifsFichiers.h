#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "toolbase/FormateIndex.h"

// Name and path helpers shared by the file, folder and copy classes. Paths use
// '/'; names read from settings may still carry '\', which is normalised first.
namespace motifs_fichiers
{

// The part after the last '/', or the whole text.
std::string DernierComposant(const std::string& chemin);

// A find-first-file pattern (* and ?, case ignored as the original file system
// did; "*.*" matches every name, with or without a dot).
bool CorrespondMotif(const std::string& motif, const std::string& nom);

// The masks of a "a|b|c" list, in order (empty parts dropped).
std::vector<std::string> DecoupeMasques(const std::string& masques);

// dossier + '/' + nom, without doubling a separator that ends the folder ("/").
std::string Joint(const std::string& dossier, const std::string& nom);

// The absolute, lexically normal form of a path (against the working folder).
std::string CheminAbsolu(const std::string& chemin);

// Whether chemin is base itself or lies below it (both absolute and normal).
bool EstDansArbre(const std::string& base, const std::string& chemin);

// Device and inode of the file a path names (links followed): false when missing.
using Identite = std::pair<dev_t, ino_t>;
bool IdentiteFichier(const std::string& chemin, Identite& identite);

} // namespace motifs_fichiers
