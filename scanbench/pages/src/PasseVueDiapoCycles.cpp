// The slide gate page's two service cycles: the validation scans at focus positions around the
// autofocus result, and the focus motor's inertia over a grid of targets.
#include "pages/PasseVueDiapoPage.h"

#include "PasseVueDiapoCommun.h"

#include "image/DescripteurImage.h"
#include "rasterlib/Dib.h"
#include "runtime/Tracer.h"
#include "scanner/ScannerTq4400.h"

#include "platform/clock.h"
#include "platform/gdi_constants.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{

// The focus motor is parked here before the cycle's autofocus, so each cycle begins its sweep from
// the same requested position.
constexpr std::uint8_t POSITION_FOCUS_DEPART = 240;
constexpr DWORD ATTENTE_FOCUS_MS = 2000;
// Each scan's focus is asked 3 counts short of the focus its images are named after.
constexpr int DECALAGE_FOCUS = 247;
// Added to both ends of the colour window to give the infrared window: a scan from 4000 to 5000
// asks for infrared from 5500 to 6500.
constexpr int DECALAGE_INFRAROUGE = 1500;
// Spare lines at the end of both scan buffers. It must be at least DECALAGE_BLEU, because the blue
// of the last line is taken 16 lines further down.
constexpr int LIGNES_MARGE = 16;
constexpr int DECALAGE_VERT = 8;
constexpr int DECALAGE_BLEU = 16;
// Serves both as the longest single read and as the amount that must be exceeded before a read is
// made while the scan is still running.
constexpr std::uint32_t TAILLE_LECTURE_MAX = 1048576;
constexpr std::uint32_t ETAT_FIN = 2;
constexpr std::uint32_t ETAT_ERREUR = 3;
constexpr std::uint8_t LECTURE_SUITE = 16;
constexpr DWORD ATTENTE_DONNEES_MS = 500;
constexpr DWORD ATTENTE_INERTIE_MS = 200;
constexpr int APPROCHE_INERTIE = 30;
// Grey levels lost per count of inertia: 10 counts give 255 - 60 = 195, and from 43 counts on the
// value is clamped to 0.
constexpr int ECHELLE_INERTIE = 6;

bool Erreur(const char* texte)
{
    diapo::Erreur(texte);
    return false;
}

// The % operator keeps the sign of its left operand, so the base is added before a second %.
// Modulo(-15, 250) goes through -15 and 235 and gives 235. The base must be positive.
int Modulo(int valeur, int base)
{
    return ((valeur % base) + base) % base;
}

} // namespace

// Parks the focus, loads the table, runs the autofocus, then makes one validation scan per focus
// step around m_ResultatAutofocus. That order matters: the loop needs the result FaitAutofocus()
// has just stored. A failed scan ends the cycle, whereas a failed return to the carriage zero is
// reported and the next scan is still tried.
void CPasseVueDiapoPage::OnCycleComplet()
{
    EchangeDonnees(true);
    if (!m_pScanner)
        return;
    const DWORD debut = GetTickCount();
    std::uint32_t tempsEcriture = 0;
    if (!m_pScanner->DIA_Control_PositionAutofocus(POSITION_FOCUS_DEPART))
    {
        Erreur("Erreur USB/SCSI : DIA_Control_PositionAutofocus()");
        return;
    }
    Sleep(ATTENTE_FOCUS_MS);
    if (!m_pScanner->SRAM_Control_Ecriture_LutLogBaseInverse())
    {
        Erreur("Erreur USB/SCSI : SRAM_Control_Ecriture_LutLogBaseInverse()");
        return;
    }
    PrepareMediaAutofocus();
    if (!FaitAutofocus())
    {
        Erreur("Erreur General : DoAutofocus()");
        return;
    }
    const int nombre = std::max(m_NbPasAutofocus, 0);
    for (int i = 0; i < nombre; ++i)
    {
        // The steps are centred on the autofocus result and wrap round the focus scale. With 5
        // steps of 10 around 5, the values -15, -5, 5, 15 and 25 become 235, 245, 5, 15 and 25. An
        // even count has one more step below the result than above it.
        const int focus = Modulo((i - nombre / 2) * m_PasAutofocus + m_ResultatAutofocus, NB_POSITIONS_FOCUS);
        if (!AcquisitionValidation(focus, tempsEcriture))
            return;
        if (ChercheZeroChariot() != eZeroChariot::Trouve)
            diapo::Erreur("Erreur Timeout : impossible de trouver le 0 chariot");
    }
    m_pScanner->FL_Control_Lampe(0, true, 0);
    // Time spent writing images is taken out of the total. The subtraction is unsigned, so it
    // stays right if GetTickCount() wraps to 0 during the cycle.
    const DWORD duree = GetTickCount() - debut - tempsEcriture;
    char texte[96];
    // 125500 ms is shown as 2 min 5 s 500 ms.
    std::snprintf(texte, sizeof texte, "Temps global d'execution du cycle : %d min %d s %d ms",
                  static_cast<int>(duree / 60000), static_cast<int>(duree / 1000 % 60),
                  static_cast<int>(duree % 1000));
    diapo::Information(texte);
    EchangeDonnees(false);
}

// Scans one window centred on the autofocus carriage position at the given focus, reads both
// channels and writes the images. The focus must already lie within the scale, since it names the
// files unchanged. The time spent writing is added to tempsEcriture, which the caller must have
// initialised.
bool CPasseVueDiapoPage::AcquisitionValidation(int focus, std::uint32_t& tempsEcriture)
{
    // Adding 247 and wrapping amounts to subtracting 3 without going negative: 100 asks for 97,
    // and 2 asks for 249.
    if (!m_pScanner->DIA_Control_PositionAutofocus(
            static_cast<std::uint8_t>((focus + DECALAGE_FOCUS) % NB_POSITIONS_FOCUS)))
        return Erreur("Erreur USB/SCSI : DIA_Control_PositionAutofocus()");
    Sleep(ATTENTE_FOCUS_MS);
    // Read after the motor has had its two seconds, so that the file names carry the position
    // reported as well as the one wanted.
    const int registre = LitRegistre(diapo::REGISTRE_POSITION_FOCUS);

    // A negative window counts as 0. Each half is an integer division, so an odd window loses a
    // line: 101 gives 50 on each side, 100 lines in all.
    const int fenetre = std::max(m_FenetreScan, 0);
    const std::int32_t debut = m_PositionChariotAutofocus - fenetre / 2;
    const std::int32_t fin = m_PositionChariotAutofocus + fenetre / 2;
    // The subtraction is done in 64 bits and floored at 0, because a window whose end comes before
    // its start would otherwise become a huge unsigned width.
    const auto largeur = static_cast<std::uint32_t>(
        std::max<std::int64_t>(static_cast<std::int64_t>(m_TimingsScan[3]) - m_TimingsScan[2], 0));
    const auto lignes = static_cast<std::uint32_t>(fin - debut);
    // The scan order as 32-bit words: resolution, colour window and its bytes at 4 per pixel, then
    // the infrared window and its bytes at 1 per pixel. The copies below start at words 10, 16 and
    // 26, which leaves room for 6, 10 and 7 words. A member that outgrows its room would overwrite
    // the next block or run past the array.
    std::uint32_t bloc[33] = {0,
                              0,
                              static_cast<std::uint32_t>(m_Resolution),
                              0,
                              static_cast<std::uint32_t>(debut),
                              static_cast<std::uint32_t>(fin),
                              lignes * largeur * 4,
                              static_cast<std::uint32_t>(debut + DECALAGE_INFRAROUGE),
                              static_cast<std::uint32_t>(fin + DECALAGE_INFRAROUGE),
                              lignes * largeur};
    std::memcpy(bloc + 10, m_GainsADC.data(), sizeof m_GainsADC);
    std::memcpy(bloc + 16, m_TimingsScan.data(), sizeof m_TimingsScan);
    std::memcpy(bloc + 26, &m_Consignes, sizeof m_Consignes);
    if (!m_pScanner->GEN_Control_ScanPhoto(bloc))
        return Erreur("Erreur USB/SCSI : GEN_Control_ScanPhoto()");
    if (!m_pScanner->GEN_Control_Scan())
        return Erreur("Erreur USB/SCSI : GEN_Control_Scan()");

    // Both buffers start at zero and have the margin lines on top of the window, so rows the
    // scanner does not fill read as black when the colours are realigned.
    const std::size_t place = static_cast<std::size_t>(lignes + LIGNES_MARGE) * largeur;
    std::vector<std::uint32_t> couleur(place, 0);
    std::vector<std::uint8_t> infrarouge(place, 0);
    std::size_t octetsCouleur = 0;
    std::size_t octetsInfrarouge = 0;
    if (!LitDonneesScan(couleur, infrarouge, octetsCouleur, octetsInfrarouge))
        return false;
    const DWORD avantEcriture = GetTickCount();
    EcritImagesValidation(couleur, infrarouge, static_cast<int>(lignes), focus, registre);
    tempsEcriture += GetTickCount() - avantEcriture;
    return true;
}

// Empties the colour and infrared channels in turn while the scan runs. Both vectors must already
// have their final size, which is the limit for what is accepted, and both counters must come in
// at 0, since they are the write offset and also mark the first read.
bool CPasseVueDiapoPage::LitDonneesScan(std::vector<std::uint32_t>& couleur,
                                        std::vector<std::uint8_t>& infrarouge, std::size_t& octetsCouleur,
                                        std::size_t& octetsInfrarouge)
{
    struct SCanal
    {
        std::uint8_t* tampon;
        std::size_t capacite;
        // A reference to the caller's counter, so the progress made here is what the caller sees
        // on return.
        std::size_t& lus;
    };
    SCanal canaux[2] = {{reinterpret_cast<std::uint8_t*>(couleur.data()),
                         couleur.size() * sizeof(std::uint32_t), octetsCouleur},
                        {infrarouge.data(), infrarouge.size(), octetsInfrarouge}};
    for (;;)
    {
        std::uint32_t etats[2] = {};
        std::uint32_t tailles[2] = {};
        for (std::uint8_t c = 0; c < 2; ++c)
        {
            if (!m_pScanner->GEN_Status_EtatLectureDataScan(c, &etats[c]) || etats[c] == ETAT_ERREUR)
                return Erreur("Erreur USB/SCSI : GEN_Status_EtatLectureDataScan()");
            if (!m_pScanner->GEN_Status_TailleDataScan(c, &tailles[c]))
                return Erreur("Erreur USB/SCSI : GEN_Status_TailleDataScan()");
        }
        // A finished state is not enough, as bytes may still be waiting on either channel.
        if (etats[0] == ETAT_FIN && etats[1] == ETAT_FIN && tailles[0] == 0 && tailles[1] == 0)
            return true;
        bool lu = false;
        for (std::uint8_t c = 0; c < 2; ++c)
        {
            SCanal& canal = canaux[c];
            // During the scan a channel is read once more than 1048576 bytes wait, so those reads
            // are large ones. Exactly 1048576 is left for a later pass. Once the channel has
            // finished, any remainder is taken, even a few bytes.
            if (!((etats[c] == ETAT_FIN && tailles[c] > 0) || tailles[c] > TAILLE_LECTURE_MAX))
                continue;
            // The scanner says how much waits: never more than the room left in the window's buffer.
            const std::size_t place = canal.capacite - canal.lus;
            // Without this test a full buffer would give reads of length 0 that still count as
            // progress, and the loop would spin without end.
            if (place == 0)
                return Erreur(
                    "Erreur USB/SCSI : GEN_Status_TailleDataScan() : plus de données que la fenêtre");
            const auto longueur =
                static_cast<std::uint32_t>(std::min<std::size_t>({tailles[c], TAILLE_LECTURE_MAX, place}));
            // The first read of each channel carries 0 and the following ones LECTURE_SUITE,
            // judged separately for colour and infrared.
            const std::uint8_t flags = canal.lus == 0 ? 0 : LECTURE_SUITE;
            const bool ok =
                c == 0 ? m_pScanner->GEN_Status_LectureDataScan(canal.tampon + canal.lus, longueur, flags)
                       : m_pScanner->GEN_IR_Status_LectureDataScan(canal.tampon + canal.lus, longueur, flags);
            if (!ok)
                return Erreur("Erreur USB/SCSI : GEN_Status_LectureDataScan()");
            canal.lus += longueur;
            lu = true;
        }
        // The pause comes when neither channel had anything to read, so waiting data is drained
        // without delay.
        if (!lu)
            Sleep(ATTENTE_DONNEES_MS);
    }
}

// Realigns the colours in place, then writes a colour and an infrared bitmap named after the focus
// asked and the register read. The width is worked out from the buffer's size, so couleur must
// hold exactly lignes + LIGNES_MARGE rows. An empty window writes nothing.
void CPasseVueDiapoPage::EcritImagesValidation(std::vector<std::uint32_t>& couleur,
                                               const std::vector<std::uint8_t>& infrarouge, int lignes,
                                               int focus, int registre) const
{
    const auto largeur =
        static_cast<std::size_t>(couleur.size() / static_cast<std::size_t>(lignes + LIGNES_MARGE));
    if (largeur == 0 || lignes <= 0)
        return;
    // The three colour rows of the CCD see a film line 8 lines apart: green and blue come later.
    for (std::size_t y = 0; y < static_cast<std::size_t>(lignes); ++y)
        for (std::size_t x = 0; x < largeur; ++x)
        {
            // Red is the top 10 bits, green the next 10 and blue the low 12, so the three masks
            // cover the word without overlap.
            const std::uint32_t rouge = couleur[y * largeur + x] & 0xFFC00000u;
            const std::uint32_t vert = couleur[(y + DECALAGE_VERT) * largeur + x] & 0x003FF000u;
            const std::uint32_t bleu = couleur[(y + DECALAGE_BLEU) * largeur + x] & 0x00000FFFu;
            couleur[y * largeur + x] = rouge | vert | bleu;
        }
    char nom[64];
    SDescripteurImage descripteur;
    descripteur.nLargeur = static_cast<std::int32_t>(largeur);
    descripteur.dwHauteur = lignes;
    descripteur.dwTaille = static_cast<std::uint32_t>(static_cast<std::size_t>(lignes) * largeur * 4);
    descripteur.pPixels = couleur.data();
    if (std::unique_ptr<CDib> dib{CreeDibDepuisImage(descripteur, true)})
    {
        std::snprintf(nom, sizeof nom, "testdiapo.%d.%d.bmp", focus, registre);
        dib->WriteBMP(Chemin(nom).c_str());
    }
    CDib ir(static_cast<int>(largeur), lignes, 8);
    // Copied row by row through the DIB's own row addresses, so its row order and padding do not
    // matter. The margin rows are left out.
    for (int y = 0; y < lignes; ++y)
        std::memcpy(ir.PixelPtrTopLeft(0, y), infrarouge.data() + static_cast<std::size_t>(y) * largeur,
                    largeur);
    std::snprintf(nom, sizeof nom, "testdiapo-ir.%d.%d.bmp", focus, registre);
    ir.WriteBMP(Chemin(nom).c_str());
}

// Fills a picture with one column per pass and one row per target, each point showing how far the
// focus motor ended from its target. The carriage is zeroed and moved to the autofocus position
// first.
void CPasseVueDiapoPage::OnLancer()
{
    EchangeDonnees(true);
    const int colonnes = m_NbAcquisitionsCible;
    const int rangees = m_NbAcquisitions;
    if (!m_pScanner || colonnes <= 0 || rangees <= 0)
    {
        diapo::Erreur("Erreur : nombres d'acquisitions incorrects");
        return;
    }
    m_pInertie = std::make_unique<CDib>(colonnes, rangees, 24);
    if (!m_pInertie->IsOK())
    {
        // Dropped so that EcritInertie(), which tests for null, does not try to save an unusable
        // picture.
        m_pInertie.reset();
        diapo::Erreur("Erreur : nombres d'acquisitions incorrects");
        return;
    }
    m_pInertie->Fill24Bits(RGB(255, 255, 255));
    if (ChercheZeroChariot() != eZeroChariot::Trouve)
    {
        diapo::Erreur("Erreur Zero Chariot");
        return;
    }
    EcritRegistre(diapo::REGISTRE_PWM, static_cast<std::uint32_t>(m_PWM));
    if (!DeplaceChariot(m_PositionChariotAutofocus))
    {
        diapo::Erreur("Erreur Position Chariot");
        return;
    }
    for (int i = 0; i < colonnes; ++i)
    {
        for (int j = 0; j < rangees; ++j)
        {
            // Targets go down the scale in even steps from its top: with 250 positions and 5 rows
            // they are 249, 199, 149, 99 and 49.
            const int cible = std::clamp(NB_POSITIONS_FOCUS - 1 - j * NB_POSITIONS_FOCUS / rangees, 0,
                                         NB_POSITIONS_FOCUS - 1);
            // A negative value means a move failed and MesureInertie() has already shown the
            // message, so the run stops there.
            const int inertie = MesureInertie(cible);
            if (inertie < 0)
                return;
            *m_pInertie->PixelPtrBottomLeft(i, j) =
                static_cast<unsigned char>(std::clamp(255 - ECHELLE_INERTIE * inertie, 0, 255));
        }
        TraceInfo(GetTracer(), diapo::ORIGINE, __FILE__, __LINE__, "Saving diapo.inertie.bmp at iteration %d",
                  i);
        // Saved after each column, so a run stopped later keeps the completed passes on disk.
        EcritInertie();
    }
    EcritInertie();
    EchangeDonnees(false);
}

// Moves to a point 30 counts beyond the target, then to the target, and returns the distance
// between the position read after settling and the target, or -1 if a move fails. The detour makes
// the motor travel before each measurement, even when it already stands on the target.
int CPasseVueDiapoPage::MesureInertie(int cible)
{
    const int approche = (cible + APPROCHE_INERTIE) % NB_POSITIONS_FOCUS;
    TraceInfo(GetTracer(), diapo::ORIGINE, __FILE__, __LINE__,
              "Recherche position autofocus %d en passant par %d", cible, approche);
    if (!DeplaceAutofocus(approche))
    {
        diapo::Erreur("Erreur de positionnement autofocus [premiere pos]");
        return -1;
    }
    TraceInfo(GetTracer(), diapo::ORIGINE, __FILE__, __LINE__, "Position %d atteinte", approche);
    Sleep(ATTENTE_INERTIE_MS);
    if (!DeplaceAutofocus(cible))
    {
        diapo::Erreur("Erreur de positionnement autofocus [pos autofocus]");
        return -1;
    }
    TraceInfo(GetTracer(), diapo::ORIGINE, __FILE__, __LINE__, "Position %d atteinte", cible);
    Sleep(ATTENTE_INERTIE_MS);
    // The difference is taken round the scale: a target of 245 read back as 3 gives -242, then 8.
    // A reading 2 below the target likewise gives 248.
    int inertie = LitRegistre(diapo::REGISTRE_POSITION_FOCUS) - cible;
    if (inertie < 0)
        inertie += NB_POSITIONS_FOCUS;
    TraceInfo(GetTracer(), diapo::ORIGINE, __FILE__, __LINE__, "Inertie = %d", inertie);
    return inertie;
}

// Returns false when there is no picture yet as well as when the write fails.
bool CPasseVueDiapoPage::EcritInertie() const
{
    return m_pInertie && m_pInertie->WriteBMP(Chemin("diapo.inertie.bmp").c_str());
}
