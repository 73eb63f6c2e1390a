#pragma once

#include <string>

// The start-up check of the diagnostic catalogue against the digest kept in
// the settings file (key "SCANBENCH_DIAG" of section "CST_CHECKSUM").
enum class EtatCatalogue
{
    Conforme,
    Absent,   // missing or unreadable
    Different // digest differs (the comparison is exact: capitals differ)
};

EtatCatalogue ControleCatalogue(const std::string& catalogue, const std::string& settingsFile);

// The message shown before the program ends ("" for a catalogue that conforms).
const char* MessageCatalogue(EtatCatalogue etat);
