// General, scan and data commands.
#include "link/CommandBlocks.h"
#include "link/CommandeFrame.h"
#include "link/ScannerTq4400BasNiveau.h"
#include "runtime/Tracer.h"

namespace
{

constexpr const char* ORIGINE = "ScanScsi";

constexpr std::uint8_t CTL_SCAN = 0x01;
constexpr std::uint8_t CTL_INFO_DEBUG = 0x02;
constexpr std::uint8_t CTL_RESOLUTION_SCAN = 0x03;
constexpr std::uint8_t CTL_INIT_MODE_SIMU = 0x04;
constexpr std::uint8_t CTL_SCAN_PHOTO = 0x05;
constexpr std::uint8_t CTL_TEST = 0x06;
constexpr std::uint8_t CTL_MODE = 0x08;
constexpr std::uint8_t CTL_BOUCLE = 0x09;
constexpr std::uint8_t CTL_TEST_SPI = 0x0A;
constexpr std::uint8_t CTL_PC_RESTARTED = 0x0B;
constexpr std::uint8_t CTL_SET_PARAM = 0x0C;
constexpr std::uint8_t CTL_LBA = 0x0E;

constexpr std::uint8_t STA_VERSION = 0x00;
constexpr std::uint8_t STA_STATUS = 0x01;
constexpr std::uint8_t STA_SCAN_PHOTO = 0x03;
constexpr std::uint8_t STA_SCAN_EN_COURS = 0x04;
constexpr std::uint8_t STA_ETAT_LECTURE_DATA = 0x05;
constexpr std::uint8_t STA_INFO_DEBUG = 0x06;
constexpr std::uint8_t STA_RESOLUTION_SCAN = 0x07;
constexpr std::uint8_t STA_TAILLE_DATA = 0x08;
constexpr std::uint8_t STA_CONFIG = 0x0A;
constexpr std::uint8_t STA_SUMG = 0x0C;

constexpr std::uint32_t SUMG_PAR_MORCEAU = 255;

} // namespace

bool CScannerTq4400BasNiveau::GEN_Control_Scan()
{
    return CTL(true, CTL_SCAN, 0, 0, 0, nullptr, "GEN_Control_Scan()");
}

bool CScannerTq4400BasNiveau::GEN_Control_PauseScan(bool pause)
{
    return CTL(true, CTL_SCAN, 1, pause ? 1 : 0, 0, nullptr, "GEN_Control_PauseScan()");
}

bool CScannerTq4400BasNiveau::GEN_Control_StopScan()
{
    return CTL(true, CTL_SCAN, 2, 0, 0, nullptr, "GEN_Control_StopScan()");
}

bool CScannerTq4400BasNiveau::GEN_Control_AnnuleScan()
{
    return CTL(true, CTL_SCAN, 3, 0, 0, nullptr, "GEN_Control_AnnuleScan()");
}

bool CScannerTq4400BasNiveau::GEN_Control_InfoDebug(std::uint8_t index, const void* info64)
{
    return CTL(true, CTL_INFO_DEBUG, index, 0, TAILLE_INFO_DEBUG, info64, "GEN_Control_InfoDebug()");
}

bool CScannerTq4400BasNiveau::GEN_Control_ResolutionScan(std::uint8_t resolution)
{
    return CTL(true, CTL_RESOLUTION_SCAN, resolution, 0, 0, nullptr, "GEN_Control_ResolutionScan()");
}

bool CScannerTq4400BasNiveau::GEN_Control_InitModeSimu(std::uint8_t param1, std::uint32_t param2)
{
    return CTL(true, CTL_INIT_MODE_SIMU, param1, param2, 0, nullptr, "GEN_Control_InitModeSimu()");
}

bool CScannerTq4400BasNiveau::GEN_Control_ScanPhoto(const void* parametres132)
{
    return CTL(true, CTL_SCAN_PHOTO, 0, 0, TAILLE_SCAN_PHOTO, parametres132, "GEN_Control_ScanPhoto()");
}

bool CScannerTq4400BasNiveau::GEN_Control_Test(std::uint8_t test)
{
    return CTL(true, CTL_TEST, test, 0, 0, nullptr, "GEN_Control_Test(%d)", test);
}

bool CScannerTq4400BasNiveau::GEN_Control_Mode(std::uint8_t mode)
{
    return CTL(true, CTL_MODE, mode, 0, 0, nullptr, "GEN_Control_Mode(%d)", mode);
}

bool CScannerTq4400BasNiveau::GEN_Control_DebutBoucle()
{
    return CTL(true, CTL_BOUCLE, 1, 0, 0, nullptr, "GEN_Control_DebutBoucle()");
}

bool CScannerTq4400BasNiveau::GEN_Control_FinBoucle()
{
    return CTL(true, CTL_BOUCLE, 0, 0, 0, nullptr, "GEN_Control_FinBoucle()");
}

bool CScannerTq4400BasNiveau::TEST_SPI(std::uint8_t valeur)
{
    return CTL(false, CTL_TEST_SPI, valeur, 0, 0, nullptr, "TEST_SPI(%d)", valeur);
}

bool CScannerTq4400BasNiveau::GEN_Control_PC_Restarted()
{
    return CTL(false, CTL_PC_RESTARTED, 0, 0, 0, nullptr, "GEN_Control_PC_Restarted()");
}

bool CScannerTq4400BasNiveau::GEN_Control_SetParam(std::uint8_t index, std::uint32_t valeur)
{
    return CTL(true, CTL_SET_PARAM, index, valeur, 0, nullptr, "GEN_Control_SetParam(%d, %d)", index,
               static_cast<int>(valeur));
}

bool CScannerTq4400BasNiveau::GEN_Control_LBA(std::uint8_t canal, std::uint32_t adresseBloc)
{
    return CTL(true, CTL_LBA, canal, adresseBloc, 0, nullptr, "GEN_Control_Scan()");
}

bool CScannerTq4400BasNiveau::GEN_Status_Version(std::uint32_t* version)
{
    return STA(false, STA_VERSION, 0, 0, 4, version, "GEN_Status_Version()");
}

bool CScannerTq4400BasNiveau::GEN_Status(void* status1232)
{
    return STA(true, STA_STATUS, 0, 0, TAILLE_STATUS, status1232, "GEN_Status()");
}

bool CScannerTq4400BasNiveau::GEN_Status_ScanPhoto(std::uint8_t photo, std::uint32_t* etat)
{
    return STA(true, STA_SCAN_PHOTO, photo, 0, 4, etat, "GEN_Status_ScanPhoto()");
}

bool CScannerTq4400BasNiveau::GEN_Status_ScanEnCours(std::uint32_t* enCours)
{
    return STA(true, STA_SCAN_EN_COURS, 0, 0, 4, enCours, "GEN_Status_ScanEnCours()");
}

bool CScannerTq4400BasNiveau::GEN_Status_EtatLectureDataScan(std::uint8_t canal, std::uint32_t* etat)
{
    return STA(true, STA_ETAT_LECTURE_DATA, canal, 0, 4, etat, "GEN_Status_EtatLectureDataScan()");
}

bool CScannerTq4400BasNiveau::GEN_Status_InfoDebug(std::uint8_t index, void* info64)
{
    return STA(true, STA_INFO_DEBUG, index, 0, TAILLE_INFO_DEBUG, info64, "GEN_Status_InfoDebug()");
}

bool CScannerTq4400BasNiveau::GEN_Status_ResolutionScan(std::uint32_t* resolution)
{
    return STA(true, STA_RESOLUTION_SCAN, 0, 0, 4, resolution, "GEN_Status_ResolutionScan()");
}

bool CScannerTq4400BasNiveau::GEN_Status_TailleDataScan(std::uint8_t canal, std::uint32_t* taille)
{
    return STA(true, STA_TAILLE_DATA, canal, 0, 4, taille, "GEN_Status_TailleDataScan()");
}

bool CScannerTq4400BasNiveau::GEN_Config(void* config52)
{
    return STA(true, STA_CONFIG, 0, 0, TAILLE_CONFIG, config52, "GEN_Status()");
}

// Every failed chunk raises the communication error; the whole read then reports failure.
bool CScannerTq4400BasNiveau::GEN_Status_SumG(const SFenetreSumG& fenetre, std::uint32_t* sortie,
                                              std::uint32_t capacite)
{
    const std::int64_t total = static_cast<std::int64_t>(fenetre.nFin) - fenetre.nDebut;
    if (total > 0 && (!sortie || !VerifieCapacite("GEN_Status_SumG", static_cast<std::uint64_t>(total),
                                                  capacite, __FILE__, __LINE__)))
        return false;
    ERR_Status_ErreurScanner();
    EcritTrace(ORIGINE, __FILE__, __LINE__, "GEN_Status_SumG()");
    bool ok = true;
    std::int64_t fait = 0;
    for (std::int64_t reste = total; reste > 0;)
    {
        const std::uint32_t n =
            static_cast<std::uint32_t>(reste < SUMG_PAR_MORCEAU ? reste : SUMG_PAR_MORCEAU);
        const std::uint32_t premier = static_cast<std::uint32_t>(fenetre.nDebut + fait);
        if (!EnvoieStatusTrace(STA_SUMG, static_cast<std::uint8_t>(n), premier, 4 * n, sortie + fait,
                               __FILE__, __LINE__))
        {
            SetGS_Error(GS_ERREUR_COMMUNICATION, 0);
            ok = false;
        }
        reste -= n;
        fait += n;
    }
    return ok;
}

bool CScannerTq4400BasNiveau::GEN_Status_LectureDataScan(void* tampon, std::uint32_t longueur,
                                                         std::uint8_t flags)
{
    ERR_Status_ErreurScanner();
    EcritTrace(ORIGINE, __FILE__, __LINE__, "GEN_Status_LectureDataScan()");
    return LitDonnees(tampon, longueur, flags);
}

bool CScannerTq4400BasNiveau::GEN_IR_Status_LectureDataScan(void* tampon, std::uint32_t longueur,
                                                            std::uint8_t flags)
{
    ERR_Status_ErreurScanner();
    EcritTrace(ORIGINE, __FILE__, __LINE__, "GEN_IR_Status_LectureDataScan()");
    return GEN_Status_LectureDataScan(tampon, longueur, flags | CommandBlocks::LECTURE_INFRAROUGE);
}

int CScannerTq4400BasNiveau::GEN_Donne_NbPixelsParLigne(const TimingsCCD& fenetre, int resolution)
{
    ERR_Status_ErreurScanner();
    EcritTrace(ORIGINE, __FILE__, __LINE__, "GEN_Donne_NbPixelsParLigne()");
    const int largeur = static_cast<int>(static_cast<std::int32_t>(fenetre.dwHBlankF) -
                                         static_cast<std::int32_t>(fenetre.dwHBlankD));
    switch (resolution)
    {
    case 1:
        return largeur;
    case 2:
        return largeur / 2;
    case 4:
    case 8:
        return largeur / 8;
    default:
        return largeur;
    }
}
