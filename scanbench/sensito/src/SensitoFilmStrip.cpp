/*
 * Finds the sensitometric pattern in a scanned strip, measures its five patches and judges them
 * against a reference. Localise finds the yellow mark and stores the orientation, the side and the
 * anchor; MesurePatchs needs these to place the patches, so it must come after a successful
 * Localise, on the picture cut to the frame found. The densities come from the driver's 16-bit
 * dump, while the picture serves for the control zones and the identity. Verifie then compares
 * them with the reference's aim, and CalculeFeux turns the verdict into two lights.
 */
#include "sensito/SensitoFilmStrip.h"

#include "acquisition/ImIO.h"
#include "measure/MeasureImage.h"
#include "measure/MeasureVector.h"
#include "rasterlib/Dib.h"
#include "runtime/Tracer.h"
#include "toolbase/Cadrage.h"
#include "toolbase/IniLecture.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace SensitoFilm
{

namespace
{

constexpr const char* ORIGINE = "ScanDiag";
constexpr int QUALITE_ZONES = 95;
// Scales a patch's mean 16-bit sample to the density unit used here: a mean of 1200 gives 100.00.
constexpr int DIVISEUR_DENSITE = 12;

// An index out of range gives an empty text and not null, so the result can go straight to a %s or
// into a string.
const char* Nom(const char* const* noms, int n, int i)
{
    return i >= 0 && i < n ? noms[i] : "";
}

std::string Chemin(const std::string& dossier, const std::string& fichier)
{
    return (std::filesystem::path(dossier) / fichier).string();
}

// The caller owns what CreateDib returns, hence the unique_ptr; without a picture nothing is
// written.
void EcritPlan(const CMeasureImage& plan, const std::string& chemin)
{
    std::unique_ptr<CDib> dib(plan.CreateDib());
    if (dib)
        dib->WriteBMP(chemin.c_str());
}

// Contrast of a zone's blue plane: mean minus minimum of its column profile.
double ContrasteZone(const CDib& bande, const CRect& zone, const std::string& fichier)
{
    const CMeasureImage plan(bande, 'B', &zone);
    if (!fichier.empty())
        EcritPlan(plan, fichier);
    const CMeasureVector profil = plan.Donne_MoyenneParColonne();
    // A dark mark pulls the minimum down much more than the mean: columns of 200, 200, 140 and 200
    // have a mean of 185 and give 45, while an even zone gives 0.
    return profil.Donne_Moyenne() - profil.Donne_Minimum();
}

// Outlines a rectangle with a pen of width 2 inside its edges.
void Encadre(CDib& dib, int gauche, int haut, int largeur, int hauteur, unsigned char niveau)
{
    const int l = static_cast<int>(dib.Width());
    const int h = static_cast<int>(dib.Height());
    for (int y = haut; y < haut + hauteur; ++y)
        for (int x = gauche; x < gauche + largeur; ++x)
        {
            const bool bord =
                x < gauche + 2 || x >= gauche + largeur - 2 || y < haut + 2 || y >= haut + hauteur - 2;
            // The bounds are tested before the pixel is addressed, so a rectangle that sticks out
            // of the picture is drawn in part.
            if (!bord || x < 0 || y < 0 || x >= l || y >= h)
                continue;
            unsigned char* p = dib.PixelPtrTopLeft(x, y);
            p[0] = p[1] = p[2] = niveau;
        }
}

} // namespace

// The order must follow the PATCH_ constants. These texts also form the density keys of the INI
// files and the Patch column of the CSV.
const char* NomPatch(int patch)
{
    static const char* const noms[] = {"DMin", "Ld", "Hd", "DMax", "Yellow"};
    return Nom(noms, NB_PATCHS, patch);
}

const char* NomCanal(int canal)
{
    static const char* const noms[] = {"R", "G", "B"};
    return Nom(noms, NB_CANAUX, canal);
}

// These texts, with those of NomNiveau, form the SEUIL_ keys that the limits are read from, so a
// change here needs the same change in the constants file.
const char* NomCritere(int critere)
{
    static const char* const noms[] = {"DMIN", "LD", "CONTRASTE", "DMAX", "YELLOW"};
    return Nom(noms, NB_CRITERES, critere);
}

const char* NomNiveau(int niveau)
{
    static const char* const noms[] = {"ACTION", "CONTROL"};
    return Nom(noms, NB_NIVEAUX, niveau);
}

const char* NomFeu(int feu)
{
    static const char* const noms[] = {"VERT", "ORANGE", "ROUGE", "INCONNU"};
    return Nom(noms, 4, feu);
}

TypeSensito TypeSensito::Lit(const std::string& fichierParametres)
{
    TypeSensito type;
    CIniLecture ini(fichierParametres.c_str(), "GENERAL");
    ini.Donne(type.nom, "TYPE_SENSITO", "MERIX_ROLL");
    // Any other name counts as code 2. LocaliseMotif multiplies by this code to set how far from
    // the yellow mark it samples.
    type.code = type.nom == "MERIX_ROLL" ? 1 : 2;
    return type;
}

// Each value is its own default, so a missing key keeps what the structure was built with. The
// type's name selects the sections, for example DETECTION-MERIX_ROLL and ZONES_PRESCAN-MERIX_ROLL.
ReglagesDetection ReglagesDetection::Lit(const std::string& fichierConstantes, const std::string& type)
{
    ReglagesDetection r;
    CIniLecture ini(fichierConstantes.c_str());
    const std::string detection = "DETECTION-" + type;
    const char* d = detection.c_str();
    ini.Donne(&r.tailleMotifComplet, "TAILLE_MOTIF_COMPLET", r.tailleMotifComplet, d);
    ini.Donne(&r.tailleMotifJaune, "TAILLE_MOTIF_JAUNE", r.tailleMotifJaune, d);
    ini.Donne(&r.coefJauneMin, "COEF_DETECTION_JAUNE_MIN", r.coefJauneMin, d);
    ini.Donne(&r.coefJauneMax, "COEF_DETECTION_JAUNE_MAX", r.coefJauneMax, d);
    ini.Donne(&r.coefJauneInc, "COEF_DETECTION_JAUNE_INC", r.coefJauneInc, d);
    ini.Donne(&r.coefJauneHys, "COEF_DETECTION_JAUNE_HYS", r.coefJauneHys, d);
    ini.Donne(&r.gaucheDeJaune, "GAUCHE_DE_JAUNE", r.gaucheDeJaune, d);
    ini.Donne(&r.droiteDeJaune, "DROITE_DE_JAUNE", r.droiteDeJaune, d);
    ini.Donne(&r.longIdSensito, "LONG_ID_SENSITO", r.longIdSensito, d);
    ini.Donne(&r.crop, "CROP", r.crop, d);
    ini.Donne(&r.hautRecherchePlot, "HAUT_RECHERCHE_PLOT", r.hautRecherchePlot, d);
    ini.Donne(&r.voffRecherchePlot, "VOFF_RECHERCHE_PLOT", r.voffRecherchePlot, d);
    ini.Donne(&r.debutRecherchePlot, "DEBUT_RECHERCHE_PLOT", r.debutRecherchePlot, d);
    ini.Donne(&r.finRecherchePlot, "FIN_RECHERCHE_PLOT", r.finRecherchePlot, d);
    const std::string zones = "ZONES_PRESCAN-" + type;
    const char* z = zones.c_str();
    ini.Donne(&r.hauteur, "HAUTEUR", r.hauteur, z);
    ini.Donne(&r.largeur, "LARGEUR", r.largeur, z);
    static const char* const cles[NB_PATCHS] = {"OFFSET_DMIN", "OFFSET_LD", "OFFSET_HD", "OFFSET_DMAX",
                                                "OFFSET_YELLOW"};
    for (int p = 0; p < NB_PATCHS; ++p)
        ini.Donne(&r.offsets[p], cles[p], r.offsets[p], z);
    return r;
}

// Looks for peaks of blue minus red along the strip, picks a threshold that keeps one peak per
// pattern, then returns the first pattern that lies wholly inside the strip. With a prefix it also
// writes the intermediate planes and profiles to files. When nothing fits, the frame comes back as
// built, not marked as found.
CadreMotif LocaliseMotif(const CDib& bande, const ReglagesDetection& r, int codeType,
                         const std::string& prefixe)
{
    CadreMotif cadre;
    const int w = static_cast<int>(bande.Width());
    const int h = static_cast<int>(bande.Height());
    // At least two columns must remain once both ends are cropped, and three rows are needed for
    // the middle third to hold one.
    if (!bande.IsOK() || bande.BitCount() != 24 || w <= 2 * r.crop + 1 || h < 3)
        return cadre;
    const bool fichiers = !prefixe.empty();

    const CRect milieu(0, h / 3, w, 2 * h / 3);
    const CMeasureImage bleu(bande, 'B', &milieu);
    const CMeasureImage rouge(bande, 'R', &milieu);
    CMeasureVector profilBleu = bleu.Donne_MoyenneParColonne();
    CMeasureVector profilRouge = rouge.Donne_MoyenneParColonne();
    if (fichiers)
    {
        EcritPlan(bleu, prefixe + "CustomPrescanBleu.bmp");
        EcritPlan(rouge, prefixe + "CustomPrescanRouge.bmp");
        profilBleu.SaveToFile(prefixe + "Bleu.txt");
        profilRouge.SaveToFile(prefixe + "Rouge.txt");
    }
    // From here on, position p in a profile is column p + crop of the strip, which is why crop is
    // added back to each frame bound below.
    profilBleu.Crop(r.crop, w - r.crop);
    profilRouge.Crop(r.crop, w - r.crop);

    CMeasureVector difference = profilBleu - profilRouge;
    // Smoothing over half the width of a yellow mark removes narrow spikes that would count as
    // peaks.
    difference.MovingAverage(r.tailleMotifJaune / 2);
    if (fichiers)
        difference.SaveToFile(prefixe + "BleuMoinsRouge.txt");
    const double maximum = difference.Donne_Maximum();
    // The low level stays fixed while the high one comes down. Both are fractions of the maximum,
    // so they follow the strength of the strip's own signal.
    const double bas = maximum * r.coefJauneHys;

    // Lower the threshold step by step until two peaks come closer than a
    // pattern: those are one pattern's marks, so keep the step above.
    double coef = r.coefJauneMax;
    // Holds if the loop never runs, that is when the minimum coefficient is not below the maximum
    // one.
    double haut = maximum * coef;
    bool arret = false;
    while (coef > r.coefJauneMin && !arret)
    {
        haut = maximum * coef;
        const int pics = difference.CountPeaks(haut, bas);
        int precedent = pics > 0 ? difference.FindPeak(0, haut, bas) : -1;
        for (int k = 1; k < pics && !arret; ++k)
        {
            const int position = difference.FindPeak(k, haut, bas);
            // Example with a maximum of 100, a step of 0.1 and a pattern of 400: if two peaks
            // stand 350 apart at coefficient 0.6, that is under 360, and the threshold goes back
            // to 70. A spacing of 370 is accepted as two patterns.
            if (position - precedent < 0.9 * r.tailleMotifComplet)
            {
                haut = maximum * (coef + r.coefJauneInc);
                arret = true;
            }
            precedent = position;
        }
        if (!arret)
            coef -= r.coefJauneInc;
    }

    const int pics = difference.CountPeaks(haut, bas);
    // Distance from the peak at which the blue profile is sampled on both sides: one yellow mark
    // width for code 1, two for code 2.
    const int ecart = codeType * r.tailleMotifJaune;
    for (int k = 0; k < pics; ++k)
    {
        const int p = difference.FindPeak(k, haut, bas);
        if (p < 0)
            break;
        const double gauche = profilBleu.Donne_Valeur(p - ecart);
        const double droite = profilBleu.Donne_Valeur(p + ecart);
        CadreMotif essai;
        int zoneDebut = 0;
        int zoneFin = 0;
        // The side with less blue tells which way round the pattern lies. Equal values count as
        // orientation 1.
        if (gauche < droite)
        {
            essai.orientation = 0;
            essai.debut = std::max(p + r.crop - r.gaucheDeJaune, 0);
            if (essai.debut < 1)
                essai.debut = 0;
            essai.fin = std::min(p + r.droiteDeJaune + r.crop, w - 1);
            zoneDebut = std::min(p + r.crop + r.debutRecherchePlot, w - 1);
            zoneFin = std::min(p + r.crop + r.finRecherchePlot, w - 1);
            // The anchor is the yellow peak's column counted from the start of the frame. With the
            // peak at column 510, 100 to its left and 400 to its right, the frame runs from 410 to
            // 910 and the anchor is 100.
            essai.ancre = r.gaucheDeJaune;
        }
        else
        {
            // The mirror case: left and right distances swap, and the search zone lies on the
            // other side of the peak. The same peak at 510 gives a frame from 110 to 610 and an
            // anchor of 400.
            essai.orientation = 1;
            essai.debut = std::max(p + r.crop - r.droiteDeJaune, 0);
            essai.fin = std::min(p + r.gaucheDeJaune + r.crop, w - 1);
            zoneDebut = std::max(p + r.crop - r.finRecherchePlot, 0);
            zoneFin = std::max(p + r.crop - r.debutRecherchePlot, 0);
            essai.ancre = r.droiteDeJaune;
        }
        // The clamping above shortens a frame that runs over an end of the strip. With the peak at
        // column 60 and the same distances, the frame is 0 to 460, not 500 wide, so this pattern
        // is incomplete and the next peak is tried.
        if (std::abs(essai.fin - essai.debut) != r.gaucheDeJaune + r.droiteDeJaune)
            continue;
        // Two zones of equal height at equal distances from the top and bottom edges. For a height
        // of 240, an offset of 5 and a zone height of 20, they span 5 to 25 and 214 to 234.
        const CRect haute(zoneDebut, r.voffRecherchePlot, zoneFin, r.voffRecherchePlot + r.hautRecherchePlot);
        const CRect basse(zoneDebut, h - 1 - r.hautRecherchePlot - r.voffRecherchePlot, zoneFin,
                          h - 1 - r.voffRecherchePlot);
        const double contrasteHaut =
            ContrasteZone(bande, haute, fichiers ? prefixe + "RechercheZoneHauteHautBas.bmp" : std::string());
        const double contrasteBas =
            ContrasteZone(bande, basse, fichiers ? prefixe + "RechercheZoneBasseHautBas.bmp" : std::string());
        // The mark is taken to be on the side with the stronger contrast; a tie counts as the top.
        essai.hautBas = contrasteBas > contrasteHaut ? 1 : 0;
        essai.trouve = true;
        return essai;
    }
    return cadre;
}

// The result is in columns of the cut frame, not of the whole strip. With a width of 20 and an
// offset of 150, an anchor of 100 gives 240 in orientation 0, and an anchor of 400 gives 240 in
// orientation 1. Nothing is clamped, so the caller must check that the rectangle fits.
RectPatch DonneRectPatch(const ReglagesDetection& r, int patch, int ancre, int orientation,
                         int hauteurDocument)
{
    RectPatch rect;
    rect.haut = (hauteurDocument - r.hauteur) / 2;
    const int centre = ancre - r.largeur / 2;
    const int offset = r.offsets[static_cast<std::size_t>(patch)];
    rect.gauche = orientation == 0 ? centre + offset : centre - offset;
    return rect;
}

// Takes the measured densities first and the aim second; the signed differences depend on that
// order. Every criterion is judged at both levels, and the differences are traced before the
// results.
Verdict CalculeVerdict(const Densites& m, const Densites& a, const Limites& limites)
{
    // Has room for the three criteria judged per channel, so their constants must stay 0 to 2;
    // DMAX and YELLOW each give a single value.
    std::array<std::array<double, NB_CANAUX>, 3> ecarts{};
    for (int c = 0; c < NB_CANAUX; ++c)
    {
        // Signed on purpose of the test below: a DMin under the aim gives a negative difference
        // and passes a positive limit, while LD and contrast count in both directions.
        ecarts[CRITERE_DMIN][c] = m[PATCH_DMIN][c] - a[PATCH_DMIN][c];
        ecarts[CRITERE_LD][c] = std::fabs(m[PATCH_LD][c] - a[PATCH_LD][c]);
        // Contrast is HD minus LD. Measured 150 and 60 against an aim of 152 and 58 gives 90
        // against 94, a difference of 4.
        ecarts[CRITERE_CONTRASTE][c] =
            std::fabs((m[PATCH_HD][c] - m[PATCH_LD][c]) - (a[PATCH_HD][c] - a[PATCH_LD][c]));
    }
    const double dmax =
        (m[PATCH_DMAX][CANAL_R] - m[PATCH_DMAX][CANAL_G]) - (a[PATCH_DMAX][CANAL_R] - a[PATCH_DMAX][CANAL_G]);
    const double jaune = (m[PATCH_DMAX][CANAL_B] - m[PATCH_YELLOW][CANAL_B]) -
                         (a[PATCH_DMAX][CANAL_B] - a[PATCH_YELLOW][CANAL_B]);

    CTracer* t = GetTracer();
    for (int k = CRITERE_DMIN; k <= CRITERE_CONTRASTE; ++k)
        TraceInfo(t, ORIGINE, __FILE__, __LINE__, "%-9s R=%6.2f G=%6.2f B=%6.2f", NomCritere(k),
                  ecarts[k][CANAL_R], ecarts[k][CANAL_G], ecarts[k][CANAL_B]);
    TraceInfo(t, ORIGINE, __FILE__, __LINE__, "%-9s = %6.2f", NomCritere(CRITERE_DMAX), dmax);
    TraceInfo(t, ORIGINE, __FILE__, __LINE__, "%-9s = %6.2f", NomCritere(CRITERE_YELLOW), jaune);

    Verdict verdict{};
    for (int n = 0; n < NB_NIVEAUX; ++n)
    {
        for (int k = CRITERE_DMIN; k <= CRITERE_CONTRASTE; ++k)
        {
            bool ok = true;
            for (int c = 0; c < NB_CANAUX; ++c)
                ok = ok && ecarts[k][c] < limites[n][k];
            // All three channels must be strictly below the limit; a difference equal to it fails.
            verdict[n][k] = ok;
        }
        // The comparison runs the other way here, since the limit is a lower bound: with -12, a
        // value of -8 passes and -15 fails.
        verdict[n][CRITERE_DMAX] = limites[n][CRITERE_DMAX] < dmax;
        verdict[n][CRITERE_YELLOW] = jaune < limites[n][CRITERE_YELLOW];
        for (int k = 0; k < NB_CRITERES; ++k)
            TraceInfo(t, ORIGINE, __FILE__, __LINE__, "%-7s %-9s %s", NomNiveau(n), NomCritere(k),
                      verdict[n][k] ? "OK" : "KO");
    }
    return verdict;
}

// The action level is tried first, so a group of criteria that passes it is green whatever the
// control level says. One that passes the control level alone is orange, and one that passes
// neither is red. A single failed criterion fails its group at that level.
std::array<int, 2> CalculeFeux(const Verdict& v)
{
    const auto feu = [&v](std::initializer_list<int> criteres)
    {
        for (int n = NIVEAU_ACTION; n <= NIVEAU_CONTROL; ++n)
        {
            bool ok = true;
            for (int k : criteres)
                ok = ok && v[n][k];
            if (ok)
                return n == NIVEAU_ACTION ? FEU_VERT : FEU_ORANGE;
        }
        return FEU_ROUGE;
    };
    // The first light covers DMin, LD and contrast, the second DMax and yellow; callers must keep
    // to this order.
    const std::array<int, 2> feux = {feu({CRITERE_DMIN, CRITERE_LD, CRITERE_CONTRASTE}),
                                     feu({CRITERE_DMAX, CRITERE_YELLOW})};
    CTracer* t = GetTracer();
    TraceInfo(t, ORIGINE, __FILE__, __LINE__, "Revelateur: Feu=%7s", NomFeu(feux[0]));
    TraceInfo(t, ORIGINE, __FILE__, __LINE__, "Fix/Blanch: Feu=%7s", NomFeu(feux[1]));
    return feux;
}

// The settings are read with the type's name, so m_Type must be declared before m_Reglages in the
// class: members are initialised in declaration order.
CSensitoFilmSensitoBase::CSensitoFilmSensitoBase(std::string nom, const std::string& fichierParametres,
                                                 const std::string& fichierConstantes)
    : m_strNom(std::move(nom)), m_Type(TypeSensito::Lit(fichierParametres)),
      m_Reglages(ReglagesDetection::Lit(fichierConstantes, m_Type.nom))
{
}

// Defined here, where CDib is a complete type, as the unique_ptr that owns the picture needs it
// for deletion.
CSensitoFilmSensitoBase::~CSensitoFilmSensitoBase() = default;

void CSensitoFilmSensitoBase::Affecte_ImageId(std::unique_ptr<CDib> image)
{
    m_pImageId = std::move(image);
}

// The position is stored when a pattern is found; otherwise the values of the previous search
// remain, so the caller must look at trouve before measuring.
CadreMotif CSensitoFilmSensitoBase::Localise(const CDib& bande, const std::string& dossierTravail)
{
    const CadreMotif cadre = LocaliseMotif(bande, m_Reglages, m_Type.code, Chemin(dossierTravail, m_strNom));
    if (cadre.trouve)
    {
        m_nOrientation = cadre.orientation;
        m_nHautBas = cadre.hautBas;
        m_nAncre = cadre.ancre;
    }
    return cadre;
}

// Returns false with a text in erreur when the dump is missing, has the wrong size, cannot be read
// or does not hold the patches. All these checks come before the first density is written, so a
// failure leaves the previous densities and identity picture. The prescan and control zone
// pictures are written earlier and remain to show what was tried.
bool CSensitoFilmSensitoBase::MesurePatchs(const CDib& document, const std::string& dossierTravail,
                                           const std::string& dossierHistorique,
                                           const std::string& dossierDump, std::string& erreur)
{
    // The outlines go on a copy, because the identity is cut from the untouched document at the
    // end.
    CDib copie(document);
    copie.WriteBMP(Chemin(dossierTravail, m_strNom + "Prescan.bmp").c_str());
    // The samples come from the dump, so measuring can go on without a usable picture, using the
    // standard height.
    const int hauteur = document.IsOK() ? static_cast<int>(document.Height()) : HAUTEUR_DOCUMENT;

    std::array<RectPatch, NB_PATCHS> rects{};
    for (int p = 0; p < NB_PATCHS; ++p)
        rects[p] = DonneRectPatch(m_Reglages, p, m_nAncre, m_nOrientation, hauteur);

    // The control zones, drawn in the order and shades the operator knows.
    if (copie.IsOK() && copie.BitCount() == 24)
    {
        static const std::array<std::pair<int, unsigned char>, NB_PATCHS> traces = {
            {{PATCH_YELLOW, 0}, {PATCH_DMIN, 250}, {PATCH_DMAX, 0}, {PATCH_HD, 0}, {PATCH_LD, 250}}};
        for (const auto& [patch, niveau] : traces)
            Encadre(copie, rects[patch].gauche, rects[patch].haut, m_Reglages.largeur, m_Reglages.hauteur,
                    niveau);
        char nom[64];
        std::snprintf(nom, sizeof nom, "%s%d-ControlZones.jpg", m_strNom.c_str(), m_nIndex);
        CImIO::SauveJpeg(Chemin(dossierHistorique, nom), &copie, QUALITE_ZONES, IMIO_COULEUR_BGR);
    }

    // The driver's planar dump: red, green then blue planes of whole rows.
    const int largeur = m_Reglages.gaucheDeJaune + m_Reglages.droiteDeJaune;
    char nomDump[96];
    std::snprintf(nomDump, sizeof nomDump, "DibPlanar16Prescan_0000_%dx%d.raw", largeur, hauteur);
    const std::string cheminDump = Chemin(dossierDump, nomDump);
    const std::size_t echantillons = static_cast<std::size_t>(largeur) * hauteur * NB_CANAUX;
    std::error_code ec;
    const auto taille = std::filesystem::file_size(cheminDump, ec);
    // The size must match exactly. A strip of 500 by 240 has 360000 samples in three planes, hence
    // 720000 bytes.
    if (ec || taille != echantillons * 2)
    {
        erreur = "The strip's prescan dump " + cheminDump + " is missing or not of " +
                 std::to_string(largeur) + "x" + std::to_string(hauteur) + " pixels";
        return false;
    }
    // Checked for all patches before any sample is read, since the reader below does not test its
    // index. Refusing an empty patch also keeps the mean from dividing by zero.
    for (const RectPatch& r : rects)
        if (m_Reglages.largeur <= 0 || m_Reglages.hauteur <= 0 || r.gauche < 0 || r.haut < 0 ||
            r.gauche + m_Reglages.largeur > largeur || r.haut + m_Reglages.hauteur > hauteur)
        {
            erreur = "The strip's patches do not lie inside its prescan";
            return false;
        }
    std::vector<unsigned char> octets(echantillons * 2);
    {
        std::ifstream fichier(cheminDump, std::ios::binary);
        if (!fichier.read(reinterpret_cast<char*>(octets.data()),
                          static_cast<std::streamsize>(octets.size())))
        {
            erreur = "The strip's prescan dump " + cheminDump + " cannot be read";
            return false;
        }
    }
    const auto echantillon = [&](int plan, int x, int y)
    {
        // Planes follow one another, each stored row by row. At 500 by 240, green at x 10, y 2 is
        // sample (240 + 2) * 500 + 10 = 121010, in bytes 242020 and 242021.
        const std::size_t i =
            (static_cast<std::size_t>(plan) * hauteur + static_cast<std::size_t>(y)) * largeur + x;
        // The low byte comes first; building the value by hand gives the same result whatever the
        // machine's byte order.
        return static_cast<unsigned>(octets[2 * i]) | (static_cast<unsigned>(octets[2 * i + 1]) << 8);
    };
    const double pixels = static_cast<double>(m_Reglages.largeur) * m_Reglages.hauteur;
    CTracer* t = GetTracer();
    for (int p = 0; p < NB_PATCHS; ++p)
    {
        for (int c = 0; c < NB_CANAUX; ++c)
        {
            double somme = 0.0;
            for (int y = rects[p].haut; y < rects[p].haut + m_Reglages.hauteur; ++y)
                for (int x = rects[p].gauche; x < rects[p].gauche + m_Reglages.largeur; ++x)
                    somme += echantillon(c, x, y);
            m_Densites[p][c] = somme / (pixels * DIVISEUR_DENSITE);
        }
        TraceInfo(t, ORIGINE, __FILE__, __LINE__, "SensitoFilm: [%6s]\tR=%7.2f G=%7.2f B=%7.2f", NomPatch(p),
                  m_Densites[p][CANAL_R], m_Densites[p][CANAL_G], m_Densites[p][CANAL_B]);
    }

    // The identity: the pattern turned the way it reads, cut at the identification.
    auto id = std::make_unique<CDib>(document);
    if (id->IsOK())
    {
        // The flips come before the cut, which keeps the first columns: in orientation 1 it would
        // otherwise keep the wrong end of the pattern.
        if (m_nHautBas)
            id->Miroir_Horizontal();
        if (m_nOrientation == 1)
            id->Miroir_Vertical();
        CRect zone(0, 0, m_Reglages.longIdSensito, static_cast<int>(id->Height()));
        id->Crop(&zone);
        // Turned after the cut, because the identification's length is measured along the strip.
        id->Rotation_Multiple_90(e_Angle90);
        char nom[64];
        std::snprintf(nom, sizeof nom, "%s%d-Id.bmp", m_strNom.c_str(), m_nIndex);
        id->WriteBMP(Chemin(dossierHistorique, nom).c_str());
        Affecte_ImageId(std::move(id));
    }
    return true;
}

CSensitoFilmReference::CSensitoFilmReference(const std::string& fichierParametres,
                                             const std::string& fichierConstantes)
    : CSensitoFilmSensitoBase("Reference", fichierParametres, fichierConstantes)
{
}

// Returns the aim, not the raw measurement: corrections are in units of 100, so a measured 115
// with a correction of 0.05 gives 120.
Densites CSensitoFilmReference::Donne_Densites() const
{
    Densites vise = m_Densites;
    for (int p = 0; p < NB_PATCHS; ++p)
        for (int c = 0; c < NB_CANAUX; ++c)
            vise[p][c] += 100.0 * m_Corrections[p][c];
    return vise;
}

// The inverse of Donne_Densites: it takes an aim and stores the measurement behind it, using the
// corrections held at that moment. Set the corrections first.
void CSensitoFilmReference::Affecte_Densites(const Densites& vise)
{
    for (int p = 0; p < NB_PATCHS; ++p)
        for (int c = 0; c < NB_CANAUX; ++c)
            m_Densites[p][c] = vise[p][c] - 100.0 * m_Corrections[p][c];
}

CSensitoFilmSensito::CSensitoFilmSensito(const std::string& fichierParametres,
                                         const std::string& fichierConstantes)
    : CSensitoFilmSensitoBase("Sensito", fichierParametres, fichierConstantes)
{
    CIniLecture ini(fichierConstantes.c_str(), "SEUIL_CRITERE");
    for (int n = 0; n < NB_NIVEAUX; ++n)
        for (int k = 0; k < NB_CRITERES; ++k)
        {
            const std::string cle = std::string("SEUIL_") + NomNiveau(n) + "_" + NomCritere(k);
            // A missing key gives a limit of 0, which LD and contrast can never pass, since an
            // absolute difference is not below 0.
            ini.Donne(&m_Limites[n][k], cle.c_str(), 0);
        }
}

// Compares this strip's own measured densities with the reference's corrected aim.
Verdict CSensitoFilmSensito::Verifie(const CSensitoFilmReference& reference) const
{
    return CalculeVerdict(m_Densites, reference.Donne_Densites(), m_Limites);
}

} // namespace SensitoFilm
