/*
 * Holds the scanner for the focus procedures from calibration to closing. Prepare calibrates and
 * keeps the result, PrepareLignesFixes starts a scan and waits for its data, and AcquiertRGB then
 * reads line averages with the kept calibration; ChercheMotif repeats that while advancing the
 * film until the crosses show. The order counts, since each step relies on the scanner state left
 * by the one before. Steps report through eEtape, and the caller must end with Termine or one of
 * the two failure endings, because the destructor does no closing.
 */
#include "DiagnosticFocale.h"

#include "diag/DiagnosticManager.h"
#include "diag/ResultatsProcedures.h"

#include "calibration/ScannerTq4400Calibration.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/MoyenneLignesCCD.h"
#include "scanner/ScannerTq4400.h"

#include "platform/clock.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace focale
{
namespace
{

constexpr int MEDIA_NOIR_ET_BLANC = 3;
constexpr std::uint8_t MODE_CALIBRATION = 7;
constexpr std::uint8_t MODE_SCAN = 10;
constexpr std::uint8_t MODE_ATTENTE = 3;
constexpr int RESOLUTION_HAUTE = 1; // high scan: line averages and the black-level table
constexpr int MASQUE_HAUT = 1;
constexpr int MASQUE_PRESCAN_MOYEN = 8; // the photo block's settings
constexpr int MOTS_BLOC_PHOTO = 33;
constexpr std::uint32_t ETAT_DONNEES_PRETES = 2;
constexpr std::uint32_t ETAT_DONNEES_ERREUR = 3;
constexpr int ATTENTE_SONDAGE_MS = 50;

// Copies the raw bytes of a settings structure into the block from word `premier`. Nothing checks
// the size: the structure must be trivially copyable and end within the 33 words.
template <typename T>
void CopieMots(std::array<std::uint32_t, MOTS_BLOC_PHOTO>& bloc, int premier, const T& valeur)
{
    std::memcpy(bloc.data() + premier, &valeur, sizeof valeur);
}

} // namespace

void Trace(const char* origine, const char* texte, bool erreur)
{
    if (erreur)
        TraceError(GetTracer(), origine, __FILE__, __LINE__, "%s", texte);
    else
        TraceWarning(GetTracer(), origine, __FILE__, __LINE__, "%s", texte);
}

// Adds the three channels in floating point: 100, 120 and 90 give 310. Pixels outside the line
// stay at 0, so index k stands for pixel premier + k even when the window overhangs an end.
std::vector<double> ProfilRGB(const CMoyenneLignesCCD& moyenne, int premier, int nombre)
{
    std::vector<double> profil(static_cast<std::size_t>(std::max(nombre, 0)), 0.0);
    for (int k = 0; k < nombre; ++k)
    {
        const int p = premier + k;
        if (p < 0 || p >= moyenne.Donne_NbPixels())
            continue;
        profil[static_cast<std::size_t>(k)] =
            double(moyenne.Donne_Valeur(p, 0)) + moyenne.Donne_Valeur(p, 1) + moyenne.Donne_Valeur(p, 2);
    }
    return profil;
}

// Keeps references to the test and its scanner, so the test must already have a scanner and both
// must outlive the session.
CSeanceFocale::CSeanceFocale(CDiagnostic& test) : m_Test(test), m_Scanner(*test.Donne_Scanner()) {}

// Defined here, where CScannerTq4400Calibration is complete: the header only declares it, and
// unique_ptr cannot delete an incomplete type.
CSeanceFocale::~CSeanceFocale() = default;

eEtape CSeanceFocale::Prepare(bool forceCalibration, bool spk)
{
    // Leaves before m_bPrepare is set, so a refused medium makes a later Termine do nothing: no
    // eject, no lamp command.
    if (m_Test.CheckMedia() == 0)
        return eEtape::Verdict;
    CDiagnostic::PumpMessages();
    if (forceCalibration)
        m_Scanner.ForceCalibration(true);
    m_Scanner.Affecte_Media(MEDIA_NOIR_ET_BLANC);
    m_pCalibration = std::make_unique<CScannerTq4400Calibration>(&m_Scanner);
    if (spk)
        m_Scanner.Affecte_UtiliseSpk(true);
    // Set before the first mode command, so that any failure from here on gets the full closing.
    m_bPrepare = true;
    if (!m_Scanner.GEN_Control_Mode(MODE_CALIBRATION))
        return eEtape::Commande;
    m_Test.Log("Scanner lamp calibration...", __FILE__, __LINE__);
    TraceDebug(GetTracer(), "ScanCalib", __FILE__, __LINE__, "Lamp_WaitSteady()");
    if (!m_Scanner.Lamp_WaitSteady())
    {
        Trace("ScanCalib", "Lamp_WaitSteady() timeout)");
        return eEtape::Commande;
    }
    if (!m_Scanner.CAL_Prescan2())
    {
        // The failure ending closes the session and rejects the test by itself. Verdict then tells
        // the caller to stop without adding the lost-scanner ending.
        EchecCalibration();
        return eEtape::Verdict;
    }
    const ResultatCalibration* resultat =
        m_Scanner.Donne_GestionDonnees()->Donne_ResultatCalibration(MASQUE_HAUT);
    if (!resultat)
        return eEtape::Commande;
    // Kept as a copy for the line averages, which are all corrected with this result.
    m_Resultat = *resultat;
    if (!m_Scanner.MT_Control_PositionZero() || !m_Scanner.GEN_Control_Mode(MODE_SCAN))
        return eEtape::Commande;
    return eEtape::Suite;
}

// On Verdict it simply returns false: either the medium was refused, or EchecCalibration has
// already ended the test.
bool CSeanceFocale::Demarre(bool forceCalibration, bool spk)
{
    const eEtape etape = Prepare(forceCalibration, spk);
    if (etape == eEtape::Commande)
        EchecCommande();
    return etape == eEtape::Suite;
}

eEtape CSeanceFocale::PrepareLignesFixes(int lignes, int octetsParPixel)
{
    m_Test.Log("Waiting for film insertion...", __FILE__, __LINE__);
    CGestionDonnees& gestion = *m_Scanner.Donne_GestionDonnees();
    const int type = m_Scanner.Donne_TypePasseVue();
    // Words not set below stay at zero. The copies start at 10, 16 and 26, which leaves six words
    // for the gains, ten for the timings and seven for the motor set-points, up to the last word,
    // 32.
    std::array<std::uint32_t, MOTS_BLOC_PHOTO> bloc{};
    bloc[2] = 4;
    bloc[3] = 1;
    bloc[5] = static_cast<std::uint32_t>(lignes);
    TimingsCCD timings = gestion.Donne_TimingsCalibres(MASQUE_PRESCAN_MOYEN, 0);
    const int pixels = m_Scanner.GEN_Donne_NbPixelsParLigne(timings, MASQUE_PRESCAN_MOYEN);
    // Bytes in a line: 2000 pixels at 400 bytes each give 800000. A negative pixel count is taken
    // as 0, so it cannot wrap into a huge unsigned size.
    bloc[6] = static_cast<std::uint32_t>(std::max(pixels, 0) * octetsParPixel);
    CopieMots(bloc, 10, gestion.Donne_GainsCalibres(MASQUE_PRESCAN_MOYEN, 0));
    CopieMots(bloc, 16, timings);
    // Clears the eighth word of the timings inside the block, so it must follow their copy. The
    // local timings, already used for the pixel count, are unchanged.
    bloc[16 + 7] = 0;
    CopieMots(bloc, 26, gestion.Donne_ConsignesPV(MASQUE_PRESCAN_MOYEN, type));

    if (!m_Scanner.SPI_Control_EcritureReg(0, 0, 0))
    {
        Trace("ScanTq4400", "extinction led = 0 failed");
        return eEtape::Commande;
    }
    Sleep(300);
    if (!m_Scanner.GEN_Control_ScanPhoto(bloc.data()))
    {
        Trace("ScanTq4400", "GEN_Control_ScanPhoto() failed");
        return eEtape::Commande;
    }
    Sleep(1000);
    if (!m_Scanner.GEN_Control_Scan())
    {
        Trace("ScanTq4400", "GEN_Control_Scan()", false);
        return eEtape::Commande;
    }
    Sleep(1000);
    for (;;)
    {
        // Polled every 50 ms until the data are ready.
        std::uint32_t etat = 0;
        // A channel in error would never get ready: it ends the wait as a failed read does.
        if (!m_Scanner.GEN_Status_EtatLectureDataScan(0, &etat) || etat == ETAT_DONNEES_ERREUR)
        {
            Trace("ScanTq4400", "GEN_Status_EtatLectureDataScan() failed");
            return eEtape::Commande;
        }
        if (etat == ETAT_DONNEES_PRETES)
            break;
        Sleep(ATTENTE_SONDAGE_MS);
    }
    // The black levels are those of the high scan although the block was built from the medium
    // prescan settings, because the line averages that follow are read at the high resolution.
    const TripletDouble niveaux = gestion.Donne_NiveauxNoir(MASQUE_HAUT, 0);
    const TripletDouble offsets = gestion.Donne_DensitesOffsetCourantes();
    if (!m_Scanner.SRAM_Control_Ecriture_LutLog_NiveauxNoir(
            m_Scanner.Donne_ParamLutNoir(), niveaux.data(), gestion.Donne_TableDsnu(MASQUE_HAUT, 0),
            offsets.data(), m_Scanner.Donne_NbPixelsParLigne(MASQUE_HAUT, type)))
    {
        Trace("ScanTq4400", "SRAM_Control_Ecriture_LutLog_NiveauxNoir() failed !!!");
        return eEtape::Commande;
    }
    return eEtape::Suite;
}

bool CSeanceFocale::AcquiertRGB(int lignes, int ignorees, CMoyenneLignesCCD& moyenne, bool debug, CDib* image)
{
    if (m_Test.AcquisitionMoyenneLignesCCDRGB(RESOLUTION_HAUTE, lignes, ignorees, m_Resultat, 0, moyenne,
                                              debug, image))
        return true;
    Trace("ScanDiag", "AcquisitionMoyenneLignesCCDRGB echec)");
    return false;
}

// Each round zeroes the position, averages lines, counts the lines in one window per offset, and
// either stops on the crosses or advances by pasAvance. At least one offset is needed, since the
// log reads the first and last counts.
eEtape CSeanceFocale::ChercheMotif(int referenceGauche, const std::vector<int>& decalages, int largeur,
                                   int pasAvance, int attenteTrouve, std::vector<int>& positions, CDib& image)
{
    m_Test.Log("Searching for pattern position...", __FILE__, __LINE__);
    // Centres each window on its reference: 200 with a width of 100 starts at 150, and an offset
    // of 2000 puts the second window at 2150.
    const int debut = referenceGauche - largeur / 2;
    for (;;)
    {
        if (!m_Scanner.MT_Control_PositionZero())
            return eEtape::Commande;
        CMoyenneLignesCCD moyenne;
        if (!AcquiertRGB(15, 10, moyenne, true, nullptr))
            return eEtape::Commande;
        std::vector<calculsfocale::SLignes> lignes;
        for (const int decalage : decalages)
            lignes.push_back(calculsfocale::CompteLignes(ProfilRGB(moyenne, debut + decalage, largeur)));
        if (lignes.size() == 3)
            m_Test.Log(FormateTexte("Top=%d  Center=%d  bot=%d", lignes[0].nombre, lignes[1].nombre,
                                    lignes[2].nombre),
                       __FILE__, __LINE__);
        else
            m_Test.Log(FormateTexte("Top=%d  bot=%d", lignes.front().nombre, lignes.back().nombre), __FILE__,
                       __LINE__);
        // Every window must show exactly the number of lines of a cross; one line more or less in
        // a single window keeps the search going.
        const bool trouve = std::all_of(lignes.begin(), lignes.end(),
                                        [](const calculsfocale::SLignes& l)
                                        { return l.nombre == calculsfocale::NB_LIGNES_CROIX; });
        if (trouve)
        {
            if (!m_Scanner.MT_Control_Position(100))
                return eEtape::Commande;
            Sleep(static_cast<DWORD>(attenteTrouve));
            m_Test.Log("Pattern position found...", __FILE__, __LINE__);
            positions.clear();
            for (std::size_t k = 0; k < lignes.size(); ++k)
                positions.push_back(lignes[k].premier + debut + decalages[k]);
            // The search passes kept no picture, so the lines are read once more at the final
            // position to fill `image`; the average itself is dropped.
            CMoyenneLignesCCD premiere;
            return AcquiertRGB(15, 10, premiere, true, &image) ? eEtape::Suite : eEtape::Commande;
        }
        if (!m_Scanner.MT_Control_Position(pasAvance))
            return eEtape::Commande;
        Sleep(50);
        CDiagnostic::PumpMessages();
        // Looked at after the advance, so crosses found in the same round win over a stop.
        if (m_Test.IsRejected())
        {
            m_Test.Affecte_Resultat(resultats::ABANDON);
            m_Test.SetStateRejected(true);
            return eEtape::Verdict;
        }
    }
}

void CSeanceFocale::Termine()
{
    // Does nothing if the scanner was not prepared or is already closed, so the failure endings
    // may call it after an earlier closing.
    if (!m_bPrepare || m_bTermine)
        return;
    m_bTermine = true;
    // The results of these commands are not tested: after a lost command the remaining steps are
    // still tried.
    m_Scanner.AbortAndEject();
    m_Test.SaveGraphPicture(nullptr, nullptr);
    m_Scanner.GEN_Control_Mode(MODE_ATTENTE);
    m_Scanner.FL_Control_Lampe(
        static_cast<std::uint32_t>(m_Scanner.Donne_GestionDonnees()->Donne_MillivoltsNegatif()), false, 0);
}

// A failed command ends the test rather than leaving it Running: no notification would ever end it, the
// page would keep Run and the test list locked, and only the operator's Abort would free it, filing the
// scanner's failure as his cancel. With the test ended no Abort takes the film out: the closing does.
void CSeanceFocale::EchecCommande()
{
    Termine();
    m_Test.EndScannerLost();
    m_Test.UpdateInterface(false);
}

void CSeanceFocale::EchecCalibration()
{
    Termine();
    // Set before the log line, which reads the result back from the test.
    m_Test.Affecte_Resultat(resultats::ECHEC_CALIBRATION);
    m_Test.Log(m_Test.Donne_Resultat(), __FILE__, __LINE__);
    m_Test.SetStateRejected(true);
    m_Test.UpdateInterface(false);
}

} // namespace focale
