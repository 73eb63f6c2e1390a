/*
 * Averages the colour patches of a test film in raw prescan and scan buffers, then turns the
 * averages of repeated acquisitions into statistics and a target file. LitParametres sets the
 * frames and the geometry; GardePrescanBrut copies the raw prescan, MesurePrescan places the
 * patches on it and measures them, and MesureScanBrut reuses those rectangles, turned and scaled,
 * on the scan. The results gather in m_Mesures until EcritCible reduces them to m_Moyennes and
 * writes them out. Pictures and dumps are side products whose failures are logged without stopping
 * the measure.
 */
#include "sensito/LinearitySaturationMeasure.h"

#include "acquisition/ImIO.h"
#include "algframe/ALGImage.h"
#include "rasterlib/Dib.h"
#include "runtime/Tracer.h"
#include "shell/DiagnosticInterface.h"
#include "toolbase/IniLecture.h"

#include "platform/paths.h"
#include "platform/profile.h"
#include "toolbase/FonctionsChaines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{

constexpr int QUALITE_JPEG = 95;
// Lies above 65535, the highest average a 16-bit plane can give, so the first value examined
// replaces it as minimum.
constexpr double MINIMUM_DEPART = 131072.0;
// In patch index order. LitParametres and EcritCible both build their key names from it, which
// lets a written target be read back.
constexpr const char* PATCHS_CLES[] = {"RED", "GREEN", "BLUE", "GREY"};
// Frame colours of the patches drawn on the pictures (blue, green, red bytes): cyan, magenta,
// yellow and blue.
constexpr std::uint8_t COULEURS_PATCHS[4][3] = {{255, 255, 0}, {255, 0, 255}, {0, 255, 255}, {255, 0, 0}};
constexpr std::uint8_t COULEUR_CROIX[3] = {255, 0, 0};

int LitEntier(CIniLecture& ini, const char* cle, int defaut)
{
    int valeur = defaut;
    ini.Donne(&valeur, cle, defaut);
    return valeur;
}

// A rectangle of size centred on a point.
CRect RectCentre(CPoint point, CSize taille)
{
    // Halves are whole numbers: size 15 around x = 100 runs from 93 to 108, the right edge being
    // outside the rectangle.
    const int gauche = point.x - taille.cx / 2;
    const int haut = point.y - taille.cy / 2;
    return {gauche, haut, gauche + taille.cx, haut + taille.cy};
}

// The part of a rectangle inside a width x height picture, empty when none.
CRect DansImage(CRect rect, int largeur, int hauteur)
{
    // The edges are put in order first, since a rectangle with swapped edges would count as empty
    // in the intersection.
    rect.NormalizeRect();
    CRect image(0, 0, largeur, hauteur);
    CRect commun;
    commun.IntersectRect(rect, image);
    return commun;
}

// Points outside the picture are dropped here, so Cadre and Croix need no clipping of their own. A
// picture that isn't 24 bits per pixel stays unmarked.
void PointCouleur(CDib& image, int x, int y, const std::uint8_t couleur[3])
{
    if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height() || image.BitCount() != 24)
        return;
    std::uint8_t* pixel = image.PixelPtrTopLeft(x, y);
    std::memcpy(pixel, couleur, 3);
}

// Right and bottom edges lie outside the rectangle, hence the - 1 for the last column and row. An
// empty rectangle draws nothing.
void Cadre(CDib& image, const CRect& rect, const std::uint8_t couleur[3])
{
    for (int x = rect.left; x < rect.right; ++x)
    {
        PointCouleur(image, x, rect.top, couleur);
        PointCouleur(image, x, rect.bottom - 1, couleur);
    }
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        PointCouleur(image, rect.left, y, couleur);
        PointCouleur(image, rect.right - 1, y, couleur);
    }
}

// A dashed cross of half-size 10 at a point.
void Croix(CDib& image, CPoint centre)
{
    for (int d = -10; d <= 10; ++d)
        if ((d + 10) % 4 < 2)
        {
            PointCouleur(image, centre.x + d, centre.y, COULEUR_CROIX);
            PointCouleur(image, centre.x, centre.y + d, COULEUR_CROIX);
        }
}

} // namespace

// Any mode other than MODE_CONTROLE counts as quantification. The averages are allocated here, the
// much larger table of single measures only at the first Affecte_Mesure.
CLinearitySaturationMeasure::CLinearitySaturationMeasure(int mode)
    : m_nMode(mode == MODE_CONTROLE ? MODE_CONTROLE : MODE_QUANTIFICATION),
      m_Moyennes(static_cast<std::size_t>(2) * NB_VUES_MAX * NB_PATCHS * NB_CANAUX, 0.0)
{
    for (CRect& rect : m_RectsMire)
        rect = {60, 50, 110, 100};
    ConstruitRectangles();
}

// Replaces the settings with those of one section, a missing key taking the default given beside
// it. It reads both a constants file and a target written by EcritCible, so key names must stay
// the same on both sides.
void CLinearitySaturationMeasure::LitParametres(const std::string& fichier, const std::string& section)
{
    CIniLecture ini(fichier.c_str(), section.c_str());
    // The current twin set is the default, so a file without TWIN_SET doesn't erase the one
    // already given.
    std::string twinSet = m_strTwinSet;
    ini.Donne(twinSet, "TWIN_SET", m_strTwinSet.c_str());
    m_strTwinSet = twinSet;
    // The measures hold at most 50 acquisitions, and at least one is needed to average.
    m_nAcquisitions = std::clamp(LitEntier(ini, "MAX_ITERATION", 16), 1, NB_ACQUISITIONS_MAX);
    const int masque = LitEntier(ini, "FRAMES_TO_ANALYSE", 15);
    m_bCalibrationScan = LitEntier(ini, "FORCE_CALIBRATION_SCAN", 0) == 1;
    m_bCalibrationTest = LitEntier(ini, "FORCE_CALIBRATION_TEST", 1) == 1;
    m_bHauteResolution = LitEntier(ini, "RESOLUTION", 1) != 0;
    m_bAspk = LitEntier(ini, "ASPK", 1) != 0;
    m_MireOrigine = {LitEntier(ini, "MIRE_ORIGINE_X", 1), LitEntier(ini, "MIRE_ORIGINE_Y", 1)};
    m_MireEchelle = {LitEntier(ini, "MIRE_ECHELLE_X", 1), LitEntier(ini, "MIRE_ECHELLE_Y", 1)};
    m_OriginePrescan = {LitEntier(ini, "PRESCAN_ORIGINE_X", 1), LitEntier(ini, "PRESCAN_ORIGINE_Y", 1)};
    m_EchellePrescan = {LitEntier(ini, "PRESCAN_ECHELLE_X", 1), LitEntier(ini, "PRESCAN_ECHELLE_Y", 1)};
    m_TailleRecherche = {LitEntier(ini, "SEARCH_RECT_SIZE_X", 15), LitEntier(ini, "SEARCH_RECT_SIZE_Y", 15)};
    for (int p = 0; p < NB_PATCHS; ++p)
    {
        const std::string base = std::string("MIRE_") + PATCHS_CLES[p] + "_";
        m_RectsMire[static_cast<std::size_t>(p)] = {LitEntier(ini, (base + "LEFT_X").c_str(), 60),
                                                    LitEntier(ini, (base + "TOP_Y").c_str(), 50),
                                                    LitEntier(ini, (base + "RIGHT_X").c_str(), 110),
                                                    LitEntier(ini, (base + "BOTTOM_Y").c_str(), 100)};
    }
    m_nSauveScanRendu = LitEntier(ini, "SAUVE_SCAN_RENDU", 0);
    m_nSauveScanDensite = LitEntier(ini, "SAUVE_SCAN_DENSITE", 0);
    m_nSauvePrescanRendu = LitEntier(ini, "SAUVE_PRESCAN_RENDU", 0);
    m_nSauvePrescanDensite = LitEntier(ini, "SAUVE_PRESCAN_DENSITE", 0);
    // Frames live in 31 slots: higher bits (and the sign bit) name no frame.
    m_Vues.clear();
    // Bit k of the mask selects frame k: 15 selects frames 0 to 3, and 5 selects 0 and 2. A mask
    // of 0 or less leaves no frame to measure.
    for (int vue = 0; vue < NB_VUES_MAX; ++vue)
        if (masque > 0 && (static_cast<unsigned>(masque) >> vue) & 1u)
            m_Vues.push_back(vue);
    // The code, not the frame number, goes into the result keys, so frames measured together need
    // different codes or their keys collide.
    for (int vue = 0; vue < NB_VUES_MAX; ++vue)
        m_CodesVues[static_cast<std::size_t>(vue)] =
            LitEntier(ini, FormateTexte("CODE_VUE_%02d", vue).c_str(), 0);
    ConstruitRectangles();
}

// Replaces the prescan positions by those of the settings file and keeps the present ones for
// missing keys. Affecte_Reglages must have named that file, and a later LitParametres would
// overwrite the positions again.
void CLinearitySaturationMeasure::LitPositionsPrescan()
{
    CIniLecture ini(m_strFichierReglages.c_str(), m_strSection.c_str());
    m_OriginePrescan = {LitEntier(ini, "PRESCAN_ORIGINE_X", m_OriginePrescan.x),
                        LitEntier(ini, "PRESCAN_ORIGINE_Y", m_OriginePrescan.y)};
    m_EchellePrescan = {LitEntier(ini, "PRESCAN_ECHELLE_X", m_EchellePrescan.x),
                        LitEntier(ini, "PRESCAN_ECHELLE_Y", m_EchellePrescan.y)};
    ConstruitRectangles();
}

// The new position is written to the settings file at once, where the next LitPositionsPrescan
// finds it, and the search rectangle is rebuilt around it.
void CLinearitySaturationMeasure::Affecte_OriginePrescan(int x, int y)
{
    m_OriginePrescan = {x, y};
    platform::profile_write_keys(
        m_strFichierReglages, m_strSection,
        {{"PRESCAN_ORIGINE_X", std::to_string(x)}, {"PRESCAN_ORIGINE_Y", std::to_string(y)}});
    ConstruitRectangles();
}

void CLinearitySaturationMeasure::Affecte_EchellePrescan(int x, int y)
{
    m_EchellePrescan = {x, y};
    platform::profile_write_keys(
        m_strFichierReglages, m_strSection,
        {{"PRESCAN_ECHELLE_X", std::to_string(x)}, {"PRESCAN_ECHELLE_Y", std::to_string(y)}});
    ConstruitRectangles();
}

void CLinearitySaturationMeasure::Affecte_Reglages(const std::string& fichier, const std::string& section)
{
    m_strFichierReglages = fichier;
    m_strSection = section;
}

void CLinearitySaturationMeasure::Affecte_Dossiers(const std::string& resultats,
                                                   const std::string& dumpPrescan,
                                                   const std::string& dumpScan)
{
    m_strDossierResultats = resultats;
    m_strDossierDumpPrescan = dumpPrescan;
    m_strDossierDumpScan = dumpScan;
}

// Sends a line to the page if there is one, to the trace, and to the log file of the results
// folder. While no results folder is set, the file is left out.
void CLinearitySaturationMeasure::Log(int niveau, const std::string& texte)
{
    if (m_pInterface)
        m_pInterface->AddLogLineColour(niveau, 1, texte.c_str());
    TraceDebug(GetTracer(), "SCANBenchDiag", __FILE__, __LINE__, "[DIAG] %s", texte.c_str());
    if (m_strDossierResultats.empty())
        return;
    // Opened in append mode and closed for each line, so the file is up to date between calls and
    // earlier lines remain.
    std::ofstream log(platform::join_path(m_strDossierResultats, FICHIER_LOG), std::ios::app);
    log << texte << "\n";
}

// Translates a step number into a frame number; -1 marks a step outside the list.
int CLinearitySaturationMeasure::Donne_Etape(int i) const
{
    return i >= 0 && i < Donne_NbEtapes() ? m_Vues[static_cast<std::size_t>(i)] : -1;
}

int CLinearitySaturationMeasure::Donne_CodeVue(int vue) const
{
    return vue >= 0 && vue < NB_VUES_MAX ? m_CodesVues[static_cast<std::size_t>(vue)] : 0;
}

// FORCE_CALIBRATION_TEST asks for a calibration at the first acquisition only,
// FORCE_CALIBRATION_SCAN at each one.
bool CLinearitySaturationMeasure::DoitForcerCalibration(int n) const
{
    return (m_bCalibrationTest && n == 0) || m_bCalibrationScan;
}

// Decides whether acquisition n is saved: rule 1 keeps the first, 2 all of them, 3 the last, and
// another value none. With 16 acquisitions, rule 3 saves n = 15.
bool CLinearitySaturationMeasure::Sauve(int regle, int n, int acquisitions)
{
    switch (regle)
    {
    case 1:
        return n == 0;
    case 2:
        return true;
    case 3:
        return n == acquisitions - 1;
    default:
        return false;
    }
}

// These two differences are the divisors in RectPrescan.
bool CLinearitySaturationMeasure::EstMireValide() const
{
    return m_MireEchelle.x != m_MireOrigine.x && m_MireEchelle.y != m_MireOrigine.y;
}

void CLinearitySaturationMeasure::ConstruitRectangles()
{
    m_RectOrigine = RectCentre(m_OriginePrescan, m_TailleRecherche);
    m_RectEchelle = RectCentre(m_EchellePrescan, m_TailleRecherche);
}

// Places a patch on the prescan from two points known in both target and prescan coordinates. With
// target x going from 0 to 100 and prescan x from 100 to 300, the ratio is 2, and a patch from 60
// to 110 lands on 220 to 320. A bad patch index or target gives an empty rectangle.
CRect CLinearitySaturationMeasure::RectPrescan(int patch) const
{
    if (patch < 0 || patch >= NB_PATCHS || !EstMireValide())
        return {};
    const double rx = static_cast<double>(m_EchellePrescan.x - m_OriginePrescan.x) /
                      static_cast<double>(m_MireEchelle.x - m_MireOrigine.x);
    const double ry = static_cast<double>(m_EchellePrescan.y - m_OriginePrescan.y) /
                      static_cast<double>(m_MireEchelle.y - m_MireOrigine.y);
    const CRect& mire = m_RectsMire[static_cast<std::size_t>(patch)];
    const auto tronque = [](double valeur) { return static_cast<int>(std::trunc(valeur)); };
    CRect rect(m_OriginePrescan.x + tronque(mire.left * rx), m_OriginePrescan.y - tronque(mire.top * ry),
               m_OriginePrescan.x + tronque(mire.right * rx), m_OriginePrescan.y - tronque(mire.bottom * ry));
    // The vertical offset is subtracted, which can put top below bottom, so the edges are set in
    // order again.
    rect.NormalizeRect();
    return rect;
}

// Turns a prescan rectangle by a quarter and scales it by 8 / masque: prescan rows become scan
// columns, and prescan columns become rows counted from the bottom. With masque 4 and hauteur
// 1000, (left 10, top 20, right 30, bottom 40) becomes (40, 940, 80, 980).
CRect CLinearitySaturationMeasure::RectScan(const CRect& prescan, int masque, int hauteur)
{
    const int s = masque > 0 ? 8 / masque : 1;
    return {prescan.top * s, hauteur - prescan.right * s, prescan.bottom * s, hauteur - prescan.left * s};
}

// Position in the flat table, with the channel varying fastest and the acquisition kind slowest.
// Nothing is checked here: callers go through DansBornes first. Affecte_Mesure must size the table
// with the same factors.
std::size_t CLinearitySaturationMeasure::Index(int genre, int n, int vue, int patch, int canal) const
{
    return ((((static_cast<std::size_t>(genre) * NB_ACQUISITIONS_MAX + static_cast<std::size_t>(n)) *
                  NB_VUES_MAX +
              static_cast<std::size_t>(vue)) *
                 NB_PATCHS +
             static_cast<std::size_t>(patch)) *
                NB_CANAUX +
            static_cast<std::size_t>(canal));
}

namespace
{

// Shared range check for the tables of measures and averages. Index relies on it, because one
// index out of range could still land on a valid cell of another measure.
bool DansBornes(int genre, int n, int vue, int patch, int canal)
{
    return genre >= 0 && genre < 2 && n >= 0 && n < CLinearitySaturationMeasure::NB_ACQUISITIONS_MAX &&
           vue >= 0 && vue < CLinearitySaturationMeasure::NB_VUES_MAX && patch >= 0 &&
           patch < CLinearitySaturationMeasure::NB_PATCHS && canal >= 0 &&
           canal < CLinearitySaturationMeasure::NB_CANAUX;
}

} // namespace

// Returns 0.0 for an index out of range and for a measure never stored, so the caller can't tell
// these from a real zero.
double CLinearitySaturationMeasure::Donne_Mesure(int genre, int n, int vue, int patch, int canal) const
{
    return DansBornes(genre, n, vue, patch, canal) && !m_Mesures.empty()
               ? m_Mesures[Index(genre, n, vue, patch, canal)]
               : 0.0;
}

// The table is created full of zeros at the first valid store; indexes out of range are ignored.
void CLinearitySaturationMeasure::Affecte_Mesure(int genre, int n, int vue, int patch, int canal,
                                                 double valeur)
{
    if (!DansBornes(genre, n, vue, patch, canal))
        return;
    if (m_Mesures.empty())
        m_Mesures.assign(
            static_cast<std::size_t>(2) * NB_ACQUISITIONS_MAX * NB_VUES_MAX * NB_PATCHS * NB_CANAUX, 0.0);
    m_Mesures[Index(genre, n, vue, patch, canal)] = valeur;
}

double CLinearitySaturationMeasure::Donne_Moyenne(int genre, int vue, int patch, int canal) const
{
    // Averages have no acquisition index, so a valid 0 is passed in its place.
    if (!DansBornes(genre, 0, vue, patch, canal))
        return 0.0;
    // Must follow the same layout as the store in EcritCible. The values stay 0 until EcritCible
    // has run.
    return m_Moyennes[((static_cast<std::size_t>(genre) * NB_VUES_MAX + static_cast<std::size_t>(vue)) *
                           NB_PATCHS +
                       static_cast<std::size_t>(patch)) *
                          NB_CANAUX +
                      static_cast<std::size_t>(canal)];
}

// Averages the three channels of packed 32-bit pixels over the part of the rectangle inside the
// picture. The results are zeroed first, so a null buffer or a rectangle wholly outside returns
// false with zeros.
bool CLinearitySaturationMeasure::MoyennesPacked(const std::uint32_t* pixels, int largeur, int hauteur,
                                                 const CRect& rect, std::array<double, 3>& moyennes)
{
    moyennes = {};
    const CRect zone = DansImage(rect, largeur, hauteur);
    if (!pixels || zone.IsRectEmpty())
        return false;
    std::array<double, 3> sommes{};
    for (int y = zone.top; y < zone.bottom; ++y)
        for (int x = zone.left; x < zone.right; ++x)
        {
            const std::uint32_t mot = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(largeur) +
                                             static_cast<std::size_t>(x)];
            sommes[0] += mot >> 22;
            sommes[1] += (mot >> 12) & 0x3FF;
            sommes[2] += mot & 0xFFF;
        }
    // Converting the width before multiplying keeps the pixel count from overflowing an int.
    const double nombre = static_cast<double>(zone.Width()) * zone.Height();
    // The sums are scaled by 4 as well as divided: a mean of 512 in the top ten bits is returned
    // as 2048.
    for (std::size_t c = 0; c < 3; ++c)
        moyennes[c] = 4.0 * sommes[c] / nombre;
    return true;
}

// Same clipping and failure rules as MoyennesPacked, for one plane of 16-bit values and without
// any scaling.
bool CLinearitySaturationMeasure::MoyennePlan(const std::uint16_t* plan, int largeur, int hauteur,
                                              const CRect& rect, double& moyenne)
{
    moyenne = 0.0;
    const CRect zone = DansImage(rect, largeur, hauteur);
    if (!plan || zone.IsRectEmpty())
        return false;
    double somme = 0.0;
    for (int y = zone.top; y < zone.bottom; ++y)
        for (int x = zone.left; x < zone.right; ++x)
            somme += plan[static_cast<std::size_t>(y) * static_cast<std::size_t>(largeur) +
                          static_cast<std::size_t>(x)];
    moyenne = somme / (static_cast<double>(zone.Width()) * zone.Height());
    return true;
}

// Copies the raw prescan pixels of a frame, so the source image needn't outlive the call;
// MesurePrescan uses the copy and releases it.
void CLinearitySaturationMeasure::GardePrescanBrut(const ALGImage* image, int vue)
{
    if (vue < 0 || vue >= NB_VUES_MAX)
        return;
    SPrescanBrut& garde = m_PrescansBruts[static_cast<std::size_t>(vue)];
    // Emptied before the checks, so that a rejected image leaves an empty slot for MesurePrescan
    // to report and not the pixels of an earlier acquisition.
    garde = {};
    // A record that does not hold its packed pixels is not kept.
    if (!image || !image->pPixels || image->dwFormat != ALG_FORMAT_PACKED30 || image->nWidth == 0 ||
        image->nHeight == 0)
        return;
    const std::uint64_t taille = alg::requiredByteSize(*image);
    // The declared size is compared only when the image's flags say that it has one.
    if (taille == 0 || ((image->dwFlags & ALG_HAS_BYTE_SIZE) && image->nByteSize < taille))
        return;
    const auto* pixels = static_cast<const std::uint32_t*>(image->pPixels);
    garde.largeur = static_cast<int>(image->nWidth);
    garde.hauteur = static_cast<int>(image->nHeight);
    // taille counts bytes while the pixels are 32-bit words, hence the division by 4.
    garde.pixels.assign(pixels, pixels + taille / 4);
}

// Places the patches for a frame, measures them on the kept raw prescan and stores the averages as
// acquisition n. The rectangles stay in m_RectsVues for the scan of the same frame, so this must
// run before MesureScanBrut and MesureScan.
void CLinearitySaturationMeasure::MesurePrescan(CDib* image, int vue, int n)
{
    if (vue < 0 || vue >= NB_VUES_MAX)
        return;
    std::array<CRect, NB_PATCHS>& rects = m_RectsVues[static_cast<std::size_t>(vue)];
    for (int p = 0; p < NB_PATCHS; ++p)
        rects[static_cast<std::size_t>(p)] = RectPrescan(p);
    SPrescanBrut& brut = m_PrescansBruts[static_cast<std::size_t>(vue)];
    for (int p = 0; p < NB_PATCHS; ++p)
    {
        std::array<double, 3> moyennes{};
        // An empty copy is passed as null, which makes the call fail. The patch is then logged and
        // stored as 0 in its channels.
        if (!MoyennesPacked(brut.pixels.empty() ? nullptr : brut.pixels.data(), brut.largeur, brut.hauteur,
                            rects[static_cast<std::size_t>(p)], moyennes))
            Log(10, FormateTexte("Frame %d patch %c: no raw prescan pixel to measure", vue,
                                 LETTRES_PATCHS[static_cast<std::size_t>(p)]));
        for (int c = 0; c < NB_CANAUX; ++c)
            Affecte_Mesure(PRESCAN, n, vue, p, c, moyennes[static_cast<std::size_t>(c)]);
    }
    // Releases the pixels, so another call needs a new GardePrescanBrut first. Saving the picture
    // below works on image and doesn't need them.
    brut = {};
    if (image && DoitSauverPrescanRendu(n))
        DessineEtSauve(
            *image, rects, true,
            platform::join_path(m_strDossierResultats,
                                FormateTexte("%s Prescan Lin_%04d-%d .jpg", m_strSection.c_str(), vue, n)));
    // The folder and the file name are joined without a separator, so the folder must end with
    // one. The name has to match the dump on disk exactly, or RenommeDump finds nothing and
    // returns silently.
    if (image && DoitSauverPrescanDensite(n))
        RenommeDump(
            m_strDossierDumpPrescan +
                FormateTexte("DibPlanar16Prescan_%04d_%dx%d.raw", vue, image->Width(), image->Height()),
            platform::join_path(m_strDossierResultats,
                                FormateTexte("135-Scanner-Measure Prescan Log Planar16_%04d_%dx%d-%d.raw",
                                             vue, image->Width(), image->Height(), n)));
}

// Measures the patches of a frame on the raw planar scan. An image of another format, without
// pixels or with too small a declared size is treated as having no pixels: zeros are stored and
// the frame is flagged for MesureScan.
void CLinearitySaturationMeasure::MesureScanBrut(int masque, const ALGImage* image, int vue, int n)
{
    if (vue < 0 || vue >= NB_VUES_MAX)
        return;
    const bool valide =
        image && image->pPixels && image->dwFormat == ALG_FORMAT_PLANAR16 && image->nWidth > 0 &&
        image->nHeight > 0 &&
        !((image->dwFlags & ALG_HAS_BYTE_SIZE) && image->nByteSize < alg::requiredByteSize(*image));
    const int largeur = valide ? static_cast<int>(image->nWidth) : 0;
    const int hauteur = valide ? static_cast<int>(image->nHeight) : 0;
    // Number of values in one plane. The planes follow one another, so channel c starts c * plan
    // values into the buffer.
    const std::size_t plan = static_cast<std::size_t>(largeur) * static_cast<std::size_t>(hauteur);
    const auto* valeurs = valide ? static_cast<const std::uint16_t*>(image->pPixels) : nullptr;
    for (int p = 0; p < NB_PATCHS; ++p)
    {
        const CRect rect = RectScan(m_RectsVues[static_cast<std::size_t>(vue)][static_cast<std::size_t>(p)],
                                    masque, hauteur);
        for (int c = 0; c < NB_CANAUX; ++c)
        {
            double moyenne = 0.0;
            // The driver's worker hands the raw scan over: the page hears of it with the scan.
            if (!MoyennePlan(valeurs ? valeurs + static_cast<std::size_t>(c) * plan : nullptr, largeur,
                             hauteur, rect, moyenne))
                m_ScansVides[static_cast<std::size_t>(vue)] = true;
            Affecte_Mesure(SCAN, n, vue, p, c, moyenne);
        }
    }
}

// Reports what MesureScanBrut found for the frame, then saves the marked picture and the dump when
// the rules ask for it. It stores no measure itself.
void CLinearitySaturationMeasure::MesureScan(int masque, CDib* image, int vue, int n)
{
    if (vue < 0 || vue >= NB_VUES_MAX)
        return;
    if (m_ScansVides[static_cast<std::size_t>(vue)])
        Log(10, FormateTexte("Frame %d: no raw scan pixel to measure in a patch", vue));
    // Cleared before the test on image, so the flag never carries over to the next acquisition
    // even when no picture comes. One line is logged however many patches failed.
    m_ScansVides[static_cast<std::size_t>(vue)] = false;
    if (!image)
        return;
    std::array<CRect, NB_PATCHS> rects{};
    for (int p = 0; p < NB_PATCHS; ++p)
        rects[static_cast<std::size_t>(p)] = RectScan(
            m_RectsVues[static_cast<std::size_t>(vue)][static_cast<std::size_t>(p)], masque, image->Height());
    if (DoitSauverScanRendu(n))
        DessineEtSauve(
            *image, rects, false,
            platform::join_path(m_strDossierResultats,
                                FormateTexte("%s Scan Lin_%04d-%d .jpg", m_strSection.c_str(), vue, n)));
    // This name puts height before width, unlike that of the prescan dump. As there, the folder
    // needs its final separator.
    if (DoitSauverScanDensite(n))
        RenommeDump(
            m_strDossierDumpScan +
                FormateTexte("DibPlanar16_%04d_%dx%d.raw", vue, image->Height(), image->Width()),
            platform::join_path(m_strDossierResultats,
                                FormateTexte("%s Scan Log Planar16_%04d_%dx%d-%d.raw", m_strSection.c_str(),
                                             vue, image->Height(), image->Width(), n)));
}

// Marks copie and not the caller's picture, then writes it as JPEG. A failed write is logged and
// the run goes on.
void CLinearitySaturationMeasure::DessineEtSauve(CDib& image, const std::array<CRect, NB_PATCHS>& rects,
                                                 bool croix, const std::string& chemin)
{
    CDib copie(image);
    for (int p = 0; p < NB_PATCHS; ++p)
        Cadre(copie, rects[static_cast<std::size_t>(p)], COULEURS_PATCHS[p]);
    // The two reference points are in prescan coordinates, so the scan picture is drawn without
    // crosses.
    if (croix)
    {
        Croix(copie, m_OriginePrescan);
        Croix(copie, m_EchellePrescan);
    }
    if (!CImIO::SauveJpeg(chemin, &copie, QUALITE_JPEG, 2))
        Log(10, "Cannot write " + chemin);
}

// Moves a dump into the results folder under its final name. A dump that doesn't exist is passed
// over without a message, while a failed rename, such as one between two file systems, is logged
// and leaves the source in place.
void CLinearitySaturationMeasure::RenommeDump(const std::string& de, const std::string& vers)
{
    namespace fs = std::filesystem;
    std::error_code erreur;
    if (!fs::is_regular_file(de, erreur))
        return;
    // A kept dump is never replaced silently.
    if (fs::exists(vers, erreur))
    {
        Log(10, "Dump not kept: " + vers + " already exists");
        return;
    }
    fs::rename(de, vers, erreur);
    if (erreur)
        Log(10, "Dump not kept: " + erreur.message());
}

// Computes the mean, the extremes and the sample standard deviation in one pass from the sum and
// the sum of squares. For 2, 4 and 6 these are 12 and 56, so the deviation is sqrt((3 * 56 - 144)
// / (3 * 2)) = 2. An empty list gives a minimum of 131072 and a maximum of 0.
CLinearitySaturationMeasure::SStatistiques
CLinearitySaturationMeasure::Statistiques(const std::vector<double>& valeurs)
{
    SStatistiques resultat;
    resultat.minimum = MINIMUM_DEPART;
    resultat.maximum = 0.0;
    if (valeurs.empty())
        return resultat;
    double somme = 0.0;
    double carres = 0.0;
    for (double x : valeurs)
    {
        somme += x;
        carres += x * x;
        resultat.minimum = std::min(resultat.minimum, x);
        resultat.maximum = std::max(resultat.maximum, x);
    }
    const double n = static_cast<double>(valeurs.size());
    resultat.moyenne = somme / n;
    // A single value has no deviation, and n - 1 would divide by zero. The lower bound of 0
    // matters for nearly equal values, where rounding can make the difference slightly negative
    // and the root invalid.
    if (valeurs.size() > 1)
        resultat.ecartType = std::sqrt(std::max(0.0, (n * carres - somme * somme) / (n * (n - 1.0))));
    return resultat;
}

// Builds a key from the mode letter, the acquisition letter, the frame code, the patch letter, the
// channel letter and the suffix. A control run finds the reference averages through the same
// layout, so changing it makes existing target files unreadable. The indexes aren't checked.
std::string CLinearitySaturationMeasure::Cle(int genre, int code, int patch, int canal,
                                             const std::string& suffixe) const
{
    return FormateTexte("%c%c%1d%c%c", LETTRES_MODES[static_cast<std::size_t>(m_nMode)],
                        LETTRES_ACQUISITIONS[static_cast<std::size_t>(genre)], code,
                        LETTRES_PATCHS[static_cast<std::size_t>(patch)],
                        LETTRES_CANAUX[static_cast<std::size_t>(canal)]) +
           suffixe;
}

// Writes the settings in the form LitParametres reads, then the statistics and the single
// measures, and refreshes m_Moyennes on the way. The averages are refreshed even if the file can't
// be written, in which case false is returned.
bool CLinearitySaturationMeasure::EcritCible(const std::string& nom)
{
    const std::string chemin = platform::join_path(m_strDossierResultats, nom);
    platform::ProfilePairs general = {
        {"TWIN_SET", m_strTwinSet},
        {"MAX_ITERATION", std::to_string(m_nAcquisitions)},
        {"FORCE_CALIBRATION_SCAN", m_bCalibrationScan ? "1" : "0"},
        {"FORCE_CALIBRATION_TEST", m_bCalibrationTest ? "1" : "0"},
        {"RESOLUTION", m_bHauteResolution ? "1" : "0"},
        {"ASPK", m_bAspk ? "1" : "0"},
        {"MIRE_ORIGINE_X", std::to_string(m_MireOrigine.x)},
        {"MIRE_ORIGINE_Y", std::to_string(m_MireOrigine.y)},
        {"MIRE_ECHELLE_X", std::to_string(m_MireEchelle.x)},
        {"MIRE_ECHELLE_Y", std::to_string(m_MireEchelle.y)},
        {"PRESCAN_ORIGINE_X", std::to_string(m_OriginePrescan.x)},
        {"PRESCAN_ORIGINE_Y", std::to_string(m_OriginePrescan.y)},
        {"PRESCAN_ECHELLE_X", std::to_string(m_EchellePrescan.x)},
        {"PRESCAN_ECHELLE_Y", std::to_string(m_EchellePrescan.y)},
        {"SEARCH_RECT_SIZE_X", std::to_string(m_TailleRecherche.cx)},
        {"SEARCH_RECT_SIZE_Y", std::to_string(m_TailleRecherche.cy)},
    };
    for (int p = 0; p < NB_PATCHS; ++p)
    {
        const std::string base = std::string("MIRE_") + PATCHS_CLES[p] + "_";
        const CRect& rect = m_RectsMire[static_cast<std::size_t>(p)];
        general.emplace_back(base + "LEFT_X", std::to_string(rect.left));
        general.emplace_back(base + "TOP_Y", std::to_string(rect.top));
        general.emplace_back(base + "RIGHT_X", std::to_string(rect.right));
        general.emplace_back(base + "BOTTOM_Y", std::to_string(rect.bottom));
    }
    general.emplace_back("SAUVE_SCAN_RENDU", std::to_string(m_nSauveScanRendu));
    general.emplace_back("SAUVE_SCAN_DENSITE", std::to_string(m_nSauveScanDensite));
    general.emplace_back("SAUVE_PRESCAN_RENDU", std::to_string(m_nSauvePrescanRendu));
    general.emplace_back("SAUVE_PRESCAN_DENSITE", std::to_string(m_nSauvePrescanDensite));
    // Rebuilds the mask from the frame list, the reverse of LitParametres: frames 0 and 2 give 1 +
    // 4 = 5.
    unsigned masque = 0;
    for (int vue : m_Vues)
    {
        masque |= 1u << vue;
        general.emplace_back(FormateTexte("CODE_VUE_%02d", vue), std::to_string(Donne_CodeVue(vue)));
    }
    general.emplace_back("FRAMES_TO_ANALYSE", std::to_string(masque));

    platform::ProfilePairs resultats;
    platform::ProfilePairs acquisitions;
    for (int vue : m_Vues)
        for (int p = 0; p < NB_PATCHS; ++p)
            for (int c = 0; c < NB_CANAUX; ++c)
                for (int genre = PRESCAN; genre <= SCAN; ++genre)
                {
                    std::vector<double> valeurs;
                    // Takes m_nAcquisitions values whether or not they were measured; one never
                    // stored counts as 0.0 in the statistics.
                    for (int n = 0; n < m_nAcquisitions; ++n)
                        valeurs.push_back(Donne_Mesure(genre, n, vue, p, c));
                    const SStatistiques s = Statistiques(valeurs);
                    // Same layout as the read in Donne_Moyenne; the two formulas must change
                    // together.
                    m_Moyennes[((static_cast<std::size_t>(genre) * NB_VUES_MAX +
                                 static_cast<std::size_t>(vue)) *
                                    NB_PATCHS +
                                static_cast<std::size_t>(p)) *
                                   NB_CANAUX +
                               static_cast<std::size_t>(c)] = s.moyenne;
                    const int code = Donne_CodeVue(vue);
                    resultats.emplace_back(Cle(genre, code, p, c, "MOY"), FormateTexte("%f", s.moyenne));
                    resultats.emplace_back(Cle(genre, code, p, c, "MIN"), FormateTexte("%f", s.minimum));
                    resultats.emplace_back(Cle(genre, code, p, c, "MAX"), FormateTexte("%f", s.maximum));
                    resultats.emplace_back(Cle(genre, code, p, c, "ECT"), FormateTexte("%f", s.ecartType));
                    // The suffix is the acquisition number on three digits, such as 007, so these
                    // keys can't be confused with MOY, MIN, MAX or ECT.
                    for (int n = 0; n < m_nAcquisitions; ++n)
                        acquisitions.emplace_back(Cle(genre, code, p, c, FormateTexte("%03d", n)),
                                                  FormateTexte("%f", valeurs[static_cast<std::size_t>(n)]));
                }
    const char mode = LETTRES_MODES[static_cast<std::size_t>(m_nMode)];
    std::error_code erreur;
    // The three writes below add sections to one file, so an old file is removed first to leave no
    // outdated keys in it.
    std::filesystem::remove(chemin, erreur);
    // Writing stops at the first section that fails, so a false result can leave a partial file
    // behind.
    const bool ecrit =
        platform::profile_write_keys(chemin, "GENERAL", general) &&
        platform::profile_write_keys(chemin, FormateTexte("%c-RESULTS", mode), resultats) &&
        platform::profile_write_keys(chemin, FormateTexte("%c-ACQUISITIONS", mode), acquisitions);
    if (!ecrit)
        Log(10, "Cannot write " + chemin);
    return ecrit;
}
