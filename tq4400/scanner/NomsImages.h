#pragma once
// The files a name pattern gives the scanned photos: whether each can be written in its folder, and one
// spelling of a path so that two spellings of one file are seen as one.

#include <cstdint>
#include <optional>
#include <string>

namespace noms_images
{

// A photo is written under its name followed by this suffix, then renamed: the name must leave room for it.
inline constexpr char SUFFIXE_TEMPORAIRE[] = ".XXXXXX";

// The photo numbers a scan can give, whatever the first number set before or after the pattern: the first
// number is never negative, and the largest one adds the last document index to the largest first number.
inline constexpr long long NUMERO_MIN = 0;
inline constexpr long long NUMERO_MAX = 2LL * INT32_MAX - 1;

// The names of one scan's photos: the pattern as completed ('/' separators, folder and name), the folder its
// names fall in, and the number the first document takes. A scan takes its own copy at its start and every
// photo of it is named from that copy; the settings may change meanwhile, for the next scan.
struct SNomsScan
{
    std::string motif; // empty: names disabled, every path is empty
    std::string dossier;
    int indexPremier = 0;

    // The path of the photo of document index: the pattern with index + indexPremier.
    std::string Chemin(int index) const;
};

// Why the photos numbered premier to dernier cannot all be written under the names motif gives them (a
// number in a folder part, an empty name, a name, folder or path too long for the file system that holds
// the folder), or nothing. A number's text only grows with it, so both ends stand for every number between.
std::optional<std::string> DefautNoms(const std::string& motif, long long premier, long long dernier);

// The folder part of a path, up to and with its last '/' ("" without one).
std::string PartieDossier(const std::string& chemin);

// The one spelling of a path: absolute and lexically normal, the folders that exist resolved as the system
// resolves them (links, then ".."). The name itself is kept: a link in its place is replaced, not written
// through.
std::string CheminNormal(const std::string& chemin);

} // namespace noms_images
