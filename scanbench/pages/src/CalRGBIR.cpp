/*
 * Measures the shift between a colour scan and its infrared scan by finding the same cross marker
 * in both. The colour picture is cut to its most contrasted component and searched in a window set
 * by the film carrier; the infrared picture is then searched only around the point found. The
 * difference of the two points, doubled to full resolution, gives the fast and slow scan offsets.
 * LanceCalibrationRGBIR wraps the measure and adds its offsets to the scanner's parameter set. The
 * carrier type and both image paths must be set before Calcule.
 */
#include "pages/CalRGBIR.h"

#include "pages/MarqueurCroix.h"

#include "acquisition/tq4400util.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"

#include "rasterlib/Dib.h"

#include "platform/profile.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace
{

constexpr const char* ORIGINE = "CalPage";
// Kept free on the four sides of the image. It is also the distance from a search position back to
// the top left corner of the compared window, so the two uses must change together.
constexpr int MARGE = 10;
constexpr int ZONE_MIN = 20;
// The infrared marker is looked for less than 90 image pixels from the colour one on each axis,
// which bounds the offsets that can be found to under 180 full-resolution pixels.
constexpr int DEMI_FENETRE_IR = 90;

struct SFenetre
{
    // The settings section whose CROSS_ keys can replace the four numbers that follow.
    const char* section;
    int x, y, largeur, hauteur;
};

// The marker's place on the calibration film of each carrier, in full-resolution pixels.
constexpr std::array<SFenetre, 4> FENETRES = {{
    {"135", 600, 1968, 800, 800},
    {"APS", 300, 1664, 550, 800},
    {"120", 1904, 2484, 800, 800},
    {"DIAPO", 440, 1856, 800, 800},
}};

// The default is returned when the file, the section or the key is missing, so the table above
// works without any settings.
int LitEntier(const std::string& fichier, const char* section, const char* cle, int defaut)
{
    return static_cast<int>(GetPrivateProfileIntA(section, cle, defaut, fichier.c_str()));
}

// An empty path or a folder counts as absent, and the error code keeps the file system from
// throwing.
bool Existe(const std::string& chemin)
{
    std::error_code erreur;
    return !chemin.empty() && std::filesystem::is_regular_file(chemin, erreur);
}

// Null when the file is not a bitmap or a JPEG the loader can read.
std::unique_ptr<CDib> Charge(const std::string& chemin)
{
    std::unique_ptr<CDib> image(ChargeImage(chemin, 0, 0));
    // The size is checked here so that the searches can count on at least one row and one column.
    if (image && (!image->IsOK() || image->Width() <= 0 || image->Height() <= 0))
        image.reset();
    return image;
}

// One axis of the zone kept inside the image's margin, its length kept where it can be.
void RameneDansImage(int& debut, int& fin, int taille)
{
    // With a size of 1000, the span 5 to 405 becomes 10 to 410, and 700 to 1100 becomes 590 to
    // 990. A span too long for the image is shortened, and in a very small image the end can fall
    // before the start, which ValideZone then refuses.
    const int longueur = fin - debut;
    if (debut >= MARGE)
    {
        const int nouvelleFin = std::min(fin, taille - MARGE);
        if (nouvelleFin != fin)
            debut = std::max(nouvelleFin - longueur, MARGE);
        fin = nouvelleFin;
    }
    else
    {
        debut = MARGE;
        fin = std::min(longueur + MARGE, taille - MARGE);
    }
}

} // namespace

CCalRGBIR::CCalRGBIR(std::string fichierIni) : m_strFichierIni(std::move(fichierIni)) {}

void CCalRGBIR::Affecte_Images(std::string rgb, std::string ir)
{
    m_strImageRGB = std::move(rgb);
    m_strImageIR = std::move(ir);
}

// Builds the window from its centre and size, then halves it. With the 135 defaults, x = 600 and a
// width of 800 give (600 - 400) / 2 = 100 to (600 + 400) / 2 = 500. The type indexes the table
// directly, so the caller must have checked that it lies in 0 to 3.
CRect CCalRGBIR::FenetreRecherche() const
{
    const SFenetre& f = FENETRES[static_cast<std::size_t>(m_nTypePasseVue)];
    const int x = LitEntier(m_strFichierIni, f.section, "CROSS_CENTER_X", f.x);
    const int y = LitEntier(m_strFichierIni, f.section, "CROSS_CENTER_Y", f.y);
    const int w = LitEntier(m_strFichierIni, f.section, "CROSS_W", f.largeur);
    const int h = LitEntier(m_strFichierIni, f.section, "CROSS_H", f.hauteur);
    // The images are scanned at half the full resolution.
    return {(x - w / 2) / 2, (y - h / 2) / 2, (x + w / 2) / 2, (y + h / 2) / 2};
}

// Changes the zone in place. Normalizing comes first because the two axis calls expect a start no
// greater than its end. False means that less than 20 pixels are left on an axis.
bool CCalRGBIR::ValideZone(CRect& zone, int largeur, int hauteur)
{
    zone.NormalizeRect();
    RameneDansImage(zone.top, zone.bottom, hauteur);
    RameneDansImage(zone.left, zone.right, largeur);
    return zone.Height() >= ZONE_MIN && zone.Width() >= ZONE_MIN;
}

// Picks the component with the widest spread between its darkest and brightest pixel in the zone,
// where the marker should stand out best. Spreads of 40, 120 and 90 choose component 1. A tie
// keeps the lower index, and a picture with fewer than three bytes a pixel gives 0.
int CCalRGBIR::DonneComposante(const CDib& image, const CRect& zone)
{
    const int octets = image.BitCount() / 8;
    if (octets < 3)
        return 0;
    // Starting from the opposite extremes lets the first pixel read set both bounds.
    std::array<int, 3> minimum{255, 255, 255};
    std::array<int, 3> maximum{0, 0, 0};
    // The zone is not checked yet here: only its part inside the picture is read.
    const int gauche = std::max(zone.left, 0);
    const int droite = std::min(zone.right, static_cast<int>(image.Width()));
    const int bas = std::max(zone.top, 0);
    const int haut = std::min(zone.bottom, static_cast<int>(image.Height()));
    // Rows from the bottom of the bitmap here, unlike the marker search which counts from the top.
    for (int y = bas; y < haut; ++y)
    {
        const unsigned char* p = image.PixelPtr(gauche, y);
        for (int x = gauche; x < droite; ++x, p += octets)
            for (std::size_t c = 0; c < 3; ++c)
            {
                minimum[c] = std::min<int>(minimum[c], p[c]);
                maximum[c] = std::max<int>(maximum[c], p[c]);
            }
    }
    int choisie = 0;
    for (int c = 1; c < 3; ++c)
        if (maximum[std::size_t(c)] - minimum[std::size_t(c)] >
            maximum[std::size_t(choisie)] - minimum[std::size_t(choisie)])
            choisie = c;
    return choisie;
}

// Slides the marker's weights over the zone and keeps the position with the highest weighted sum.
// The zone is a copy, so the caller's window is not changed by ValideZone. The point is (0, 0)
// when nothing is found.
bool CCalRGBIR::ChercheMarqueur(const CDib& image, CRect zone, CPoint& point)
{
    point = {0, 0};
    if (!image.IsOK() || !ValideZone(zone, static_cast<int>(image.Width()), static_cast<int>(image.Height())))
        return false;
    const MarqueurCroix& poids = Donne_MarqueurCroix();
    // Steps from pixel to pixel; only the first byte of each one is compared, whatever the depth.
    const int octets = std::max(image.BitCount() / 8, 1);
    // The window's rows, top first, starting at its left column.
    std::vector<const unsigned char*> lignes(TAILLE_MARQUEUR);
    // Only a score above 0 can win, so a flat or opposite pattern scoring 0 or less is never
    // taken. Among equal scores the first one met stays, going down the rows and left to right in
    // each.
    long long meilleur = 0;
    for (int y = zone.top; y < zone.bottom; ++y)
    {
        for (int x = zone.left; x < zone.right; ++x)
        {
            long long score = 0;
            for (int r = 0; r < TAILLE_MARQUEUR; ++r)
            {
                // The zone starts at 10 or more after ValideZone, so going back by the margin
                // never gives a negative coordinate.
                const unsigned char* p = image.PixelPtrTopLeft(x - MARGE, y - MARGE + r);
                const auto& ligne = poids[std::size_t(r)];
                int somme = 0;
                for (int c = 0; c < TAILLE_MARQUEUR; ++c, p += octets)
                    somme += *p * ligne[std::size_t(c)];
                score += somme;
            }
            if (score > meilleur)
            {
                meilleur = score;
                point = {x, y};
            }
        }
    }
    // Positions start at 10, so a zero coordinate can only mean that no score went above 0.
    return point.x != 0 && point.y != 0;
}

// Compares absolute values, so a shift counts the same both ways. A limit of 0, also used when
// there is no parameter set, turns the check off for its axis. An offset equal to its limit is
// accepted.
int CCalRGBIR::VerifieOffsets() const
{
    const int maxFast = m_pGestionDonnees ? m_pGestionDonnees->Donne_MaxFastScanOffset() : 0;
    const int maxSlow = m_pGestionDonnees ? m_pGestionDonnees->Donne_MaxSlowScanOffset() : 0;
    const bool fastHors = maxFast != 0 && std::abs(m_nFastScanOffset) > maxFast;
    const bool slowHors = maxSlow != 0 && std::abs(m_nSlowScanOffset) > maxSlow;
    if (fastHors && slowHors)
        return HORS_LIMITES;
    if (slowHors)
        return HORS_LIMITE_SLOW;
    if (fastHors)
        return HORS_LIMITE_FAST;
    return SUCCES;
}

// Runs the whole measure and returns the status of the first step that fails. The offsets are
// cleared first, so a failed run never leaves those of the run before.
int CCalRGBIR::Calcule()
{
    m_nFastScanOffset = 0;
    m_nSlowScanOffset = 0;
    // Checked before FenetreRecherche, which uses the type as a table index. The 0 returned has no
    // text of its own and gives the "Cause unknown" message.
    if (m_nTypePasseVue < 0 || m_nTypePasseVue > 3)
        return 0;
    CTracer* tracer = GetTracer();
    const CRect fenetre = FenetreRecherche();

    if (!Existe(m_strImageRGB))
        return RGB_ABSENTE;
    std::unique_ptr<CDib> rgb = Charge(m_strImageRGB);
    if (!rgb)
        return RGB_INVALIDE;
    // The choice needs the three components, so it must be made before the picture is reduced to
    // one. The names follow the byte order of the pixels: blue, green, red.
    const int composante = DonneComposante(*rgb, fenetre);
    static constexpr const char* NOMS[] = {"BLEU", "VERT", "ROUGE"};
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "Travail sur la composante %s", NOMS[composante]);
    rgb->CouleurVersComposante(composante);
    // The marker is dark on the negative films' scans, bright on the slide's.
    if (m_nTypePasseVue != 3)
        rgb->CouleurVersNegatif();

    if (!Existe(m_strImageIR))
        return IR_ABSENTE;
    std::unique_ptr<CDib> ir = Charge(m_strImageIR);
    if (!ir)
        return IR_INVALIDE;

    CPoint ptRGB;
    if (!ChercheMarqueur(*rgb, fenetre, ptRGB))
        return MARQUEUR_RGB;
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "PtRGB=%d,%d", ptRGB.x, ptRGB.y);
    CPoint ptIR;
    // Centred on the colour marker rather than on the carrier's window, so another cross-like
    // detail further away cannot be taken for the infrared marker.
    const CRect autour(ptRGB.x - DEMI_FENETRE_IR, ptRGB.y - DEMI_FENETRE_IR, ptRGB.x + DEMI_FENETRE_IR,
                       ptRGB.y + DEMI_FENETRE_IR);
    if (!ChercheMarqueur(*ir, autour, ptIR))
        return MARQUEUR_IR;
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "PtIR=%d,%d", ptIR.x, ptIR.y);

    // Back to full-resolution pixels.
    m_nFastScanOffset = (ptRGB.x - ptIR.x) * 2;
    m_nSlowScanOffset = (ptRGB.y - ptIR.y) * 2;
    // The offsets stay in the members even when they are past a limit; only the status tells. A
    // colour point (300, 500) and an infrared point (297, 505) give 6 and -10.
    const int status = VerifieOffsets();
    TraceNiveau(status == SUCCES ? TRACE_DEBUG : TRACE_ERROR, tracer, "", __FILE__, __LINE__,
                "CCalRGBIR Offsets Found: FastScan = %d, SlowScan = %d. Status: %s.", m_nFastScanOffset,
                m_nSlowScanOffset, Donne_MessageCalibrationRGBIR(status).c_str());
    return status;
}

// Measures and then updates the parameter set. A failed measure returns early with its status and
// leaves the parameter set unchanged. Without a parameter set the measure still runs and reports
// its status, but its offsets are not copied to the result.
std::unique_ptr<SResultatCalibrationRGBIR> LanceCalibrationRGBIR(int typePasseVue, CGestionDonnees* donnees,
                                                                 const std::string& fichierIni,
                                                                 const std::string& imageRGB,
                                                                 const std::string& imageIR)
{
    CCalRGBIR calibration(fichierIni);
    calibration.Affecte_TypePasseVue(typePasseVue);
    calibration.Affecte_Images(imageRGB, imageIR);
    calibration.Affecte_GestionDonnees(donnees);
    auto resultat = std::make_unique<SResultatCalibrationRGBIR>();
    resultat->nStatus = calibration.Calcule();
    // Offsets past their limits are still applied: the operator is only asked to run again.
    switch (resultat->nStatus)
    {
    case CCalRGBIR::SUCCES:
    case CCalRGBIR::HORS_LIMITE_FAST:
    case CCalRGBIR::HORS_LIMITE_SLOW:
    case CCalRGBIR::HORS_LIMITES:
        resultat->bSucces = true;
        break;
    default:
        return resultat;
    }
    if (!donnees)
        return resultat;
    // The fast scan offset has no carrier type, one value serving for all, and it is corrected
    // only with the 135 carrier. For the other types the result keeps its initial fast value. The
    // measure is added to the stored offset: 4 stored and 6 measured give 10, and the result holds
    // that total.
    if (typePasseVue == 0)
    {
        donnees->Affecte_FastScanOffset(donnees->Donne_FastScanOffset() + calibration.Donne_FastScanOffset());
        resultat->nFastScanOffset = donnees->Donne_FastScanOffset();
    }
    // The slow scan offset is stored for each carrier type, so this correction leaves the other
    // carriers alone.
    donnees->Affecte_SlowScanOffset(typePasseVue, donnees->Donne_SlowScanOffset(typePasseVue) +
                                                      calibration.Donne_SlowScanOffset());
    resultat->nSlowScanOffset = donnees->Donne_SlowScanOffset(typePasseVue);
    return resultat;
}

std::unique_ptr<SResultatCalibrationRGBIR> LanceCalibrationRGBIR(CScannerTq4400* scanner,
                                                                 const std::string& fichierIni,
                                                                 const std::string& imageRGB,
                                                                 const std::string& imageIR)
{
    // Without a scanner the type is -1, which Calcule rejects before it opens any image.
    const int type = scanner ? scanner->Donne_TypePasseVue() : -1;
    return LanceCalibrationRGBIR(type, scanner ? scanner->Donne_GestionDonnees() : nullptr, fichierIni,
                                 imageRGB, imageIR);
}

// The numbers are written out here, so they must follow the status constants of CCalRGBIR. The
// texts for -20 to -22 are warnings, as their offsets are applied all the same.
std::string Donne_MessageCalibrationRGBIR(int status)
{
    switch (status)
    {
    case 1:
        return "RGB/IR Calibration Succeeded.";
    case -1:
        return "RGB/IR Calibration Failed: RGB Image missing.";
    case -2:
        return "RGB/IR Calibration Failed: RGB Image Invalid.";
    case -3:
        return "RGB/IR Calibration Failed: IR Image missing.";
    case -4:
        return "RGB/IR Calibration Failed: IR Image Invalid.";
    case -10:
        return "RGB/IR Calibration Failed: Cannot find Marker in RGB image.";
    case -11:
        return "RGB/IR Calibration Failed: Cannot find Marker in IR image.";
    case -12:
        return "RGB/IR Calibration Failed: Invalid search zone specified in RGB Image.";
    case -13:
        return "RGB/IR Calibration Failed: Invalid search zone specified in IR Image.";
    case -20:
        return "Warning: FastScanOffset found exceed specified interval. Please process again to validate "
               "result.";
    case -21:
        return "Warning: SlowScanOffset found exceed specified interval. Please process again to validate "
               "result.";
    case -22:
        return "Warning: Offsets found exceed specified interval. Please Process again to validate results.";
    default:
        return "RGB/IR Calibration Failed: Cause unknown.";
    }
}
