#pragma once

#include <cstddef>
#include <optional>
#include <string>

// The program's string table: the texts that the code names by number, and the
// tab captions of the page table under their caption ids.
struct SChaine
{
    unsigned id;
    const char* texte;
};

// The table's data (in a file of its own).
extern const SChaine TABLE_CHAINES[];
extern const std::size_t NB_CHAINES;

// The text of the id, nothing when the table lacks it.
std::optional<std::string> TrouveChaine(unsigned id);
// The text of the id; for an id the table lacks, "Failed to load string resource <id>".
std::string ChargeChaine(unsigned id);

// Ids the program uses by name.
inline constexpr unsigned IDS_RESET_PROGRAM_ALL_REQUIS = 55;
