#pragma once

#include <array>
#include <string>
#include <vector>

// The magnetic-track check of an APS film: each prescan photo's tracks, as
// the photo's magnetic record gives them, judged against the test's limits.
struct SPisteMagnetique
{
    std::string texte;
    bool pariteOk = false;
    bool crcOk = false;
};

// Counts by class: [0] three tracks, [1] two, [2] one, [3] none (or more than three read).
using ComptesPistes = std::array<int, 4>;

struct SJugementPistes
{
    ComptesPistes lues{};
    ComptesPistes bonnes{};
    // Per photo "Photo:%02d" and then each judged track's text with " OK" or " BAD".
    std::vector<std::string> lignes;
};

// Only the first three tracks of a photo are judged. A bad track counts as good when its text
// repeats the last good text; before the first good track that text is empty, so an empty track
// counts as good then.
SJugementPistes JugePistesMagnetiques(const std::vector<std::vector<SPisteMagnetique>>& photos);

// The verdict's text; accepte tells whether both classes are within their limits (minimum for
// the three-track class, maximum for the others).
std::string VerdictPistesMagnetiques(const SJugementPistes& jugement, const ComptesPistes& seuilsLus,
                                     const ComptesPistes& seuilsBons, bool& accepte);
