#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// Copies one regular file over another, holes kept as holes, so a large sparse
// file costs only its data. The target is replaced whole once the copy is
// complete (created when missing); the source is never opened for writing.
namespace copie_flux
{

// Called before the first byte (debut true) and after each chunk with the
// bytes done so far and the file's size; false asks the copy to stop.
using Progression = std::function<bool(bool debut, std::uint64_t faits, std::uint64_t taille)>;

// 0 on success, the copy whole and flushed to the disk; else an errno value
// (ECANCELED when the cancel flag or the progress routine stopped it, EIO when
// the source ended before the size it had at the start or changed size while
// being copied); the target is then left as it was.
int CopieFichier(const std::string& source, const std::string& cible, const std::atomic<bool>* annuler,
                 const Progression& progression);

} // namespace copie_flux
