// The slide autofocus: a sweep of the focus motor over a short image of the slide, the sharpness of
// each line against the focus encoder position interpolated for it, and the focus moved to the best.
#include "carriers/PasseVue.h"

#include <platform/clock.h>
#include <platform/paths.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "carriers/ServicesPasseVue.h"
#include "image/DescripteurImage.h"
#include "link/Attente.h"
#include "link/TextesGS.h"
#include "runtime/Tracer.h"

namespace
{

constexpr const char* ORIGINE = "ScanDiapo";
constexpr std::uint8_t CONSIGNE_AUTOFOCUS = 200;
constexpr std::uint32_t NB_LIGNES_AUTOFOCUS = 1200;
// Distances between two encoder samples, counted in 4-byte units: 2048 is 8192 bytes of image data
// in RGB and 1024 is 4096 bytes in IR. The same value is sent with the start of the sweep and used
// to place the samples on lines, so the two uses must agree.
constexpr int ESPACEMENT_RGB = 2048;
constexpr int ESPACEMENT_IR = 1024;
// Bytes at the end of the sweep's data that are not image lines: they are read with the rest, then
// left out of the line count.
constexpr std::uint32_t TAILLE_FIN_AUTOFOCUS = 131072;
constexpr std::uint32_t TAILLE_LECTURE_MAX = 1048576;
constexpr std::uint32_t NB_ECHANTILLONS_MAX = 2048;
constexpr std::uint64_t DELAI_AUTOFOCUS_MS = 20000;
// Lines left out at each end of the image. The infrared calculation uses it as it stands; the RGB
// one starts from it and may replace it.
constexpr int MARGE = 5;
constexpr int LIGNE_PARTIE = 141;
constexpr std::uint8_t CANAL_RGB = 0;
constexpr std::uint8_t CANAL_IR = 1;
constexpr int MASQUE_HAUTE_RESOLUTION = 1;

// The line kept between the first maximum below line 141 and the first from 141 on, among the lines
// debut to fin - 1; the first part wins only when clearly sharper. None when no line is left.
std::optional<int> ChoixLigne(const std::vector<int>& courbe, int debut, int fin)
{
    // Each part keeps its own best line, and the strict comparison keeps the first of equal
    // maxima.
    std::optional<int> y1;
    std::optional<int> y2;
    for (int j = std::max(debut, 0); j < fin; ++j)
    {
        std::optional<int>& y = j < LIGNE_PARTIE ? y1 : y2;
        if (!y || courbe[static_cast<std::size_t>(j)] > courbe[static_cast<std::size_t>(*y)])
            y = j;
    }
    // With lines in one part only there is nothing to compare, so that part's line is taken; with
    // none in either, the result is empty.
    if (!y1 || !y2)
        return y1 ? y1 : y2;
    const int m1 = courbe[static_cast<std::size_t>(*y1)];
    const int m2 = courbe[static_cast<std::size_t>(*y2)];
    // The first part must beat the second by more than a tenth, in integer arithmetic: for m2 =
    // 200 the limit is 220, so m1 = 220 still gives the second part and 221 gives the first.
    if (m1 > m2 * 110 / 100)
    {
        TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__,
                   "On utilise la partie [0..140[ pour calculer la position autofocus (%d > %d)", m1, m2);
        return y1;
    }
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__,
               "On utilise la partie [140..fin] pour calculer la position autofocus (%d < %d)", m1, m2);
    return y2;
}

// Closes the file when its Fichier goes out of scope. unique_ptr does not call its deleter on a
// null pointer, so a file that failed to open never reaches fclose.
struct FermeFichier
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using Fichier = std::unique_ptr<std::FILE, FermeFichier>;

// Opens a debug text file for writing, replacing the content of an earlier run. The result is null
// when the file cannot be opened, so callers test it before use.
Fichier Ouvre(const std::string& dossier, const char* nom)
{
    return Fichier(std::fopen(platform::join_path(dossier, nom).c_str(), "w"));
}

} // namespace

std::vector<float> CPasseVueDiapo::PositionsCodeurLignes(const std::uint32_t* echantillons,
                                                         int nbEchantillons, int octetsParLigne, int lignes,
                                                         int espacement, std::vector<bool>* atteintes)
{
    std::vector<float> positions(static_cast<std::size_t>(lignes), 0.0f);
    if (atteintes)
        atteintes->assign(static_cast<std::size_t>(lignes), false);
    const auto pas = static_cast<std::int64_t>(4) * espacement;
    for (int i = 0; i + 1 < nbEchantillons; ++i)
    {
        // Both ends are held to the last line, so a pair of samples lying wholly past the image
        // gives b == e and is skipped below.
        const auto b = static_cast<int>(std::min<std::int64_t>(i * pas / octetsParLigne, lignes - 1));
        const auto e = static_cast<int>(std::min<std::int64_t>((i + 1) * pas / octetsParLigne, lignes - 1));
        // Two samples on one line leave nothing to interpolate, and the division by e - b further
        // down would be by zero.
        if (b == e)
            continue;
        const auto s0 = static_cast<float>(echantillons[i]);
        auto t = static_cast<float>(echantillons[i + 1]);
        // A smaller second sample is read as one turn forward, so the sweep has to run towards
        // increasing positions and make less than a turn between samples. With 250 positions,
        // samples 240 and 8 three lines apart are interpolated from 240 to 258 and give 240, 246,
        // 2 and 8.
        if (echantillons[i + 1] < echantillons[i])
            t += static_cast<float>(NB_POSITIONS_CODEUR); // the encoder wrapped past 249
        // The end line is included, then written again as the start of the next pair that spans
        // lines, with the position of the same sample. That way the last pair's end line is filled
        // too.
        for (int j = b; j <= e; ++j)
        {
            float valeur = s0 + (t - s0) * static_cast<float>(j - b) / static_cast<float>(e - b);
            if (valeur > static_cast<float>(NB_POSITIONS_CODEUR))
                valeur -= static_cast<float>(NB_POSITIONS_CODEUR);
            positions[static_cast<std::size_t>(j)] = valeur;
            if (atteintes)
                (*atteintes)[static_cast<std::size_t>(j)] = true;
        }
    }
    return positions;
}

void CPasseVueDiapo::ErreurImageAutofocus()
{
    // No command failed, so nothing is pending yet: without an error of its own the prescan would be
    // refused in silence and asked for again.
    if (IServicesPasseVue* commandes = Commandes(); commandes && commandes->GetGS_Error() == 0)
        commandes->SetGS_Error(GS_ERROR_SW_IMAGE_DATA_PROCESS_FAILURE, GS_ACTION_NONE);
}

// An empty result means that no debug file is to be written; the callers test just that.
std::string CPasseVueDiapo::DossierDebugAutofocus() const
{
    if (!m_pServices || !m_pServices->EstModeDebug(MODE_DEBUG_AUTOFOCUS))
        return {};
    return m_pServices->Donne_DossierDebug();
}

// Sharpness as the sum of level changes between neighbouring pixels, over the three components
// packed in a word: 10 bits from bit 22, 10 bits from bit 12 and 12 bits from bit 0. A line of one
// pixel gives 0.
int CPasseVueDiapo::ContrasteLigne(const std::uint32_t* ligne, int largeur)
{
    int somme = 0;
    for (int x = 1; x < largeur; ++x)
        for (int decalage : {22, 12, 0})
        {
            const std::uint32_t masque = decalage == 0 ? 0xFFF : 0x3FF;
            const auto a = static_cast<int>((ligne[x - 1] >> decalage) & masque);
            const auto b = static_cast<int>((ligne[x] >> decalage) & masque);
            // The difference loses its two low bits before its sign, so small steps are not
            // counted alike: a rise of 3 gives 0 and a fall of 3 gives 1. The 12-bit component
            // keeps its wider range and can weigh up to about four times as much as either of the
            // others.
            somme += std::abs((b - a) >> 2);
        }
    return somme;
}

// The other sharpness measure: how many times the summed level of the three components changes
// direction along the line, whatever the size of the change. Levels 5, 9, 9, 4, 6 from the second
// pixel on give 2, one at the fall to 4 and one at the rise to 6.
int CPasseVueDiapo::InversionsLigne(const std::uint32_t* ligne, int largeur)
{
    int inversions = 0;
    // Starting from level 0 and rising, the first pixel examined cannot count as an inversion,
    // since no level is below 0.
    int precedent = 0;
    bool montant = true;
    for (int x = 1; x < largeur; ++x)
    {
        const std::uint32_t p = ligne[x];
        const auto niveau =
            static_cast<int>(((p >> 22) >> 2) + (((p >> 12) & 0x3FF) >> 2) + ((p & 0xFFF) >> 2));
        // Equal levels are neither a rise nor a fall, so a flat stretch keeps the current
        // direction.
        if (montant ? niveau < precedent : niveau > precedent)
        {
            ++inversions;
            montant = !montant;
        }
        precedent = niveau;
    }
    return inversions;
}

// Returns the encoder position of the sharpest line, or -1 when no line can be chosen. Sharpness
// is measured per line, reduced by its local floor, then searched by ChoixLigne. It also updates
// the line and sharpness members, which the infrared calculation leaves alone.
int CPasseVueDiapo::CalculeAutofocusRGB(const std::uint32_t* echantillons, int nbEchantillons,
                                        const std::uint32_t* pixels, int largeur, int lignes, int espacement)
{
    if (largeur <= 0 || lignes <= 0)
        return -1;
    // A line at encoder position 0 is a line like any other (the sweep from 220 passes it): only
    // lines that no pair of samples reaches are left out.
    std::vector<bool> atteintes;
    const std::vector<float> positions =
        PositionsCodeurLignes(echantillons, nbEchantillons, 4 * largeur, lignes, espacement, &atteintes);
    std::vector<int> courbe(static_cast<std::size_t>(lignes), 0);
    for (int j = 1; j < lignes; ++j)
    {
        const std::uint32_t* ligne = pixels + static_cast<std::size_t>(j) * largeur;
        // m_MesureNettete picks the measure: 0 for the contrast sum, anything else for the
        // inversion count. Their scales differ, so values from one cannot be compared with values
        // from the other.
        courbe[static_cast<std::size_t>(j)] =
            m_MesureNettete == 0 ? ContrasteLigne(ligne, largeur) : InversionsLigne(ligne, largeur);
    }
    int marge = MARGE;
    for (int j = 1; j < lignes; ++j)
        if (!atteintes[static_cast<std::size_t>(j)])
            marge = j + 1;
    std::vector<int> base = courbe;
    // Going upwards, each pass reads a next line not yet changed in that pass, so the minimum
    // spreads by one line per pass: after nine, base[j] is the lowest of lines j to j + 9. Going
    // downwards, a single pass would carry a minimum through all the lines before it.
    for (int passe = 0; passe < 9; ++passe)
        for (int j = 1; j + 1 < lignes; ++j)
            base[static_cast<std::size_t>(j)] =
                std::min(base[static_cast<std::size_t>(j)], base[static_cast<std::size_t>(j) + 1]);
    const std::vector<int> brute = courbe;
    // What is left is the height of a line above the lowest of itself and the nine lines after it:
    // 50 with a floor of 20 gives 30. A long even stretch drops to about 0, so a peak wins over a
    // high plateau. The result is never negative.
    for (int j = 0; j < lignes; ++j)
        courbe[static_cast<std::size_t>(j)] -= base[static_cast<std::size_t>(j)];

    const std::optional<int> ligne = ChoixLigne(courbe, marge, lignes - marge);
    if (!ligne)
        return -1;
    // When a position was asked for, the line of an earlier calculation is kept and the sharpness
    // below is read on it, not on this sweep's best line. The position returned is still that of
    // the best line.
    if (!m_bPositionDemandee)
        m_LigneAutofocus = *ligne;
    // A line kept from a longer image has no sharpness in this one.
    m_NetteteAutofocus = m_LigneAutofocus >= 0 && m_LigneAutofocus < lignes
                             ? courbe[static_cast<std::size_t>(m_LigneAutofocus)]
                             : 0;

    // test-af-rgb.txt decides whether any of these files is written; the others are tested one by
    // one. yD receives the sharpness before the floor is removed and yI the floor itself, each as
    // a single row of values.
    if (const std::string dossier = DossierDebugAutofocus(); !dossier.empty())
        if (Fichier rgb = Ouvre(dossier, "test-af-rgb.txt"))
        {
            Fichier x = Ouvre(dossier, "test-af-x.txt");
            Fichier y = Ouvre(dossier, "test-af-y.txt");
            Fichier yD = Ouvre(dossier, "test-af-yD.txt");
            Fichier yI = Ouvre(dossier, "test-af-yI.txt");
            for (int j = 0; j < lignes; ++j)
            {
                const auto k = static_cast<std::size_t>(j);
                std::fprintf(rgb.get(), "%.4f\t%d\n", static_cast<double>(positions[k]), courbe[k]);
                if (x)
                    std::fprintf(x.get(), "%.4f\n", static_cast<double>(positions[k]));
                if (y)
                    std::fprintf(y.get(), "%d\n", courbe[k]);
                if (yD)
                    std::fprintf(yD.get(), "%d ", brute[k]);
                if (yI)
                    std::fprintf(yI.get(), "%d ", base[k]);
            }
            for (std::FILE* f : {yD.get(), yI.get()})
                if (f)
                    std::fputc('\n', f);
        }
    const float position = positions[static_cast<std::size_t>(*ligne)];
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__,
               "Calcul autofocus : maxVal = %d - maxValY = %d - top codeur = %.2f\n",
               courbe[static_cast<std::size_t>(*ligne)], *ligne, static_cast<double>(position));
    // The fraction is dropped: 123.87 gives position 123.
    return static_cast<int>(position);
}

// Infrared counterpart, on one byte per pixel: the sharpness is the plain sum of differences
// between neighbours, with no floor removed. Unreached lines keep a sharpness of 0 instead of
// widening the margin. An image of 10 lines or fewer has nothing between its margins and gives -1.
int CPasseVueDiapo::CalculeAutofocusIR(const std::uint32_t* echantillons, int nbEchantillons,
                                       const std::uint8_t* pixels, int octetsParLigne, int lignes,
                                       int espacement)
{
    if (octetsParLigne <= 0 || lignes <= 0)
        return -1;
    // A line at encoder position 0 is a line like any other (the sweep from 220 passes it): only
    // lines that no pair of samples reaches are left out.
    std::vector<bool> atteintes;
    const std::vector<float> positions =
        PositionsCodeurLignes(echantillons, nbEchantillons, octetsParLigne, lignes, espacement, &atteintes);
    std::vector<int> courbe(static_cast<std::size_t>(lignes), 0);
    for (int j = MARGE; j < lignes - MARGE; ++j)
    {
        if (!atteintes[static_cast<std::size_t>(j)])
            continue;
        const std::uint8_t* ligne = pixels + static_cast<std::size_t>(j) * octetsParLigne;
        int somme = 0;
        for (int x = 1; x < octetsParLigne; ++x)
            somme += std::abs(ligne[x] - ligne[x - 1]);
        courbe[static_cast<std::size_t>(j)] = somme;
    }
    const std::optional<int> ligne = ChoixLigne(courbe, MARGE, lignes - MARGE);
    if (!ligne)
        return -1;
    if (const std::string dossier = DossierDebugAutofocus(); !dossier.empty())
        if (Fichier ir = Ouvre(dossier, "test-af-ir.txt"))
            for (int j = 0; j < lignes; ++j)
                std::fprintf(ir.get(), "%.4f\t%d\n",
                             static_cast<double>(positions[static_cast<std::size_t>(j)]),
                             courbe[static_cast<std::size_t>(j)]);
    const float position = positions[static_cast<std::size_t>(*ligne)];
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__,
               "Calcul autofocus : maxVal = %d - maxValY = %d - top codeur = %.2f\n",
               courbe[static_cast<std::size_t>(*ligne)], *ligne, static_cast<double>(position));
    return static_cast<int>(position);
}

// Sets up the light path, timings and gains, runs the sweep, then reads the encoder samples and
// the raw image, trailer included. The outputs are complete only when it returns true. The lambda
// echec just traces, so the timeout and the empty image, which come from no failed command, set an
// error themselves.
bool CPasseVueDiapo::AcquisitionAutofocus(std::vector<std::uint32_t>& echantillons,
                                          std::vector<std::uint8_t>& image, int& largeur, int& espacement)
{
    IServicesPasseVue* commandes = Commandes();
    CTracer* tracer = GetTracer();
    auto echec = [&](const char* texte)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "%s", texte);
        return false;
    };
    if (!commandes)
        return echec("Autofocus : no scanner");
    const bool infrarouge = m_bAutofocusIR != 0;

    if (!commandes->SRAM_Control_Ecriture_LutLogBaseInverse())
        return echec("SRAM_Control_Ecriture_LutLogBaseInverse() failed");
    if (!commandes->CTL_LampeVoltageMedia(false))
        return echec("CTL_LampeVoltageMedia() failed");
    if (!commandes->CTL_PositionFiltreMedia(false, true))
        return echec("CTL_PositionFiltreMedia(false) failed");

    // The middle third of the calibrated line.
    TimingsCCD timings = commandes->Donne_TimingsCalibres(MASQUE_HAUTE_RESOLUTION, 0);
    const GainsADC gains = commandes->Donne_GainsCalibres(MASQUE_HAUTE_RESOLUTION, 0);
    // A third is taken off each side: bounds of 100 and 3100 become 1100 and 2100. The subtraction
    // is unsigned, so dwHBlankF must not be below dwHBlankD.
    const std::uint32_t tiers = (timings.dwHBlankF - timings.dwHBlankD) / 3;
    timings.dwHBlankD += tiers;
    timings.dwHBlankF -= tiers;
    if (!commandes->CCD_Control_TimingRegs(timings))
        return echec("CCD_Control_TimingRegs(false) failed");
    if (!commandes->ADC_Control_Gains(0, &gains))
        return echec("ADC_Control_Gains(false) failed");
    // The width comes from the narrowed timings, the same ones just sent to the CCD; with the full
    // line's width, every line boundary in the data would be misplaced.
    largeur = commandes->GEN_Donne_NbPixelsParLigne(timings, MASQUE_HAUTE_RESOLUTION);

    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__,
               "************************** AUTOFOCUS [%s] ***************************",
               infrarouge ? "IR" : "RGB");
    if (!commandes->GEN_Control_LBA(CANAL_RGB, 0))
        return echec("GEN_Control_LBA(RGB, 0) failed");
    if (!commandes->GEN_Control_LBA(CANAL_IR, 0))
        return echec("GEN_Control_LBA(IR, 0) failed");
    if (!commandes->DIA_Control_ConsigneAutofocus(CONSIGNE_AUTOFOCUS))
        return echec("DIA_Control_ConsigneAutofocus() failed");
    AttenteMs(5);

    espacement = infrarouge ? ESPACEMENT_IR : ESPACEMENT_RGB;
    const std::uint32_t parametres[4] = {infrarouge ? 1u : 0u, 1u, NB_LIGNES_AUTOFOCUS,
                                         static_cast<std::uint32_t>(espacement)};
    if (!commandes->DIA_Control_DebutAutofocus(parametres))
        return echec("DIA_Control_DebutAutofocus() failed");

    const std::uint64_t echeance = GetTickCount64() + DELAI_AUTOFOCUS_MS;
    // The state is read before the deadline is checked, so a sweep that finishes during the last
    // wait is still accepted. The 20 s limit runs from the start of the sweep.
    for (;;)
    {
        std::uint32_t etat = 0;
        if (!commandes->DIA_Status_Autofocus(&etat))
            return echec("DIA_Status_Autofocus() failed");
        if (etat == 0)
            break;
        if (GetTickCount64() >= echeance)
        {
            commandes->SetGS_Error(GS_ERREUR_TIMEOUT_DIAPO, GS_ACTION_RETIRER_PASSE_VUE);
            return echec("Autofocus : timeout");
        }
        AttenteMs(200);
    }

    std::uint32_t taille = 0;
    std::uint32_t nbEchantillons = 0;
    if (!commandes->DIA_Status_TailleAutofocus(&taille))
        return echec("DIA_Status_TailleAutofocus() failed");
    if (!commandes->DIA_Status_NbLignesAutofocus(&nbEchantillons))
        return echec("DIA_Status_NbLignesAutofocus() failed");
    // The count comes from the device, so it is limited before it sizes the buffer and the read.
    // Image lines past the last sample read are then unreached for the calculations.
    if (nbEchantillons > NB_ECHANTILLONS_MAX)
    {
        TraceWarning(tracer, ORIGINE, __FILE__, __LINE__,
                     "Autofocus : %u valeurs, seules les %u premières sont lues", nbEchantillons,
                     NB_ECHANTILLONS_MAX);
        nbEchantillons = NB_ECHANTILLONS_MAX;
    }
    echantillons.assign(nbEchantillons, 0);
    if (!commandes->DIA_Status_ValeursAutofocus(nbEchantillons, echantillons.data(), NB_ECHANTILLONS_MAX))
        return echec("DIA_Status_LectureInfosAutofocus() failed");
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "Nombre de valeurs récupérées : %d",
               static_cast<int>(nbEchantillons));

    // A size that cannot hold one line besides the trailer is no image.
    const std::uint32_t octetsParLigne =
        static_cast<std::uint32_t>(std::max(largeur, 0)) * (infrarouge ? 1u : 4u);
    // This test also protects Autofocus(), which subtracts the trailer from the size and divides
    // by the line length: past this point there is at least one line and the divisor is not zero.
    // With 1000 RGB pixels per line, the smallest size accepted is 131072 + 4000 = 135072.
    if (octetsParLigne == 0 || taille < TAILLE_FIN_AUTOFOCUS + octetsParLigne)
    {
        ErreurImageAutofocus();
        return echec("Autofocus : image vide");
    }
    image.assign(taille, 0);
    // Reads in blocks of at most 1 MiB, the last one taking what remains: 2500000 bytes are read
    // as 1048576, 1048576 and 402848.
    for (std::uint32_t lu = 0; lu < taille;)
    {
        const std::uint32_t longueur = std::min(taille - lu, TAILLE_LECTURE_MAX);
        const bool ok = infrarouge ? commandes->GEN_IR_Status_LectureDataScan(image.data() + lu, longueur, 0)
                                   : commandes->GEN_Status_LectureDataScan(image.data() + lu, longueur, 0);
        if (!ok)
            return echec("GEN_Status_LectureDataScan() failed");
        lu += longueur;
    }
    return true;
}

// Runs one whole autofocus: acquisition, search for the sharpest line's encoder position, then the
// move of the focus. A failure in the first two steps returns before the move and leaves the
// stored positions unchanged.
bool CPasseVueDiapo::Autofocus()
{
    std::vector<std::uint32_t> echantillons;
    std::vector<std::uint8_t> image;
    int largeur = 0;
    int espacement = 0;
    if (!AcquisitionAutofocus(echantillons, image, largeur, espacement))
        return false;
    const bool infrarouge = m_bAutofocusIR != 0;
    const int octetsParLigne = largeur * (infrarouge ? 1 : 4);
    // The trailer is taken off and an incomplete last line is dropped by the division: 4931072
    // bytes at 4000 per line give 1200 lines.
    const int lignes =
        static_cast<int>((image.size() - TAILLE_FIN_AUTOFOCUS) / static_cast<std::size_t>(octetsParLigne));
    const int nbEchantillons = static_cast<int>(echantillons.size());
    int position = -1;
    if (infrarouge)
        position = CalculeAutofocusIR(echantillons.data(), nbEchantillons, image.data(), octetsParLigne,
                                      lignes, espacement);
    else
    {
        // The image is read into bytes: the packed words are copied out rather than aliased.
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(lignes) *
                                          static_cast<std::size_t>(largeur));
        std::memcpy(pixels.data(), image.data(), pixels.size() * sizeof(std::uint32_t));
        if (const std::string dossier = DossierDebugAutofocus(); !dossier.empty())
        {
            SDescripteurImage descripteur;
            descripteur.nLargeur = largeur;
            descripteur.dwHauteur = lignes;
            descripteur.dwTaille = static_cast<std::uint32_t>(pixels.size() * sizeof(std::uint32_t));
            descripteur.pPixels = pixels.data();
            EcritDibDepuisImage(descripteur, platform::join_path(dossier, "test-af-rgb.bmp"), true);
        }
        position = CalculeAutofocusRGB(echantillons.data(), nbEchantillons, pixels.data(), largeur, lignes,
                                       espacement);
    }
    // Position 0 is valid; only a negative value means that no line could be chosen.
    if (position < 0)
    {
        ErreurImageAutofocus();
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "Autofocus : image trop courte");
        return false;
    }
    m_PositionAutofocusMesuree = position;
    // The measured position is stored in every case, but a requested one stays the position in
    // use, and the focus is moved to that one.
    if (!m_bPositionDemandee)
        m_PositionAutofocusUtilisee = m_PositionAutofocusMesuree;
    PositionneAutofocus(m_PositionAutofocusUtilisee, true);
    // The infrared choice holds for one successful autofocus; after a failure it is still set for
    // the next attempt.
    m_bAutofocusIR = 0;
    return true;
}
