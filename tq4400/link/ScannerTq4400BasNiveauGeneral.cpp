// General, scan and data commands.
#include "link/CommandBlocks.h"
#include "link/ScannerTq4400BasNiveau.h"
#include "runtime/Tracer.h"

namespace
{

constexpr const char* ORIGINE = "ScanScsi";

// The chunk size is sent in an 8-bit parameter, and 255 is the largest count that fits. A chunk of
// 256 would be cast to 0.
constexpr std::uint32_t SUMG_PAR_MORCEAU = 255;

} // namespace

// The first parameter is 0 here, then 1, 2 and 3 for PauseScan, StopScan and AnnuleScan. Each
// value belongs to its method and must not be renumbered alone.
bool CScannerTq4400BasNiveau::GEN_Control_Scan()
{
    return Commande(eCommande::GEN_Control_Scan, 0, 0, nullptr, "GEN_Control_Scan()");
}

// The first parameter is 1 in both cases and the second carries the state: true sends (1, 1) and
// false sends (1, 0).
bool CScannerTq4400BasNiveau::GEN_Control_PauseScan(bool pause)
{
    return Commande(eCommande::GEN_Control_PauseScan, 1, pause ? 1 : 0, nullptr, "GEN_Control_PauseScan()");
}

bool CScannerTq4400BasNiveau::GEN_Control_StopScan()
{
    return Commande(eCommande::GEN_Control_StopScan, 2, 0, nullptr, "GEN_Control_StopScan()");
}

bool CScannerTq4400BasNiveau::GEN_Control_AnnuleScan()
{
    return Commande(eCommande::GEN_Control_AnnuleScan, 3, 0, nullptr, "GEN_Control_AnnuleScan()");
}

// The index selects the block and info64 is const, so this is the sending side;
// GEN_Status_InfoDebug takes the same index with a writable buffer.
bool CScannerTq4400BasNiveau::GEN_Control_InfoDebug(std::uint8_t index, const void* info64)
{
    return Commande(eCommande::GEN_Control_InfoDebug, index, 0, info64, "GEN_Control_InfoDebug()");
}

bool CScannerTq4400BasNiveau::GEN_Control_ResolutionScan(std::uint8_t resolution)
{
    return Commande(eCommande::GEN_Control_ResolutionScan, resolution, 0, nullptr,
                    "GEN_Control_ResolutionScan()");
}

bool CScannerTq4400BasNiveau::GEN_Control_InitModeSimu(std::uint8_t param1, std::uint32_t param2)
{
    return Commande(eCommande::GEN_Control_InitModeSimu, param1, param2, nullptr,
                    "GEN_Control_InitModeSimu()");
}

bool CScannerTq4400BasNiveau::GEN_Control_ScanPhoto(const void* parametres132)
{
    return Commande(eCommande::GEN_Control_ScanPhoto, 0, 0, parametres132, "GEN_Control_ScanPhoto()");
}

// An 8-bit argument is promoted to int in a variable argument list, so test fits %d without a
// cast. The 32-bit value in GEN_Control_SetParam is cast explicitly.
bool CScannerTq4400BasNiveau::GEN_Control_Test(std::uint8_t test)
{
    return Commande(eCommande::GEN_Control_Test, test, 0, nullptr, "GEN_Control_Test(%d)", test);
}

bool CScannerTq4400BasNiveau::GEN_Control_Mode(std::uint8_t mode)
{
    return Commande(eCommande::GEN_Control_Mode, mode, 0, nullptr, "GEN_Control_Mode(%d)", mode);
}

// Sends 1 as first parameter, where GEN_Control_FinBoucle sends 0.
bool CScannerTq4400BasNiveau::GEN_Control_DebutBoucle()
{
    return Commande(eCommande::GEN_Control_DebutBoucle, 1, 0, nullptr, "GEN_Control_DebutBoucle()");
}

bool CScannerTq4400BasNiveau::GEN_Control_FinBoucle()
{
    return Commande(eCommande::GEN_Control_FinBoucle, 0, 0, nullptr, "GEN_Control_FinBoucle()");
}

bool CScannerTq4400BasNiveau::TEST_SPI(std::uint8_t valeur)
{
    return Commande(eCommande::TEST_SPI, valeur, 0, nullptr, "TEST_SPI(%d)", valeur);
}

bool CScannerTq4400BasNiveau::GEN_Control_PC_Restarted()
{
    return Commande(eCommande::GEN_Control_PC_Restarted, 0, 0, nullptr, "GEN_Control_PC_Restarted()");
}

bool CScannerTq4400BasNiveau::GEN_Control_SetParam(std::uint8_t index, std::uint32_t valeur)
{
    return Commande(eCommande::GEN_Control_SetParam, index, valeur, nullptr, "GEN_Control_SetParam(%d, %d)",
                    index, static_cast<int>(valeur));
}

bool CScannerTq4400BasNiveau::GEN_Control_LBA(std::uint8_t canal, std::uint32_t adresseBloc)
{
    return Commande(eCommande::GEN_Control_LBA, canal, adresseBloc, nullptr, "GEN_Control_Scan()");
}

bool CScannerTq4400BasNiveau::GEN_Status_Version(std::uint32_t* version)
{
    return Commande(eCommande::GEN_Status_Version, 0, 0, version, "GEN_Status_Version()");
}

bool CScannerTq4400BasNiveau::GEN_Status(void* status1232)
{
    return Commande(eCommande::GEN_Status, 0, 0, status1232, "GEN_Status()");
}

bool CScannerTq4400BasNiveau::GEN_Status_ScanPhoto(std::uint8_t photo, std::uint32_t* etat)
{
    return Commande(eCommande::GEN_Status_ScanPhoto, photo, 0, etat, "GEN_Status_ScanPhoto()");
}

bool CScannerTq4400BasNiveau::GEN_Status_ScanEnCours(std::uint32_t* enCours)
{
    return Commande(eCommande::GEN_Status_ScanEnCours, 0, 0, enCours, "GEN_Status_ScanEnCours()");
}

bool CScannerTq4400BasNiveau::GEN_Status_EtatLectureDataScan(std::uint8_t canal, std::uint32_t* etat)
{
    return Commande(eCommande::GEN_Status_EtatLectureDataScan, canal, 0, etat,
                    "GEN_Status_EtatLectureDataScan()");
}

bool CScannerTq4400BasNiveau::GEN_Status_InfoDebug(std::uint8_t index, void* info64)
{
    return Commande(eCommande::GEN_Status_InfoDebug, index, 0, info64, "GEN_Status_InfoDebug()");
}

bool CScannerTq4400BasNiveau::GEN_Status_ResolutionScan(std::uint32_t* resolution)
{
    return Commande(eCommande::GEN_Status_ResolutionScan, 0, 0, resolution, "GEN_Status_ResolutionScan()");
}

bool CScannerTq4400BasNiveau::GEN_Status_TailleDataScan(std::uint8_t canal, std::uint32_t* taille)
{
    return Commande(eCommande::GEN_Status_TailleDataScan, canal, 0, taille, "GEN_Status_TailleDataScan()");
}

bool CScannerTq4400BasNiveau::GEN_Config(void* config52)
{
    return Commande(eCommande::GEN_Config, 0, 0, config52, "GEN_Status()");
}

// Every failed chunk raises the communication error; the whole read then reports failure.
bool CScannerTq4400BasNiveau::GEN_Status_SumG(const SFenetreSumG& fenetre, std::uint32_t* sortie,
                                              std::uint32_t capacite)
{
    // The window is half open: nFin is not read, so nDebut 100 and nFin 700 give 600 entries. The
    // signed 64-bit difference lets a reversed window come out negative instead of wrapping. For
    // an empty or reversed window the buffer check and the loop are both skipped, and the method
    // returns true.
    const std::int64_t total = static_cast<std::int64_t>(fenetre.nFin) - fenetre.nDebut;
    if (total > 0 &&
        (!sortie || !VerifieCapacite("GEN_Status_SumG", static_cast<std::uint64_t>(total), capacite)))
        return false;
    // The descriptor supplies the command number and, through Longueur(n), the reply length for a
    // chunk of n entries, which changes with the last, shorter chunk.
    const SCommande& sumG = Donne_Commande(eCommande::GEN_Status_SumG);
    ERR_Status_ErreurScanner();
    EcritTrace(ORIGINE, "GEN_Status_SumG()");
    bool ok = true;
    std::int64_t fait = 0;
    // With 600 entries from nDebut 100, the passes ask for 255, 255 and 90 entries, starting at
    // scanner index 100, 355 and 610 and stored at sortie offsets 0, 255 and 510.
    for (std::int64_t reste = total; reste > 0;)
    {
        const std::uint32_t n =
            static_cast<std::uint32_t>(reste < SUMG_PAR_MORCEAU ? reste : SUMG_PAR_MORCEAU);
        // The scanner is addressed from nDebut but sortie is filled from its start, which is why
        // the capacity check uses the window length, unlike the CDR range reads, where the end
        // index counts.
        const std::uint32_t premier = static_cast<std::uint32_t>(fenetre.nDebut + fait);
        if (!EnvoieStatusTrace(sumG.numero, static_cast<std::uint8_t>(n), premier, sumG.Longueur(n),
                               sortie + fait))
        {
            // The loop does not stop here. Both counters below still advance, so later chunks land
            // at their proper offsets and only the failed stretch of sortie lacks valid data.
            // Since ok never returns to true, a false result can come with a partly filled buffer.
            SetGS_Error(GS_ERREUR_COMMUNICATION, 0);
            ok = false;
        }
        reste -= n;
        fait += n;
    }
    return ok;
}

// Hands buffer, length and flags to LitDonnees unchanged and returns its result. No SetGS_Error
// call is made at this level, in contrast to GEN_Status_SumG.
bool CScannerTq4400BasNiveau::GEN_Status_LectureDataScan(void* tampon, std::uint32_t longueur,
                                                         std::uint8_t flags)
{
    ERR_Status_ErreurScanner();
    EcritTrace(ORIGINE, "GEN_Status_LectureDataScan()");
    return LitDonnees(tampon, longueur, flags);
}

bool CScannerTq4400BasNiveau::GEN_IR_Status_LectureDataScan(void* tampon, std::uint32_t longueur,
                                                            std::uint8_t flags)
{
    ERR_Status_ErreurScanner();
    EcritTrace(ORIGINE, "GEN_IR_Status_LectureDataScan()");
    // The infrared bit is added to the caller's flags, which are otherwise kept. The call goes
    // through the ordinary read, so ERR_Status_ErreurScanner runs again and a second trace line
    // follows this one.
    return GEN_Status_LectureDataScan(tampon, longueur, flags | CommandBlocks::LECTURE_INFRAROUGE);
}

// The result is computed from fenetre alone; the scanner is not asked for a width. There is no
// error value, so the caller must pass a valid window.
int CScannerTq4400BasNiveau::GEN_Donne_NbPixelsParLigne(const TimingsCCD& fenetre, int resolution)
{
    ERR_Status_ErreurScanner();
    EcritTrace(ORIGINE, "GEN_Donne_NbPixelsParLigne()");
    // Both bounds are made signed before subtracting, so a window whose end lies before its start
    // gives a negative width rather than a huge unsigned one. Bounds 100 and 5101 give 5001.
    const int largeur = static_cast<int>(static_cast<std::int32_t>(fenetre.dwHBlankF) -
                                         static_cast<std::int32_t>(fenetre.dwHBlankD));
    switch (resolution)
    {
    case 1:
        return largeur;
    case 2:
        // Integer division drops the odd pixel: a width of 5001 gives 2500.
        return largeur / 2;
    case 4:
    case 8:
        return largeur / 8;
    // An unlisted resolution is treated like 1 and gives the full width.
    default:
        return largeur;
    }
}
