/*
 * Runs a PRNU measurement on the scanner, averages the returned words column by column and shows
 * the result as three colour profiles with their statistics. OnAcquisition fills m_Brut through
 * Acquiert, then OnGraphiques passes it to Profils, Statistiques and Trace; OnCharger fills the
 * same buffer from a text file and joins the path there. Profils must run before the other two,
 * which use its profiles and extremes. Settings travel between the controls, the members and one
 * INI section for each resolution, and PrendControles has to precede work that depends on what the
 * operator typed.
 */
#include "pages/PrnuRGBPage.h"

#include "pages/MotPixel.h"

#include "graph/GraphModel.h"
#include "rasterlib/Dib.h"
#include "scanner/ScannerTq4400.h"
#include "toolbase/Ini.h"

#include "platform/clock.h"
#include "platform/message_box.h"
#include "toolbase/FonctionsChaines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

namespace
{

// Ties an INI key to one setting. Exactly one of the two member pointers is set, and the INI loops
// test timing to choose between m_Timings and m_Gains.
struct SCle
{
    const char* cle;
    std::uint32_t TimingsCCD::*timing;
    std::uint32_t GainsADC::*gain;
};
// These names are the stored format: after renaming one, an existing file yields the default 0 for
// that setting. The order is free, since values are found by key.
constexpr std::array<SCle, 15> CLES = {{{"LEND", &TimingsCCD::dwLenD, nullptr},
                                        {"LENF", &TimingsCCD::dwLenF, nullptr},
                                        {"HBLANKD", &TimingsCCD::dwHBlankD, nullptr},
                                        {"HBLANKF", &TimingsCCD::dwHBlankF, nullptr},
                                        {"LOGR", &TimingsCCD::dwLogR, nullptr},
                                        {"LOGG", &TimingsCCD::dwLogG, nullptr},
                                        {"LOGB", &TimingsCCD::dwLogB, nullptr},
                                        {"TGD", &TimingsCCD::dwTgD, nullptr},
                                        {"TGF", &TimingsCCD::dwTgF, nullptr},
                                        {"GAINR", nullptr, &GainsADC::dwGainR},
                                        {"GAING", nullptr, &GainsADC::dwGainG},
                                        {"GAINB", nullptr, &GainsADC::dwGainB},
                                        {"OFFSETR", nullptr, &GainsADC::dwOffsetR},
                                        {"OFFSETG", nullptr, &GainsADC::dwOffsetG},
                                        {"OFFSETB", nullptr, &GainsADC::dwOffsetB}}};
constexpr const char* ECHEC_FICHIER = "Impossible de créer le fichier";
// A COLORREF holds red in its low byte, so 0x0000FF is red and 0xFF0000 is blue. The order matches
// NOMS and the channel index of m_Profils.
constexpr std::array<COLORREF, 3> COULEURS = {0x0000FF, 0x00FF00, 0xFF0000};
constexpr std::array<const char*, 3> NOMS = {"ROUGE", "VERT", "BLEU"};

// Resolution 2 is kept under "PRNU2", so the resolutions do not overwrite one another's settings.
std::string Section(int resolution)
{
    return "PRNU" + std::to_string(resolution);
}

} // namespace

// Pairs a control id with the setting it edits and its label. As in CLES, one pointer of the two
// is null. The ids are not consecutive, so they cannot be derived from the row index.
const std::array<CPrnuRGBPage::SEdit, 15>& CPrnuRGBPage::Edits()
{
    static const std::array<SEdit, 15> edits = {{{1072, &TimingsCCD::dwLenD, nullptr, "LenD"},
                                                 {1073, &TimingsCCD::dwLenF, nullptr, "LenF"},
                                                 {1074, &TimingsCCD::dwHBlankD, nullptr, "HBlankD"},
                                                 {1075, &TimingsCCD::dwHBlankF, nullptr, "HBlankF"},
                                                 {1081, &TimingsCCD::dwLogR, nullptr, "LogR"},
                                                 {1082, &TimingsCCD::dwLogG, nullptr, "LogG"},
                                                 {1083, &TimingsCCD::dwLogB, nullptr, "LogB"},
                                                 {1084, &TimingsCCD::dwTgD, nullptr, "Tg1D"},
                                                 {1097, &TimingsCCD::dwTgF, nullptr, "Tg1F"},
                                                 {1085, nullptr, &GainsADC::dwGainR, "Gain R"},
                                                 {1086, nullptr, &GainsADC::dwGainG, "Gain G"},
                                                 {1087, nullptr, &GainsADC::dwGainB, "Gain B"},
                                                 {1088, nullptr, &GainsADC::dwOffsetR, "Offset R"},
                                                 {1098, nullptr, &GainsADC::dwOffsetG, "Offset G"},
                                                 {1099, nullptr, &GainsADC::dwOffsetB, "Offset B"}}};
    return edits;
}

CPrnuRGBPage::CPrnuRGBPage(CScannerTq4400* scanner, std::string fichierIni, std::string dossierDonnees)
    : m_pScanner(scanner), m_FichierIni(std::move(fichierIni)), m_Dossier(std::move(dossierDonnees))
{
}

// Converts a logarithmic code to a linear level, where 0 gives 1023 and higher codes give darker
// levels. Code 400 stands for a density of 0.997, so 1023 / 9.93 is cut to 102; code 1023 stands
// for 2.55 and gives 2.
int CPrnuRGBPage::VersLineaire(int q)
{
    return static_cast<int>(1023.0 / std::pow(10.0, q * 255.0 / 102300.0));
}

// Inverse of VersLineaire, with zero handled apart because it would divide by zero. Both
// directions truncate, so a round trip can lose a step: 400 becomes 102, and 102 comes back as
// 401.
int CPrnuRGBPage::VersLog(int q)
{
    return q == 0 ? 0 : static_cast<int>(std::log10(1023.0 / q) * 102300.0 / 255.0);
}

void CPrnuRGBPage::Lecture_INI()
{
    // Without an INI file the members keep their present values.
    if (m_FichierIni.empty())
        return;
    const std::string section = Section(m_Resolution);
    const char* fichier = m_FichierIni.c_str();
    CIni ini;
    const auto lit = [&](std::uint32_t& membre, const char* cle, int defaut)
    {
        // CIni works on a signed int while the settings are unsigned, hence the intermediate
        // variable and the cast.
        int valeur = defaut;
        ini.Donne(&valeur, cle, defaut, section.c_str(), fichier);
        membre = static_cast<std::uint32_t>(valeur);
    };
    // The conditional yields a reference to the chosen member, which lit then fills in place.
    for (const SCle& cle : CLES)
        lit(cle.timing ? m_Timings.*cle.timing : m_Gains.*cle.gain, cle.cle, 0);
    lit(m_Periode, "PERIOD", 1000);
    lit(m_PixelsIgnores, "IGNORE_PIXELS", 0);
    lit(m_TailleBloc, "TAILLE_BLOC", 0);
    lit(m_NbBlocs, "NB_BLOCS", 0);
    lit(m_TailleLigne, "TAILLE_LIGNE", 0);
}

void CPrnuRGBPage::Sauvegarde_INI() const
{
    if (m_FichierIni.empty())
        return;
    const std::string section = Section(m_Resolution);
    const char* fichier = m_FichierIni.c_str();
    CIni ini;
    const auto ecrit = [&](std::uint32_t valeur, const char* cle)
    { ini.Affecte(static_cast<int>(valeur), cle, section.c_str(), fichier); };
    for (const SCle& cle : CLES)
        ecrit(cle.timing ? m_Timings.*cle.timing : m_Gains.*cle.gain, cle.cle);
    ecrit(m_Periode, "PERIOD");
    ecrit(m_PixelsIgnores, "IGNORE_PIXELS");
    ecrit(m_TailleBloc, "TAILLE_BLOC");
    ecrit(m_NbBlocs, "NB_BLOCS");
    ecrit(m_TailleLigne, "TAILLE_LIGNE");
}

// Recomputes the line length from the timings and the colour mask when a scanner is there. Without
// one, the value from the INI file or from a loaded measurement stands.
std::uint32_t CPrnuRGBPage::CalculeTailleLigne(int masque)
{
    if (m_pScanner)
        m_TailleLigne = static_cast<std::uint32_t>(m_pScanner->GEN_Donne_NbPixelsParLigne(m_Timings, masque));
    return m_TailleLigne;
}

// Brings the controls into the members and refreshes the line length that depends on them. False
// means the exchange refused the input, and callers that depend on the values stop there. Without
// a callback the members count as accepted.
bool CPrnuRGBPage::PrendControles()
{
    if (m_Echange && !m_Echange(true))
        return false;
    CalculeTailleLigne(Donne_Masque());
    return true;
}

void CPrnuRGBPage::MontreControles()
{
    CalculeTailleLigne(1);
    if (m_Echange)
        m_Echange(false);
}

bool CPrnuRGBPage::EstActif(int id) const
{
    switch (id)
    {
    case IDC_ECRIRE_SRAM:
        return m_EcrireActif;
    case IDC_GRAPHIQUES:
        return m_GraphiquesActif;
    case IDC_SAUVER:
        return m_SauverActif;
    // Controls that the page does not manage stay enabled.
    default:
        return true;
    }
}

void CPrnuRGBPage::OnInitDialog()
{
    Lecture_INI();
    // There is no measurement yet: an acquisition or a loaded file enables graphs and saving, and
    // a completed graph enables the write button.
    m_EcrireActif = m_GraphiquesActif = m_SauverActif = false;
    if (m_pGraphe)
    {
        m_pGraphe->SetAxisFormat("X-Axis", "", 4, 0, FALSE);
        m_pGraphe->SetAxisFormat("Y-Axis", "", 4, 1, FALSE);
    }
    MontreControles();
}

bool CPrnuRGBPage::OnSetActive()
{
    Lecture_INI();
    MontreControles();
    return true;
}

bool CPrnuRGBPage::OnKillActive()
{
    // Refused input returns false and leaves the INI file untouched.
    if (!PrendControles())
        return false;
    Sauvegarde_INI();
    return true;
}

void CPrnuRGBPage::OnDestroy()
{
    // The result is ignored because closing cannot be refused; what the members hold is saved.
    PrendControles();
    Sauvegarde_INI();
}

void CPrnuRGBPage::OnResolution(int index)
{
    // The controls already show the new resolution: the values go to the previous one's section.
    const int precedente = m_Resolution;
    PrendControles();
    m_Resolution = precedente;
    Sauvegarde_INI();
    // Clamping keeps the section name within PRNU0 to PRNU3, even for an index of -1 from an empty
    // selection.
    m_Resolution = std::clamp(index, 0, 3);
    Lecture_INI();
    MontreControles();
}

void CPrnuRGBPage::Echec(const char* message) const
{
    platform::message_box(message, "", MB_OK);
}

void CPrnuRGBPage::OnAcquisition()
{
    if (!PrendControles())
        return;
    if (!Acquiert())
        return;
    // The old profiles no longer belong to the new data, and OnGraphiques may still refuse to
    // compute others.
    for (auto& profil : m_Profils)
        profil.clear();
    m_GraphiquesActif = m_SauverActif = true;
    OnGraphiques();
}

// Sends the settings, starts the measurement, waits for its end and reads the words into m_Brut.
// The settings go before the start command so that the measurement runs with them. The first
// failure shows its message and ends the sequence; m_Brut is not touched until the wait has
// succeeded.
bool CPrnuRGBPage::Acquiert()
{
    if (!m_pScanner)
    {
        Echec("Impossible d'affecter les timings CCD");
        return false;
    }
    if (!m_Log && !m_pScanner->SRAM_Control_Ecriture_LutLin(4, 0))
    {
        Echec("Impossible d'ecrire la lut Log dans la SRAM");
        return false;
    }
    if (!m_pScanner->CCD_Control_TimingRegs(m_Timings))
    {
        Echec("Impossible d'affecter les timings CCD");
        return false;
    }
    if (!m_pScanner->ADC_Control_Gains(0, &m_Gains))
    {
        Echec("Impossible d'affecter les gains de l'AD");
        return false;
    }
    const std::array<std::uint32_t, 5> parametres = {0, static_cast<std::uint32_t>(Donne_Masque()), m_NbBlocs,
                                                     m_TailleBloc, m_Periode};
    if (!m_pScanner->PRNU_Control_Debut(parametres.data()))
    {
        Echec("Lancement du calcul PRNU impossible");
        return false;
    }
    // Polls until the scanner reports that it is idle. The counter adds up the pauses alone, so
    // the time spent in the status calls comes on top of the limit.
    for (int attente = 0;;)
    {
        std::uint32_t enCours = 0;
        if (!m_pScanner->PRNU_Status_EnCours(&enCours))
        {
            Echec("Erreur USB/SCSI lors de l'attente du PRNU");
            return false;
        }
        if (!enCours)
            break;
        Sleep(PAUSE_MS);
        attente += PAUSE_MS;
        if (attente > ATTENTE_MAX_MS)
        {
            Echec("Timeout pendant l'attente des données PRNU");
            return false;
        }
    }
    const std::uint32_t longueur = m_NbBlocs * m_TailleBloc;
    // The length is in bytes and a pixel word takes four, so 4 blocks of 4096 bytes make 4096
    // words. The read is rounded down to whole words to match the buffer.
    m_Brut.assign(longueur / 4, 0);
    if (m_Brut.empty() || !m_pScanner->GEN_Status_LectureDataScan(m_Brut.data(), longueur / 4 * 4, 0))
    {
        Echec("Impossible de récupérer le PRNU");
        return false;
    }
    return true;
}

// Computes and draws from the words already in m_Brut, so it can run again after a change of
// settings without a new acquisition.
bool CPrnuRGBPage::OnGraphiques()
{
    if (!PrendControles())
        return false;
    const char* echec = m_Log ? "Le calcul du PRNU Log a échoué" : "Le calcul du PRNU Lin a échoué";
    // Pixels to ignore beyond the data are refused: nothing is read past the buffer.
    const std::size_t mots = m_Brut.size();
    // The order of the tests matters: a zero line length must not reach the division, and the
    // ignored count must be below the word count before the unsigned subtraction.
    if (m_TailleLigne == 0 || m_PixelsIgnores >= mots || (mots - m_PixelsIgnores) / m_TailleLigne == 0)
    {
        Echec(echec);
        return false;
    }
    // Only complete lines count. With 10000 words, 16 ignored and 2500 to a line, 9984 / 2500
    // gives 3 lines and the last 2484 words are left out.
    const auto nbLignes = static_cast<std::uint32_t>((mots - m_PixelsIgnores) / m_TailleLigne);
    if (!Profils(nbLignes))
        return false;
    Statistiques(nbLignes);
    Trace();
    m_EcrireActif = true;
    return true;
}

// Averages each column over the lines, one channel at a time. Logarithmic codes are averaged as
// light levels and converted back: codes 0 and 400 become 1023 and 102, their mean is 562, and the
// result is 104 where a plain mean of the codes would be 200.
bool CPrnuRGBPage::Profils(std::uint32_t nbLignes)
{
    const std::uint32_t* donnees = m_Brut.data() + m_PixelsIgnores;
    // The table spares a power computation for each pixel; codes are limited to 1023 below to stay
    // inside it.
    std::array<int, 1024> lineaire{};
    for (int q = 0; q < 1024; ++q)
        lineaire[std::size_t(q)] = VersLineaire(q);
    std::vector<std::uint32_t> paquets(m_TailleLigne);
    for (auto& profil : m_Profils)
        profil.assign(m_TailleLigne, 0);
    for (std::uint32_t i = 0; i < m_TailleLigne; ++i)
    {
        // Sums are 64 bits wide so that a large number of lines cannot overflow them.
        std::array<std::uint64_t, 3> sommes{};
        for (std::uint32_t n = 0; n < nbLignes; ++n)
        {
            const SMotPixel p = SMotPixel::Decompose(donnees[std::size_t(n) * m_TailleLigne + i]);
            for (int c = 0; c < 3; ++c)
                sommes[std::size_t(c)] +=
                    m_Log ? std::uint64_t(lineaire[std::min<std::uint32_t>(p.Champ(c), 1023)]) : p.Champ(c);
        }
        SMotPixel valeur;
        for (int c = 0; c < 3; ++c)
        {
            const auto v = static_cast<std::uint32_t>(sommes[std::size_t(c)] / nbLignes);
            const auto profil = static_cast<std::uint16_t>(m_Log ? VersLog(static_cast<int>(v)) : v);
            m_Profils[std::size_t(c)][i] = profil;
            (c == 0 ? valeur.rouge : c == 1 ? valeur.vert : valeur.bleu) = profil;
        }
        paquets[i] = valeur.Mot();
    }
    EcritProfils(paquets);
    for (std::size_t c = 0; c < 3; ++c)
    {
        // The profiles cannot be empty here, as OnGraphiques has refused a zero line length, so
        // both iterators may be dereferenced.
        const auto [min, max] = std::minmax_element(m_Profils[c].begin(), m_Profils[c].end());
        m_MinProfil[c] = std::min<std::uint16_t>(*min, 1023);
        m_MaxProfil[c] = *max;
    }
    return true;
}

// Writes one row per column, with its index and the red, green and blue means, when the option
// callback exists and agrees. The name carries the mode and the line length, as in
// PRNU_Lin_2500.txt, so a new run of the same kind replaces the file.
void CPrnuRGBPage::EcritProfils(const std::vector<std::uint32_t>& paquets) const
{
    const std::uint32_t option = m_Log ? OPTION_LOG : OPTION_LIN;
    if (!m_Options || !m_Options(option))
        return;
    const std::string nom =
        FormateTexte(m_Log ? "PRNU_Log_%d.txt" : "PRNU_Lin_%d.txt", static_cast<int>(m_TailleLigne));
    std::ofstream fichier(m_Dossier + "/" + nom);
    for (std::size_t i = 0; i < paquets.size() && fichier; ++i)
    {
        const SMotPixel p = SMotPixel::Decompose(paquets[i]);
        fichier << FormateTexte(" %4d %8d %8d %8d\n", static_cast<int>(i), p.rouge, p.vert, p.bleu);
    }
}

// Works on the raw words of the complete lines, whereas the first figures of each text come from
// the column profiles. It also writes the words as an image, one pixel per word.
bool CPrnuRGBPage::Statistiques(std::uint32_t nbLignes)
{
    const std::uint32_t* donnees = m_Brut.data() + m_PixelsIgnores;
    const std::size_t total = std::size_t(nbLignes) * m_TailleLigne;
    std::array<std::uint32_t, 3> min{1024, 1024, 1024};
    std::array<std::uint32_t, 3> max{};
    std::array<double, 3> moyenne{};
    for (std::size_t k = 0; k < total; ++k)
    {
        const SMotPixel p = SMotPixel::Decompose(donnees[k]);
        for (std::size_t c = 0; c < 3; ++c)
        {
            min[c] = std::min(min[c], p.Champ(int(c)));
            max[c] = std::max(max[c], p.Champ(int(c)));
            moyenne[c] += p.Champ(int(c));
        }
    }
    std::array<double, 3> ecart{};
    for (std::size_t c = 0; c < 3; ++c)
        moyenne[c] /= double(total);
    // A second pass is needed because the deviations are taken from a mean known only after the
    // first.
    for (std::size_t k = 0; k < total; ++k)
    {
        const SMotPixel p = SMotPixel::Decompose(donnees[k]);
        for (std::size_t c = 0; c < 3; ++c)
        {
            const double d = double(p.Champ(int(c))) - double(static_cast<int>(moyenne[c]));
            ecart[c] += d * d;
        }
    }
    CDib bruit(static_cast<int>(m_TailleLigne), static_cast<int>(nbLignes), 24);
    for (std::uint32_t n = 0; n < nbLignes; ++n)
    {
        // The row address is asked of CDib for each line, so this loop need not know the row
        // padding.
        unsigned char* ligne = bruit.PixelPtrTopLeft(0, static_cast<int>(n));
        for (std::uint32_t i = 0; i < m_TailleLigne; ++i)
        {
            const SMotPixel p = SMotPixel::Decompose(donnees[std::size_t(n) * m_TailleLigne + i]);
            // A 24-bit DIB stores blue, green, red. The cast keeps the low eight bits, so a level
            // of 300 is written as 44.
            ligne[3 * i] = static_cast<unsigned char>(p.bleu);
            ligne[3 * i + 1] = static_cast<unsigned char>(p.vert);
            ligne[3 * i + 2] = static_cast<unsigned char>(p.rouge);
        }
    }
    bruit.WriteBMP((m_Dossier + "/Bruit.bmp").c_str());

    m_Entete = m_Log ? "min  Max  M-m" : "min  Max  M/m log  Tous  Min Max Moy Et";
    for (std::size_t c = 0; c < 3; ++c)
    {
        const int pmin = m_MinProfil[c];
        const int pmax = m_MaxProfil[c];
        const double rapport = double(pmax) / double(pmin);
        // Logarithmic profiles are compared by difference, linear ones by ratio: 200 and 250 give
        // 1.25, with a logarithm shown as 0.10. The figures must keep the column order of
        // m_Entete.
        m_Stats[c] = m_Log ? FormateTexte("%4d %4d %4d", pmin, pmax, pmax - pmin)
                           : FormateTexte("%4d %4d %2.2f %2.2f      %4d %4d %4d %2.2f", pmin, pmax, rapport,
                                          std::log10(rapport), int(min[c]), int(max[c]),
                                          static_cast<int>(moyenne[c]), std::sqrt(ecart[c] / double(total)));
    }
    return true;
}

void CPrnuRGBPage::Trace()
{
    if (!m_pGraphe)
        return;
    GraphModel& g = *m_pGraphe;
    // Going down from the last curve keeps the remaining indexes valid while curves are removed.
    for (int courbe = g.GetMaxCurves() - 1; courbe >= 0; --courbe)
        g.RemoveCurve(courbe, FALSE);
    g.SetGraphMode(g.GetGraphMode() & ~1, FALSE);
    g.SetRange(0, m_TailleLigne, 0, 1023, FALSE);
    std::array<int, 3> courbes{};
    for (std::size_t c = 0; c < 3; ++c)
        courbes[c] = g.AddCurve(COULEURS[c], NOMS[c], FALSE, FALSE, FALSE);
    // A negative index means the curve was not created, and no point may be added to it.
    if (std::any_of(courbes.begin(), courbes.end(), [](int c) { return c < 0; }))
        return;
    for (std::uint32_t i = 0; i < m_TailleLigne; ++i)
        for (std::size_t c = 0; c < 3; ++c)
            g.AddPoint(courbes[c], i, m_Profils[c][i], FALSE, -1);
    // The points went in without drawing: the plot and its rulers are drawn once, whole.
    g.Refresh(-1);
}

// Saves the settings and the raw words, ignored pixels included, in the form OnCharger reads back:
// one header line, then one line of red, green and blue per word.
bool CPrnuRGBPage::OnSauver(const std::string& chemin)
{
    std::ofstream fichier(chemin, std::ios::trunc);
    if (!fichier)
    {
        Echec(ECHEC_FICHIER);
        return false;
    }
    fichier << FormateTexte("%d\t%d\t%d\t%d\n", int(m_NbBlocs), int(m_TailleBloc), int(m_PixelsIgnores),
                            int(m_TailleLigne));
    for (const std::uint32_t mot : m_Brut)
    {
        const SMotPixel p = SMotPixel::Decompose(mot);
        fichier << FormateTexte("%d\t%d\t%d\n", int(p.rouge), int(p.vert), int(p.bleu));
    }
    // Flushing forces buffered text out, so a full disk is noticed before success is returned.
    if (!fichier.flush())
    {
        Echec(ECHEC_FICHIER);
        return false;
    }
    return true;
}

// Parses the file into local variables and changes the members only after the checks pass. The
// loaded words then follow the same path as an acquisition.
bool CPrnuRGBPage::OnCharger(const std::string& chemin)
{
    std::ifstream fichier(chemin);
    // Signed 64-bit fields let the range check catch negative or too large numbers before they are
    // narrowed to 32 bits.
    std::array<long long, 4> entete{};
    std::string premiere;
    if (!fichier || !std::getline(fichier, premiere) ||
        !(std::istringstream(premiere) >> entete[0] >> entete[1] >> entete[2] >> entete[3]))
    {
        Echec(ECHEC_FICHIER);
        return false;
    }
    std::vector<std::uint32_t> mots;
    for (long long r = 0, v = 0, b = 0; fichier >> r >> v >> b;)
        mots.push_back(SMotPixel{std::uint32_t(r), std::uint32_t(v), std::uint32_t(b)}.Mot());
    // A file holding fewer words than its header promises is refused, the data in place kept.
    const bool entier =
        std::all_of(entete.begin(), entete.end(),
                    [](long long n) { return n >= 0 && n <= std::numeric_limits<std::int32_t>::max(); });
    // The product is formed in 64 bits because two accepted values can exceed 32. A header of 2
    // blocks of 8192 bytes promises 4096 words: a file with 4000 is refused.
    const std::uint64_t attendus = entier ? std::uint64_t(entete[0]) * std::uint64_t(entete[1]) / 4 : 0;
    if (!entier || mots.size() < attendus)
    {
        Echec(ECHEC_FICHIER);
        return false;
    }
    // Words beyond the promised count are dropped.
    mots.resize(attendus);
    m_NbBlocs = std::uint32_t(entete[0]);
    m_TailleBloc = std::uint32_t(entete[1]);
    m_PixelsIgnores = std::uint32_t(entete[2]);
    m_TailleLigne = std::uint32_t(entete[3]);
    m_Brut = std::move(mots);
    // The controls must show the loaded values first, because OnGraphiques begins by reading the
    // controls back and would otherwise restore the old settings.
    MontreControles();
    m_GraphiquesActif = m_SauverActif = true;
    return OnGraphiques();
}
