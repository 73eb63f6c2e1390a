#pragma once

#include <span>
#include <vector>

// The engine's fixed vocabulary, compiled in: the 310 tests, their procedure
// kinds, the batches' sub-test lists and the test media.

inline constexpr int NB_DIAGNOSTICS = 310;
inline constexpr int NB_GENRES = 110;
inline constexpr int NB_BATCHES = 45;
inline constexpr int NB_MEDIAS = 37;

// One test of the catalogue.
struct SLigneCatalogue
{
    int nId;
    const char* szNom;
    int nCategorie;       // 0 Tst, 1 Cal, 2 Chk, 3 Val, 4 Dbg
    int nTheme;           // 0 Gen, 1 135, 2 APS, 3 120, 4 Dia, 5 Save
    int nGenre;           // procedure kind 1..110
    int nCondition;       // start condition 0..6
    int nMedia;           // medium id 0..36
    const char* szTitre;  // replaces the kind's default title when not empty
    int nExtraHauteurAps; // the acquisition uses the extra APS height
};

// What a procedure kind gives every test of that kind.
struct SGenreProcedure
{
    int nGenre;
    const char* szTitre;
    const char* szVersion;
    int nManuel;
    const char* szEntete;
};

// A batch test's sub-tests, in run order.
struct SLigneBatch
{
    int nType;
    int nTest;
    int nModeArret; // 0 stop at a Rejected, 1 stop at an Accepted, 2 never stop early
    int nReprise;   // 1 skip the Accepted sub-tests
    std::vector<int> vSousTests;
};

struct SLigneMedia
{
    int nId;
    const char* szNom;
    int nGenreFilm; // 0 none, 1 colour, 2 slide, 3 black and white
    int nNbVues;
    const char* szReference; // empty for most media
    int nImage;              // sample picture
    int nPetiteImage;        // small picture
};

std::span<const SLigneCatalogue> Catalogue();
// The row of an id, null outside 0..309.
const SLigneCatalogue* LigneCatalogue(int id);

// The row of a kind; a kind without one gets the defaults ("ID=%d" title
// made by the caller, "1-1-1", manual, "No Measures") and this answers null.
const SGenreProcedure* GenreProcedure(int genre);
std::span<const SGenreProcedure> GenresProcedure();

std::span<const SLigneBatch> Batches();
// The batch that a test owns, null for a test that is not a batch.
const SLigneBatch* BatchDuTest(int test);

std::span<const SLigneMedia> Medias();
// Null outside 0..36.
const SLigneMedia* LigneMedia(int id);

// The texts of the start conditions 0..6, shared with the page; "" outside.
const char* TexteCondition(int condition);
