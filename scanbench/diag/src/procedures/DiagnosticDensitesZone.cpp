/*
 * Measures mean densities in a film zone for two tests: one repeats the same cycle over a mask of
 * photos, the other sweeps a range of prescan compensations on one photo and keeps the best for
 * each colour. Raw catches on the worker thread store means in m_MoyennesZone under
 * m_VerrouPhotos; the end steps on the GUI thread read them, write text lines, save pictures and
 * rename dumps. DemarreZone has to accept the settings and clear the means before the first cycle.
 * Each scan end step advances m_nEtapeAcquisition, then goes on with another cycle or sets the
 * verdict and ejects.
 */
#include "diag/Diagnostic.h"

#include "diag/DiagnosticManager.h"

#include "algframe/ALGImage.h"
#include "measure/MeasureImage.h"
#include "rasterlib/Dib.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "sensito/LinearitySaturationMeasure.h"
#include "shell/DiagnosticInterface.h"
#include "toolbase/FormateIndex.h"
#include "toolbase/Ini.h"
#include "toolbase/IniLecture.h"

#include "platform/clock.h"
#include "platform/global_memory.h"
#include "toolbase/FonctionsChaines.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace
{

constexpr int TABLE_SCAN_ZONE = 3;
constexpr int TEST_SUREX = 55;
constexpr int TEST_ZONE_MOYENNE = 294;
constexpr const char* SECTION_ZONE = "MEAN_FILM_ZONE";

int EntierZone(CIniLecture& ini, const char* cle, int defaut)
{
    int valeur = defaut;
    ini.Donne(&valeur, cle, defaut);
    return valeur;
}

std::string TexteZone(CIniLecture& ini, const char* cle)
{
    std::string valeur;
    ini.Donne(valeur, cle, "");
    return valeur;
}

// The photos a FRAME_TO_ANALYSE mask names, from 0 while the index is at most log2(mask) + 1.
std::vector<int> PhotosDuMasque(int masque)
{
    // Mask 5, binary 101, gives photos 0 and 2; mask 0 gives none. The cast makes bit 31 an
    // ordinary bit.
    std::vector<int> photos;
    const unsigned bits = static_cast<unsigned>(masque);
    for (int i = 0; i < 32; ++i)
        if ((bits >> i) & 1u)
            photos.push_back(i);
    return photos;
}

// "%Y-%m-%d %H:%M:%S" and a tab: the start of every line of the text results.
std::string DebutLigne()
{
    const std::time_t maintenant = std::chrono::system_clock::to_time_t(platform::current_clock().wallTime());
    std::tm local{};
    localtime_r(&maintenant, &local);
    char texte[64];
    std::strftime(texte, sizeof texte, "%Y-%m-%d %H:%M:%S\t", &local);
    return texte;
}

// Means of the red, green and blue letters of a picture over a zone (0 where the zone leaves the picture).
std::array<double, 3> MoyennesImage(const CDib& image, const CRect& zone)
{
    std::array<double, 3> moyennes{};
    CRect dedans;
    // A zone partly outside is measured on its overlap: 60 to 110 on a picture 100 wide becomes 60
    // to 100.
    if (!dedans.IntersectRect(zone, CRect(0, 0, image.Width(), image.Height())))
        return moyennes;
    const char lettres[] = {'R', 'V', 'B'};
    for (std::size_t c = 0; c < 3; ++c)
        moyennes[c] = CMeasureImage(image, lettres[c], &dedans).Donne_Moyenne();
    return moyennes;
}

} // namespace

CDiagnostic::SReglagesZone CDiagnostic::LitReglagesZone() const
{
    // Test 294 reads the application's ini file, the other test the constants file under its own
    // section. Nothing is cached: end steps and raw catches read the settings again, so an edit
    // during a run can take effect between two steps.
    const bool zoneMoyenne = m_nId == TEST_ZONE_MOYENNE;
    CIniLecture ini(zoneMoyenne ? CIni::Donne_NomFicIniApplication().c_str()
                                : m_pManager->Donne_FichierConstantes().c_str(),
                    zoneMoyenne ? SECTION_ZONE : m_strSection.c_str());
    SReglagesZone r;
    r.zone = {EntierZone(ini, "LEFT_X", 60), EntierZone(ini, "TOP_Y", 50), EntierZone(ini, "RIGHT_X", 110),
              EntierZone(ini, "BOTTOM_Y", 100)};
    // One key with two meanings: a bit mask of photos for the mean film zone, where 0 means none,
    // and a photo index for the sweep, where 0 is the first photo.
    r.photos = EntierZone(ini, "FRAME_TO_ANALYSE", 0);
    r.iterations = EntierZone(ini, "MAX_ITERATION", 4);
    r.sauvePrescanRendu = EntierZone(ini, "SAUVE_PRESCAN_RENDU", 0);
    r.sauvePrescanDensite = EntierZone(ini, "SAUVE_PRESCAN_DENSITE", 0);
    r.sauveScanRendu = EntierZone(ini, "SAUVE_SCAN_RENDU", 0);
    r.sauveScanDensite = EntierZone(ini, "SAUVE_SCAN_DENSITE", 0);
    r.compensationMin = EntierZone(ini, "MIN_COMPENSATION", -2);
    r.compensationMax = EntierZone(ini, "MAX_COMPENSATION", 4);
    r.nomPrescan = TexteZone(ini, "PRESCAN_DENSITY_FILE_NAME");
    r.nomScanHR = TexteZone(ini, "SCAN_DENSITY_FILE_NAME_HR");
    r.nomScanMR = TexteZone(ini, "SCAN_DENSITY_FILE_NAME_MR");
    return r;
}

// Returns the reason for a refusal, or an empty string when the settings can be used; the first
// failing check wins.
std::string CDiagnostic::VerifieReglagesZone(const SReglagesZone& r, bool surEx)
{
    if (r.zone.IsRectEmpty())
        return FormateTexte(resultats::densites::ZONE_VIDE, r.zone.left, r.zone.top, r.zone.right,
                            r.zone.bottom);
    // The sweep divides by this count and takes a remainder by it, so 0 must not get through.
    if (r.iterations < 1)
        return FormateTexte(resultats::densites::ITERATIONS, r.iterations);
    // For the sweep the value indexes the stored means. For the mean film zone it is a mask, so
    // its photos are bounded one by one when they are caught or read.
    if (surEx && (r.photos < 0 || r.photos >= NB_MOYENNES_ZONE))
        return FormateTexte(resultats::densites::PHOTO_HORS, r.photos, NB_MOYENNES_ZONE - 1);
    // The sweep's table has max - min + 1 rows: -2 to 4 gives 7. A reversed range could give a
    // negative count, which would turn huge as std::size_t.
    if (surEx && r.compensationMax < r.compensationMin)
        return FormateTexte(resultats::densites::COMPENSATIONS, r.compensationMax, r.compensationMin);
    return {};
}

bool CDiagnostic::PackedZoneMeans(const std::uint32_t* valeurs, int parLigne, int lignes, int colonne,
                                  int ligne, int colonneFin, int ligneFin, double& m1, double& m2, double& m3)
{
    std::array<double, 3> moyennes{};
    const bool mesure = CLinearitySaturationMeasure::MoyennesPacked(
        valeurs, parLigne, lignes, {colonne, ligne, colonneFin, ligneFin}, moyennes);
    m1 = moyennes[0];
    m2 = moyennes[1];
    m3 = moyennes[2];
    return mesure;
}

double CDiagnostic::PlaneZoneMean(int plan, const std::uint16_t* valeurs, int parLigne, int lignes,
                                  int colonne, int ligne, int colonneFin, int ligneFin)
{
    double moyenne = 0.0;
    if (plan < 1 || plan > 3 || !valeurs)
        return moyenne;
    // The planes lie one after the other: at 400 by 300, plane 2 starts at value 120000. Negative
    // sizes count as 0, since the cast alone would make them huge.
    const std::size_t taille =
        static_cast<std::size_t>(std::max(parLigne, 0)) * static_cast<std::size_t>(std::max(lignes, 0));
    CLinearitySaturationMeasure::MoyennePlan(valeurs + static_cast<std::size_t>(plan - 1) * taille, parLigne,
                                             lignes, {colonne, ligne, colonneFin, ligneFin}, moyenne);
    return moyenne;
}

// ---- raw catches (driver's worker thread)

void CDiagnostic::ZoneRawPrescan(const ALGImage* image, int index)
{
    if (index < 0 || index >= NB_MOYENNES_ZONE)
    {
        LogDepuisThread(
            FormateTexte("Photo %d outside the %d measured photos: not measured", index, NB_MOYENNES_ZONE));
        return;
    }
    const SReglagesZone r = LitReglagesZone();
    double m[3] = {};
    const bool valide =
        image && image->pPixels && image->dwFormat == ALG_FORMAT_PACKED30 &&
        !((image->dwFlags & ALG_HAS_BYTE_SIZE) && image->nByteSize < alg::requiredByteSize(*image));
    if (!valide || !PackedZoneMeans(static_cast<const std::uint32_t*>(image->pPixels),
                                    static_cast<int>(image->nWidth), static_cast<int>(image->nHeight),
                                    r.zone.left, r.zone.top, r.zone.right, r.zone.bottom, m[0], m[1], m[2]))
        LogDepuisThread(FormateTexte("Photo %d: no raw prescan value in the zone", index));
    // Stored even when the image was unusable: its zeros replace the value of the previous cycle,
    // which would otherwise be reported again. The lock covers the store alone, not the settings
    // read or the measurement.
    std::lock_guard verrou(m_VerrouPhotos);
    for (std::size_t c = 0; c < 3; ++c)
        m_MoyennesZone[c][static_cast<std::size_t>(index)] = m[c];
}

void CDiagnostic::ZoneRawScan(const ALGImage* image, int index)
{
    if (index < 0 || index >= NB_MOYENNES_ZONE)
    {
        LogDepuisThread(
            FormateTexte("Photo %d outside the %d measured photos: not measured", index, NB_MOYENNES_ZONE));
        return;
    }
    const SReglagesZone r = LitReglagesZone();
    const int masque = m_pScanner ? m_pScanner->Donne_MasqueResolutionAcquisition() : 8;
    // Enlargement of the scan against the zone's coordinates: mask 8 gives 1, mask 2 gives 4 and
    // mask 1 gives 8.
    const int k = masque > 0 ? 8 / masque : 1;
    const bool valide =
        image && image->pPixels && image->dwFormat == ALG_FORMAT_PLANAR16 &&
        !((image->dwFlags & ALG_HAS_BYTE_SIZE) && image->nByteSize < alg::requiredByteSize(*image));
    const int parLigne = valide ? static_cast<int>(image->nWidth) : 0;
    const int lignes = valide ? static_cast<int>(image->nHeight) : 0;
    double m[3] = {};
    // The raw scan lies a quarter turn from the zone: the zone's y range gives the columns, and
    // its x range, counted back from the line count, gives the rows. Zone 60, 50, 110, 100 with k
    // = 4 and 600 lines becomes columns 200 to 400 and rows 160 to 360.
    for (int p = 1; p <= 3; ++p)
        m[p - 1] = PlaneZoneMean(p, valide ? static_cast<const std::uint16_t*>(image->pPixels) : nullptr,
                                 parLigne, lignes, r.zone.top * k, lignes - r.zone.right * k,
                                 r.zone.bottom * k, lignes - r.zone.left * k);
    std::lock_guard verrou(m_VerrouPhotos);
    // Rows 0 to 2 of the array hold the prescan's colours, rows 3 to 5 the scan's.
    for (std::size_t c = 0; c < 3; ++c)
        m_MoyennesZone[3 + c][static_cast<std::size_t>(index)] = m[c];
}

// Hands out a copy made under the lock, so the caller can use it while the worker thread stores
// new values. A photo outside the array reads as zeros.
std::array<double, 3> CDiagnostic::MoyennesZone(bool scan, int photo) const
{
    std::array<double, 3> m{};
    if (photo < 0 || photo >= NB_MOYENNES_ZONE)
        return m;
    std::lock_guard verrou(m_VerrouPhotos);
    for (std::size_t c = 0; c < 3; ++c)
        m[c] = m_MoyennesZone[(scan ? 3 : 0) + c][static_cast<std::size_t>(photo)];
    return m;
}

// ---- text results, saves and the two end steps (GUI thread)

void CDiagnostic::AjouteTexteZone(const char* fichier, int photo, const std::string& texte)
{
    GardeTexte(GetResultFolder() + FormateTexte(fichier, photo), DebutLigne() + texte, true);
}

std::string CDiagnostic::NomDumpZone(const std::string& motif, int photo)
{
    std::string nom;
    motifs_fichiers::FormateIndex(motif, photo, nom);
    // The dump is one file of the driver's folder: a pattern that climbs out names nothing.
    if (nom.find('/') != std::string::npos || nom.find('\\') != std::string::npos || nom == "." ||
        nom == "..")
        return {};
    return nom;
}

void CDiagnostic::RenommeDumpZone(const std::string& motif, const std::string& dossier, int photo,
                                  const std::string& nouveau)
{
    const std::string nom = NomDumpZone(motif, photo);
    if (nom.empty())
    {
        // An empty pattern passes without a word; a pattern that gives a refused name is logged.
        if (!motif.empty())
            Log("Dump name refused: " + motif, __FILE__, __LINE__);
        return;
    }
    namespace fs = std::filesystem;
    std::error_code erreur;
    // Plain joining: dossier, like the result folder below, must already end with its separator.
    const std::string source = dossier + nom;
    if (!fs::is_regular_file(source, erreur))
        return;
    const std::string cible = GetResultFolder() + nouveau;
    if (fs::exists(cible, erreur))
    {
        Log("Dump not kept, already there: " + cible, __FILE__, __LINE__);
        return;
    }
    // A rename cannot cross file systems; that failure, like others, arrives in erreur and is
    // reported.
    fs::rename(source, cible, erreur);
    if (erreur)
        FichierNonGarde(cible, erreur.value());
}

bool CDiagnostic::SauveZone(int regle, int iterations) const
{
    // Rule 1 saves at the first step, 2 at each step and 3 at the step that completes iterations;
    // other values save nothing. With 4 iterations rule 3 fires at step 3, so callers have to ask
    // before the counter is advanced.
    return (regle == 1 && m_nEtapeAcquisition == 0) || regle == 2 ||
           (regle == 3 && iterations == m_nEtapeAcquisition + 1);
}

void CDiagnostic::EchecImagePrescan()
{
    TraceWarning(GetTracer(), "ScanDiag", __FILE__, __LINE__, "%s", resultats::PRESCAN_MANQUANT);
    FailAcquisition(resultats::PRESCAN_MANQUANT, true);
}

// Returns false only when the picture is missing. The acquisition has then already been failed, so
// the caller just stops.
bool CDiagnostic::ZonePrescanPhoto(const SReglagesZone& r, int photo, bool surEx)
{
    HGLOBAL bloc = m_pScanner->Donne_DibPrescanDocument(photo, true);
    if (!bloc)
    {
        EchecImagePrescan();
        return false;
    }
    CDib image(bloc);
    GlobalFree(bloc);
    const std::array<double, 3> brut = MoyennesZone(false, photo);
    const std::string densite =
        FormateTexte("Prescan image densite\t%f\t%f\t%f\n", brut[0], brut[1], brut[2]);
    if (surEx)
        AjouteTexteZone("SurExComp_%04d.txt", photo, densite);
    else
    {
        // The rendered part ends with a tab and the density part with the newline, so the two make
        // one line of the file.
        const std::array<double, 3> rendu = MoyennesImage(image, r.zone);
        AjouteTexteZone("MeanFilmZone_%04d.txt", photo,
                        FormateTexte("Prescan image rendue\t%f\t%f\t%f\t", rendu[0], rendu[1], rendu[2]) +
                            densite);
    }
    if (SauveZone(r.sauvePrescanRendu, r.iterations))
        SaveMeanFilmZoneImage(image, r.zone, photo, 0);
    if (SauveZone(r.sauvePrescanDensite, r.iterations))
        RenommeDumpZone(r.nomPrescan, m_pScanner->Donne_DossierDebug(), photo,
                        FormateTexte(surEx ? "135-SurExComp Prescan Log Planar16_%04d_%dx%d-%d.raw"
                                           : "135-MeanFilmZone Prescan Log Planar16_%04d_%dx%d-%d.raw",
                                     photo, image.Width(), image.Height(), m_nEtapeAcquisition));
    return true;
}

void CDiagnostic::ZoneScanPhoto(const SReglagesZone& r, int photo, bool surEx)
{
    const int masque = m_pScanner->Donne_MasqueResolutionAcquisition();
    const int k = masque > 0 ? 8 / masque : 1;
    // The rendered picture needs the zone scaled but not turned as in ZoneRawScan: 60, 50, 110,
    // 100 with k = 8 becomes 480, 400, 880, 800.
    const CRect zone(r.zone.left * k, r.zone.top * k, r.zone.right * k, r.zone.bottom * k);
    const CDib* image = GetPhoto(TABLE_SCAN_ZONE, photo);
    const std::array<double, 3> brut = MoyennesZone(true, photo);
    const std::string densite = FormateTexte("Scan Image Densité\t%f\t%f\t%f\n", brut[0], brut[1], brut[2]);
    if (surEx)
        AjouteTexteZone("SurExComp_%04d.txt", photo, densite);
    else
    {
        // A missing picture still gets its text line, with zeros for the rendered means; the
        // picture and dump saves below are skipped.
        const std::array<double, 3> rendu = image ? MoyennesImage(*image, zone) : std::array<double, 3>{};
        AjouteTexteZone("MeanFilmZone_%04d.txt", photo,
                        FormateTexte("Scan Image Rendue\t%f\t%f\t%f\t", rendu[0], rendu[1], rendu[2]) +
                            densite);
    }
    if (image && SauveZone(r.sauveScanRendu, r.iterations))
        SaveMeanFilmZoneImage(*image, zone, photo, 1);
    // The sweep's scan dump carries the sweep's name, as its prescan dump does. Under the mean film
    // zone's name it would take that test's name for the same photo, size and step, and as a kept dump
    // is never replaced, one of the two tests' dumps would be lost.
    if (image && SauveZone(r.sauveScanDensite, r.iterations))
        RenommeDumpZone(masque == 1 ? r.nomScanHR : r.nomScanMR, m_pScanner->Donne_RepertoireImages(), photo,
                        FormateTexte(surEx ? "135-SurExComp Scan Log Planar16_%04d_%dx%d-%d.raw"
                                           : "135-MeanFilmZone Scan Log Planar16_%04d_%dx%d-%d.raw",
                                     photo, image->Width(), image->Height(), m_nEtapeAcquisition));
}

LRESULT CDiagnostic::MeanFilmZonePrescanEnded(HWND fenetre)
{
    const SReglagesZone r = LitReglagesZone();
    const std::vector<int> photos = PhotosDuMasque(r.photos);
    for (int photo : photos)
        if (!ZonePrescanPhoto(r, photo, false))
            return 0;
    if (!photos.empty())
        return 0;
    // No photo to measure: the driver scans none, so the acquisition ends here and the run goes on.
    AbandonnePuis([this, fenetre] { MeanFilmZoneScanEnded(fenetre); });
    return 1;
}

LRESULT CDiagnostic::MeanFilmZoneScanEnded(HWND)
{
    const SReglagesZone r = LitReglagesZone();
    const std::vector<int> photos = PhotosDuMasque(r.photos);
    // The photos are handled before the counter moves, because SauveZone and the dump names use
    // the step just finished.
    for (int photo : photos)
        ZoneScanPhoto(r, photo, false);
    ++m_nEtapeAcquisition;
    if (m_nEtapeAcquisition < r.iterations)
    {
        Log(FormateTexte("Launch next scan...  %d/%d", m_nEtapeAcquisition + 1, r.iterations), __FILE__,
            __LINE__);
        StartScanCycle();
        return 0;
    }
    // Built at the end of the run from the photos' own files, in photo order. A file that cannot
    // be opened adds nothing, and a line is cut at 999 characters.
    std::string tout;
    for (int photo : photos)
    {
        std::ifstream fichier(GetResultFolder() + FormateTexte("MeanFilmZone_%04d.txt", photo));
        for (std::string ligne; std::getline(fichier, ligne);)
            tout += ligne.substr(0, 999) + "\n";
    }
    GardeTexte(GetResultFolder() + "MeanFilmZone_All.txt", tout, false);
    // The pass says so: the run emptied the result.
    m_strResultat = resultats::OK;
    SetStateAccepted(false);
    m_pScanner->Donne_GestionDonnees()->Affecte_ModeDebug(0);
    m_pScanner->AbortAndEject();
    return 0;
}

LRESULT CDiagnostic::SurExPrescanEnded(HWND)
{
    const SReglagesZone r = LitReglagesZone();
    // Here photos is a single index. The result is not needed, as a missing picture has already
    // failed the acquisition.
    ZonePrescanPhoto(r, r.photos, true);
    return 0;
}

int CDiagnostic::MeilleureCompensation(const std::vector<std::array<double, 3>>& table, int minimum,
                                       int canal)
{
    std::size_t meilleure = 0;
    // Strictly smaller, so a tie keeps the lower compensation. From -2, differences of 0.30, 0.12,
    // 0.05 and 0.12 select row 2 and give 0; an empty table gives the minimum.
    for (std::size_t i = 1; i < table.size(); ++i)
        if (table[i][static_cast<std::size_t>(canal)] < table[meilleure][static_cast<std::size_t>(canal)])
            meilleure = i;
    return minimum + static_cast<int>(meilleure);
}

LRESULT CDiagnostic::SurExScanEnded(HWND)
{
    const SReglagesZone r = LitReglagesZone();
    // The settings are read again at each step: a sweep whose settings turned unusable stops.
    const std::string refus = VerifieReglagesZone(r, true);
    if (!refus.empty())
    {
        FailAcquisition(refus, false);
        return 0;
    }
    const int masquePrescan = m_nPrescanHauteResolution == 1 ? 4 : 8;
    ZoneScanPhoto(r, r.photos, true);
    const std::size_t lignes = static_cast<std::size_t>(r.compensationMax - r.compensationMin + 1);
    // The range may have changed since the start: resize keeps the rows that still fit and adds
    // zeroed ones.
    m_TableCompensation.resize(lignes);
    // Row of the current compensation: with a minimum of -2, compensation -2 is row 0. It can fall
    // outside the table after a settings change, hence the bounds tests below.
    const int ligne = m_nCompensationCourante - r.compensationMin;
    const std::array<double, 3> prescan = MoyennesZone(false, r.photos);
    const std::array<double, 3> scan = MoyennesZone(true, r.photos);
    // Signed differences are summed and made positive only after averaging, so +0.02 and -0.02
    // cancel out instead of counting as 0.02.
    if (ligne >= 0 && static_cast<std::size_t>(ligne) < lignes)
        for (std::size_t c = 0; c < 3; ++c)
            m_TableCompensation[static_cast<std::size_t>(ligne)][c] += prescan[c] - scan[c];
    CGestionDonnees& gestion = *m_pScanner->Donne_GestionDonnees();
    ++m_nEtapeAcquisition;
    // With 4 iterations this is entered after scans 4, 8, 12 and so on: the row is averaged, the
    // next one cleared and the driver moved to the next compensation before another cycle starts.
    if (m_nEtapeAcquisition % r.iterations == 0)
    {
        if (ligne >= 0 && static_cast<std::size_t>(ligne) < lignes)
            for (double& valeur : m_TableCompensation[static_cast<std::size_t>(ligne)])
                valeur = std::fabs(valeur) / r.iterations;
        ++m_nCompensationCourante;
        if (ligne + 1 >= 0 && static_cast<std::size_t>(ligne + 1) < lignes)
            m_TableCompensation[static_cast<std::size_t>(ligne + 1)] = {};
        // After the last row this value is one past the range; the best values set further down
        // replace it.
        gestion.Affecte_CompensationPrescan(
            masquePrescan, {m_nCompensationCourante, m_nCompensationCourante, m_nCompensationCourante});
    }
    // From -2 to 4 with 4 iterations there are 28 scans; after the fourth the log reads 5/28 for
    // compensation -1: 1/4.
    const int total = static_cast<int>(lignes) * r.iterations;
    if (m_nEtapeAcquisition < total)
    {
        Log(FormateTexte("Launch next scan %d/%d ... for compensation %d: %d/%d", m_nEtapeAcquisition + 1,
                         total, m_nCompensationCourante, m_nEtapeAcquisition % r.iterations + 1,
                         r.iterations),
            __FILE__, __LINE__);
        AbandonnePuis([this] { StartScanCycle(); });
        return 0;
    }
    Log(FormateTexte("Previous Prescan Darkness Comp.:R=%d G=%d B=%d", static_cast<int>(GetMeasure("Red")),
                     static_cast<int>(GetMeasure("Green")), static_cast<int>(GetMeasure("Blue"))),
        __FILE__, __LINE__);
    const int rouge = MeilleureCompensation(m_TableCompensation, r.compensationMin, 0);
    const int vert = MeilleureCompensation(m_TableCompensation, r.compensationMin, 1);
    const int bleu = MeilleureCompensation(m_TableCompensation, r.compensationMin, 2);
    GetMeasure("Red") = rouge;
    GetMeasure("Green") = vert;
    GetMeasure("Blue") = bleu;
    m_strResultat = FormateTexte(resultats::densites::COMPENSATION, rouge, vert, bleu);
    LogWithColour(COULEUR_SUCCES, m_strResultat, __FILE__, __LINE__);
    gestion.Affecte_CompensationPrescan(masquePrescan, {rouge, vert, bleu});
    SetStateAccepted(true);
    gestion.Affecte_ModeDebug(0);
    m_pScanner->AbortAndEject();
    return 0;
}

// ---- kinds 95 and 67 before their acquisitions

bool CDiagnostic::DemarreZone(bool surEx)
{
    // Launching the cycle is left to the caller, who must not do it on false: the refusal has by
    // then been logged, set as the result and shown.
    const SReglagesZone r = LitReglagesZone();
    const std::string refus = VerifieReglagesZone(r, surEx);
    if (!refus.empty())
    {
        TraceWarning(GetTracer(), "ScanDiag", __FILE__, __LINE__, "%s", refus.c_str());
        LogWithColour(COULEUR_ECHEC, refus, __FILE__, __LINE__);
        m_strResultat = resultats::DEVANT_FAIL_ESPACE + refus;
        SetStateRejected(true);
        UpdateInterface(false);
        return false;
    }
    {
        // Cleared so that a photo not caught in this run reads as 0 and not as a value of the run
        // before.
        std::lock_guard verrou(m_VerrouPhotos);
        for (auto& tableau : m_MoyennesZone)
            tableau.fill(0.0);
    }
    if (surEx)
        m_TableCompensation.assign(static_cast<std::size_t>(r.compensationMax - r.compensationMin + 1), {});
    return true;
}

void CDiagnostic::AbandonnePuis(std::function<void()> suite)
{
    // Stored before the abort is asked for, because OnScanAborted looks here for what to do next.
    // If the abort cannot be started the action is dropped and the run ends as a lost scanner.
    m_SuiteApresAbandon = std::move(suite);
    if (!m_pScanner->AbortAndEject())
    {
        m_SuiteApresAbandon = nullptr;
        EndScannerLost();
    }
}

LRESULT CDiagnostic::OnScanAborted(WPARAM, LPARAM)
{
    std::function<void()> suite = std::move(m_SuiteApresAbandon);
    // Emptied before the call: a moved-from std::function has no sure content, and suite may store
    // a new action through AbandonnePuis that must not be wiped afterwards.
    m_SuiteApresAbandon = nullptr;
    // A run that ended in the meantime drops the action, so no new cycle starts after it.
    if (suite && IsRunning())
        suite();
    return 0;
}
