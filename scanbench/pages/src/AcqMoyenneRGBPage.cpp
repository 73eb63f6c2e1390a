/*
 * Watches the mean level of the scanner's three colour channels: a timer tick reads the channel
 * sums of a line, sends the page's timings and gains, then redraws the averages and one bar strip
 * per colour. Five configurations have their own timings and gains at the same index in m_Timings,
 * m_Gains and Configurations(), and m_Configuration chooses the one in use. Values travel from the
 * settings file to these arrays and on to the controls, and back the same way. The controls must
 * be taken before saving and before m_Configuration changes, or the last edits are lost or land in
 * the wrong configuration.
 */
#include "pages/AcqMoyenneRGBPage.h"

#include "scanner/ScannerTq4400.h"
#include "toolbase/Ini.h"

#include "platform/message_box.h"

#include <algorithm>
#include <cstdio>

namespace
{

// The timing words under their keys, with their defaults.
struct SCleTiming
{
    const char* cle;
    // A pointer to member, so the same loop can read or write any timing word of any
    // configuration.
    std::uint32_t TimingsCCD::*mot;
    int defaut;
};
// Reading and writing both walk this table, so a key added here is loaded and saved without other
// changes. The defaults also serve when there is no settings file.
constexpr std::array<SCleTiming, 9> CLES_TIMINGS = {{{"LOGR", &TimingsCCD::dwLogR, 10},
                                                     {"LOGG", &TimingsCCD::dwLogG, 10},
                                                     {"LOGB", &TimingsCCD::dwLogB, 10},
                                                     {"TG1D", &TimingsCCD::dwTgD, 9200},
                                                     {"TG1F", &TimingsCCD::dwTgF, 9225},
                                                     {"LEND", &TimingsCCD::dwLenD, 0},
                                                     {"LENF", &TimingsCCD::dwLenF, 0},
                                                     {"HBD", &TimingsCCD::dwHBlankD, 1900},
                                                     {"HBF", &TimingsCCD::dwHBlankF, 4089}}};
// The gain, offset and key tables share one channel index: 0 for R, 1 for G, 2 for B. Their order
// must stay the same, as the loops pair them by position.
constexpr std::array<std::uint32_t GainsADC::*, 3> GAINS = {&GainsADC::dwGainR, &GainsADC::dwGainG,
                                                            &GainsADC::dwGainB};
constexpr std::array<std::uint32_t GainsADC::*, 3> OFFSETS = {&GainsADC::dwOffsetR, &GainsADC::dwOffsetG,
                                                              &GainsADC::dwOffsetB};
constexpr std::array<const char*, 3> CLES_GAINS = {"GAIN_R", "GAIN_G", "GAIN_B"};
constexpr std::array<const char*, 3> CLES_OFFSETS = {"OFFSET_R", "OFFSET_G", "OFFSET_B"};
// Strip colours, top to bottom, as 24-bit bytes blue, green, red.
constexpr std::array<int, 3> OCTET_COULEUR = {2, 1, 0};

// The model must hold exactly one %d: n = 3 turns SCAN_TIMINGSCCD_%d_0 into SCAN_TIMINGSCCD_3_0. A
// name over 39 characters would be cut.
std::string Section(const char* modele, int n)
{
    char nom[40];
    std::snprintf(nom, sizeof nom, modele, n);
    return nom;
}

} // namespace

// The rows' order matters: a row's index is the value of m_Configuration and the place of its
// timings and gains. Inserting a row in the middle shifts the ones after it.
const std::array<CAcqMoyenneRGBPage::SConfiguration, 5>& CAcqMoyenneRGBPage::Configurations()
{
    static const std::array<SConfiguration, 5> configurations = {{{"Scan HR", 1, 1200, 1, 4},
                                                                  {"Scan MR", 2, 600, 2, 3},
                                                                  {"Scan BR", 4, 1200, 4, 2},
                                                                  {"Prescan", 8, 600, 8, 1},
                                                                  {"Scan MR Over", 2, 1200, 2, 0}}};
    return configurations;
}

// A row sets one of its two member pointers, timing or gain, and leaves the other null, so code
// walking the table must test which one applies. The offsets have no row because Lecture_INI
// forces them.
const std::array<CAcqMoyenneRGBPage::SEdit, 12>& CAcqMoyenneRGBPage::Edits()
{
    static const std::array<SEdit, 12> edits = {{{1258, &TimingsCCD::dwHBlankD, nullptr, "HBLANKD"},
                                                 {1260, &TimingsCCD::dwHBlankF, nullptr, "HBLANKF"},
                                                 {1261, &TimingsCCD::dwLenD, nullptr, "LEND"},
                                                 {1263, &TimingsCCD::dwLenF, nullptr, "LENF"},
                                                 {1264, &TimingsCCD::dwTgD, nullptr, "TGD"},
                                                 {1266, &TimingsCCD::dwTgF, nullptr, "TGF"},
                                                 {1128, &TimingsCCD::dwLogR, nullptr, "Log"},
                                                 {1129, nullptr, &GainsADC::dwGainR, "Gain"},
                                                 {1130, &TimingsCCD::dwLogG, nullptr, "Log"},
                                                 {1131, nullptr, &GainsADC::dwGainG, "Gain"},
                                                 {1132, &TimingsCCD::dwLogB, nullptr, "Log"},
                                                 {1133, nullptr, &GainsADC::dwGainB, "Gain"}}};
    return edits;
}

CAcqMoyenneRGBPage::CAcqMoyenneRGBPage(CScannerTq4400* scanner, std::string fichierIni)
    : m_pScanner(scanner), m_FichierIni(std::move(fichierIni))
{
    OnClear();
    Lecture_INI();
}

// Loads all five configurations, not just the current one, and overwrites whatever the arrays
// held. With an empty path nothing is read: the timings take their table defaults and the gains 0.
void CAcqMoyenneRGBPage::Lecture_INI()
{
    const char* fichier = m_FichierIni.empty() ? nullptr : m_FichierIni.c_str();
    for (std::size_t i = 0; i < m_Timings.size(); ++i)
    {
        const int n = Configurations()[i].section;
        const std::string timings = Section("SCAN_TIMINGSCCD_%d_0", n);
        const std::string gains = Section("SCAN_GAINSADC_%d_0", n);
        CIni ini;
        for (const SCleTiming& cle : CLES_TIMINGS)
        {
            int valeur = cle.defaut;
            if (fichier)
                ini.Donne(&valeur, cle.cle, cle.defaut, timings.c_str(), fichier);
            m_Timings[i].*cle.mot = static_cast<std::uint32_t>(valeur);
        }
        // No key exists for this word, so it is set here and never saved.
        m_Timings[i].dwLogIR = 0;
        for (std::size_t c = 0; c < 3; ++c)
        {
            int gain = 0;
            int offset = 0;
            if (fichier)
            {
                ini.Donne(&gain, CLES_GAINS[c], 0, gains.c_str(), fichier);
                ini.Donne(&offset, CLES_OFFSETS[c], 0, gains.c_str(), fichier);
            }
            m_Gains[i].*GAINS[c] = static_cast<std::uint32_t>(gain);
            // The stored offsets are read but every offset is forced.
            m_Gains[i].*OFFSETS[c] = OFFSET_FORCE;
        }
    }
}

// Writes the five configurations back under the keys Lecture_INI reads. The offsets are left out,
// since a stored value would be replaced by OFFSET_FORCE at the next load.
void CAcqMoyenneRGBPage::Sauvegarde_INI() const
{
    if (m_FichierIni.empty())
        return;
    const char* fichier = m_FichierIni.c_str();
    CIni ini;
    for (std::size_t i = 0; i < m_Timings.size(); ++i)
    {
        const int n = Configurations()[i].section;
        const std::string timings = Section("SCAN_TIMINGSCCD_%d_0", n);
        const std::string gains = Section("SCAN_GAINSADC_%d_0", n);
        for (const SCleTiming& cle : CLES_TIMINGS)
            ini.Affecte(static_cast<int>(m_Timings[i].*cle.mot), cle.cle, timings.c_str(), fichier);
        for (std::size_t c = 0; c < 3; ++c)
            ini.Affecte(static_cast<int>(m_Gains[i].*GAINS[c]), CLES_GAINS[c], gains.c_str(), fichier);
    }
}

// The argument gives the direction: true brings the controls into the members, false in
// MontreControles does the reverse. Without a callback both do nothing and the members stay as
// they are.
void CAcqMoyenneRGBPage::PrendControles()
{
    if (m_Echange)
        m_Echange(true);
}

void CAcqMoyenneRGBPage::MontreControles()
{
    if (m_Echange)
        m_Echange(false);
}

void CAcqMoyenneRGBPage::OnInitDialog(int largeurDessin, int hauteurDessin)
{
    DimensionneBandes(largeurDessin, hauteurDessin);
    MontreControles();
}

// Shares the drawing's height between three strips: 300 rows give 100 each. The minimum of 1 keeps
// a bitmap valid when the drawing is tiny or has no size yet.
void CAcqMoyenneRGBPage::DimensionneBandes(int largeurDessin, int hauteurDessin)
{
    for (auto& bande : m_Bandes)
        bande = std::make_unique<CDib>(std::max(largeurDessin, 1), std::max(hauteurDessin / 3, 1), 24);
    DessineBandes();
}

// The arrays are reloaded from the settings file, so changes made there meanwhile show up. Edits
// made on the page survive because OnKillActive saved them.
bool CAcqMoyenneRGBPage::OnSetActive()
{
    Lecture_INI();
    MontreControles();
    return true;
}

bool CAcqMoyenneRGBPage::OnKillActive()
{
    OnSave();
    return true;
}

// The timer stops first, so that no tick talks to the scanner while the page is going away.
void CAcqMoyenneRGBPage::OnDestroy()
{
    if (m_Minuterie)
        m_Minuterie(false);
    OnSave();
}

// The timer must stop before the message appears; otherwise further ticks could repeat the failing
// command and pile up messages. The operator has to start the measure again.
void CAcqMoyenneRGBPage::Arrete(const char* message, unsigned icone)
{
    if (m_Minuterie)
        m_Minuterie(false);
    platform::message_box(message, "", MB_OK | icone);
}

// Puts the scanner in the mode of the current configuration. The second command is sent only if
// the first passed, and a null scanner is reported like a failed transfer.
bool CAcqMoyenneRGBPage::InitModeSimu()
{
    const SConfiguration& c = Configurations()[std::size_t(m_Configuration)];
    if (!m_pScanner || !m_pScanner->ACEX_Control_EcritureReg(1, 0))
    {
        Arrete("Erreur USB/SCSI sur ACEX_Control_EcritureReg()", MB_ICONERROR);
        return false;
    }
    if (!m_pScanner->GEN_Control_InitModeSimu(c.codeResolution, c.second))
    {
        Arrete("Erreur USB/SCSI sur GEN_Control_InitModeSimu()", MB_ICONERROR);
        return false;
    }
    return true;
}

void CAcqMoyenneRGBPage::OnStart()
{
    if (InitModeSimu() && m_Minuterie)
        m_Minuterie(true);
}

void CAcqMoyenneRGBPage::OnStop()
{
    if (m_Minuterie)
        m_Minuterie(false);
}

// Clears the curves and brings the three write positions back to column 0. The averages keep their
// last values until the next tick.
void CAcqMoyenneRGBPage::OnClear()
{
    for (auto& historique : m_Historiques)
        historique.fill(0);
    m_Positions.fill(0);
}

void CAcqMoyenneRGBPage::OnSave()
{
    PrendControles();
    Sauvegarde_INI();
}

// An index outside the table is ignored. Otherwise the save comes before the index changes,
// because the controls still show the old configuration: going from 0 to 3, the edits are stored
// in entry 0 and then entry 3 is shown. The new index stays even if the scanner refuses the mode.
void CAcqMoyenneRGBPage::OnConfiguration(int index)
{
    if (index < 0 || index >= static_cast<int>(Configurations().size()))
        return;
    OnSave();
    m_Configuration = index;
    MontreControles();
    InitModeSimu();
}

void CAcqMoyenneRGBPage::OnTimer(std::uintptr_t id)
{
    if (id != ID_TIMER)
        return;
    // The sums go to a local array first, so a failed read leaves the averages and curves as they
    // were.
    std::array<std::uint32_t, 3> sommes{};
    for (std::uint8_t c = 0; c < 3; ++c)
        if (!m_pScanner || !m_pScanner->ACEX_Status_LectureReg(static_cast<std::uint8_t>(10 + c), &sommes[c]))
        {
            Arrete("Erreur USB/SCSI pendant la commande ACEX_Status_LectureReg()", 0);
            return;
        }
    // Taking the controls at each tick sends an edited value to the scanner without the operator
    // confirming it.
    PrendControles();
    // The scanner cannot be null from here on: the reading loop has already returned in that case.
    if (!m_pScanner->CCD_Control_TimingRegs(Timings()))
    {
        Arrete("Impossible d'écrire les valeurs de timings CCD", MB_ICONERROR);
        return;
    }
    if (!m_pScanner->ADC_Control_Gains(0, &Gains()))
    {
        Arrete("Impossible de lire les valeurs de gain ADC", MB_ICONERROR);
        return;
    }
    // The pixel count depends on the timings just sent and on the binning, so it is worked out
    // again at each tick. It divides the sum: 1,200,000 over 4000 pixels shows 300.
    const int pixels = m_pScanner->GEN_Donne_NbPixelsParLigne(
        Timings(), Configurations()[std::size_t(m_Configuration)].binning);
    for (std::size_t c = 0; c < 3; ++c)
    {
        // A line without pixels shows 0 and an empty strip.
        m_Moyennes[c] = pixels > 0 ? sommes[c] / static_cast<std::uint32_t>(pixels) : 0;
        AjouteHistorique(c, sommes[c], pixels);
    }
    DessineBandes();
    MontreControles();
}

// Turns a line's sum into a bar height, full height standing for a mean of 1024. With 4000 pixels
// and a strip of 100 rows, a sum of 2,048,000 is a mean of 512 and gives 50. A mean of 1024 would
// give 100 and is held to 99. The product is computed in double because it could overflow 32 bits.
void CAcqMoyenneRGBPage::AjouteHistorique(std::size_t couleur, std::uint32_t somme, int pixels)
{
    const CDib* bande = m_Bandes[couleur].get();
    const int hauteur = bande ? static_cast<int>(bande->Height()) : 0;
    const std::size_t largeur = bande ? static_cast<std::size_t>(bande->Width()) : 0;
    int valeur = 0;
    if (pixels > 0 && hauteur > 0)
    {
        const double s = static_cast<double>(hauteur) / (static_cast<double>(pixels) * 1024.0);
        valeur = static_cast<int>(std::min(static_cast<double>(somme) * s, static_cast<double>(hauteur - 1)));
    }
    std::size_t& position = m_Positions[couleur];
    m_Historiques[couleur][position] = valeur;
    // Back to column 0 past the strip's width, and never past the history.
    ++position;
    if (position > largeur || position >= TAILLE_HISTORIQUE)
        position = 0;
}

// Redraws the strips whole from the histories, since the positions wrap and old bars must be
// wiped. A value of 50 lights rows 0 to 49 of its column, and 0 leaves it black. A strip not yet
// created is skipped.
void CAcqMoyenneRGBPage::DessineBandes()
{
    for (std::size_t c = 0; c < 3; ++c)
    {
        CDib* bande = m_Bandes[c].get();
        if (!bande)
            continue;
        bande->Fill24Bits(0);
        const int largeur = std::min(static_cast<int>(bande->Width()), static_cast<int>(TAILLE_HISTORIQUE));
        for (int x = 0; x < largeur; ++x)
            for (int y = 0; y < m_Historiques[c][std::size_t(x)]; ++y)
                bande->PixelPtr(x, y)[OCTET_COULEUR[c]] = 255;
    }
}
