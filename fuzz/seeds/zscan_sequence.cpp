#include "seed_writer.h"

namespace
{

// The call numbers and argument bytes the target reads (see targets/zscan_sequence.cpp).
enum : std::uint8_t
{
    OUVRE = 0,
    FERME = 1,
    ATTEND = 2,
    RESET = 3,
    CONTROLE = 4,
    PRESCAN = 5,
    SCAN = 6,
    ANNULE = 7,
    RESOLUTION = 8,
    TAILLE = 10,
    MOTIF = 12,
    SELECTION = 16,
    CHEMIN = 22,
    CADRAGE = 24,
    POSITIONS = 25,
    DEUX_FILS = 30,
};
constexpr std::uint8_t OUVERT = 3;  // the open handle
constexpr std::uint8_t FERME_ = 1;  // a closed one
constexpr std::uint8_t INVENTE = 2; // a made-up one, four bytes follow
constexpr std::uint8_t SEUL = 0;    // the second thread cancels
constexpr std::uint8_t A_DEUX = 1;  // the second thread starts the same cycle

// The pattern's choice of a name of the host's own: its text follows.
constexpr std::uint8_t NOM_DE_L_HOTE = 2;

// Enumerations and indexes are read shifted by one and two.
std::uint8_t valeur(int v)
{
    return static_cast<std::uint8_t>(v + 1);
}
std::uint8_t index(int i)
{
    return static_cast<std::uint8_t>(i + 2);
}

Bytes preparation()
{
    return {OUVRE,  RESET, OUVERT, RESOLUTION, OUVERT, valeur(0), MOTIF,
            OUVERT, 1,     1,      TAILLE,     OUVERT, valeur(0), index(9)};
}

void write_sequence_seeds(SeedSink& sink)
{
    Bytes entiere = preparation();
    append(entiere,
           {PRESCAN,   OUVERT, 1,      ATTEND, SELECTION, OUVERT, index(0), valeur(1), RESOLUTION, OUVERT,
            valeur(2), SCAN,   OUVERT, ATTEND, CHEMIN,    OUVERT, 200,      index(0),  FERME,      1});
    sink.add("prescan_scan", entiere);

    Bytes annulee = preparation();
    append(annulee, {PRESCAN, OUVERT, 1, ANNULE, OUVERT, ATTEND, PRESCAN, OUVERT, 1, ATTEND, FERME, 1});
    sink.add("cancel_then_prescan", annulee);

    Bytes pendant = preparation();
    append(pendant, {PRESCAN, OUVERT, 1, ANNULE, OUVERT, RESET, OUVERT, CONTROLE, OUVERT, valeur(0), PRESCAN,
                     OUVERT, 1, FERME, 0});
    sink.add("reset_and_close_during_cycles", pendant);

    // New framings of the kept strip once the scan's resolution is chosen, middle then high: each is a
    // cycle that ends.
    Bytes cadrages = preparation();
    append(cadrages, {PRESCAN, OUVERT, 1, ATTEND, RESOLUTION, OUVERT, valeur(2), CADRAGE, OUVERT, valeur(0),
                      ATTEND, CADRAGE, OUVERT, valeur(1), ATTEND, POSITIONS, OUVERT, 2});
    for (const std::int16_t debut : {300, 1300})
    {
        append_value(cadrages, debut);
        append_value(cadrages, std::uint16_t{500});
    }
    append(cadrages,
           {0, ATTEND, RESOLUTION, OUVERT, valeur(3), CADRAGE, OUVERT, valeur(0), ATTEND, FERME, 1});
    sink.add("framing_at_scan_resolution", cadrages);

    // Names of a number wider than a name can hold are refused; one 70 digits wide names two documents
    // apart.
    Bytes noms = preparation();
    for (const char* nom : {"photo_%999999999d.jpg", "photo_%070d.jpg"})
    {
        append(noms, {MOTIF, OUVERT, NOM_DE_L_HOTE});
        append(noms, text_prefix(nom));
        append(noms, {1});
    }
    append(noms, {PRESCAN,   OUVERT, 1,        ATTEND,    SELECTION,  OUVERT,   index(0),  valeur(1),
                  SELECTION, OUVERT, index(1), valeur(1), RESOLUTION, OUVERT,   valeur(2), SCAN,
                  OUVERT,    ATTEND, CHEMIN,   OUVERT,    200,        index(0), FERME,     1});
    sink.add("wide_pattern_two_documents", noms);

    Bytes poignees = {OUVRE, FERME,   RESET, FERME_, SCAN,      INVENTE, 0x10, 0x20, 0x30, 0x40,
                      OUVRE, PRESCAN, 0,     1,      DEUX_FILS, OUVERT,  1,    SEUL, FERME};
    sink.add("stale_and_bogus_handles", poignees);

    // Two host threads start the same cycle at once, again and again: one waits on the driver's cycle
    // lock while the other's start pauses for the scanner.
    Bytes ensemble = preparation();
    append(ensemble, {PRESCAN, OUVERT, 1, ATTEND, SELECTION, OUVERT, index(0), valeur(1)});
    for (int fois = 0; fois < 3; ++fois)
        append(ensemble, {DEUX_FILS, OUVERT, 1, A_DEUX, ATTEND});
    append(ensemble, {DEUX_FILS, OUVERT, 0, A_DEUX, ATTEND, FERME, 1});
    sink.add("two_hosts_start_the_same_cycle", ensemble);
}

const SeedRegistration registration("zscan_sequence", write_sequence_seeds);

} // namespace
