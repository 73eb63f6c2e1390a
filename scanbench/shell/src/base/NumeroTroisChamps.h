#pragma once

#include "shell/SmartString.h"

#include <string>

// What serial and version numbers share: three digit sub-fields joined by
// '-', each padded with '0' to its width.
struct SFormatTroisChamps
{
    std::size_t largeurs[3];
    const char* noms[3];
    const char* cle; // "SerialNumber", "VersionNumber"
};

std::string ComposeTroisChamps(const CSmartString (&champs)[3], const SFormatTroisChamps& format);
// Stops (sub-fields unchanged from there) at a missing '-'; the last sub-field
// is cut to its width. An empty text empties every sub-field.
void DecomposeTroisChamps(const std::string& texte, CSmartString (&champs)[3],
                          const SFormatTroisChamps& format);
bool ChampsEgaux(const CSmartString (&champs)[3], const CSmartString (&autres)[3]);
// The sub-field checks, then vide (the empty value) refused unless videAccepte.
bool VerifieTroisChamps(const CSmartString (&champs)[3], const std::string& texte, const std::string& vide,
                        bool videAccepte, const SFormatTroisChamps& format, const char* composant,
                        std::string& message, int& champ);
