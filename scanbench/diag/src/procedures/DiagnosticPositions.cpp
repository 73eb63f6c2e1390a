/*
 * Gives the position measurements their shared footing: reading and writing the settings files,
 * searching for a cross with the operator's help, saving marked-up pictures and keeping a test's
 * list of measuring tools. A search that fails puts a tool in the list, shows it and takes the
 * operator's point back from that same tool. The list is guarded by one lock, held only while it
 * is read or changed. The last functions answer questions on a tool's picture and edges and
 * register the evaluations.
 */
#include "DiagnosticPositions.h"
#include "ProceduresDiagnostic.h"

#include "diag/DiagOperator.h"
#include "diag/DiagnosticManager.h"
#include "diag/OutilMesure.h"

#include "measure/DibBorderFinder.h"
#include "rasterlib/Dib.h"
#include "rasterlib/DibDC.h"
#include "rasterlib/DibTournee.h"
#include "runtime/Tracer.h"
#include "shell/ScanBenchApp.h"
#include "toolbase/Cadrage.h"
#include "toolbase/Ini.h"
#include "toolbase/IniLecture.h"

#include "platform/paths.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

namespace
{

constexpr COLORREF BLEU = 0xFF0000;
constexpr int DEMI_BRAS = 20;
constexpr unsigned FEUILLE_CROIX = 17;

const char* const SUFFIXES_DETECTION[] = {"RGB", "IR", "Prescan", "Scan"};

std::string FichierParametres(const char* nom)
{
    return platform::join_path(platform::data_root().string(), std::string("Parametres/") + nom);
}

platform::Rect RectSurface(const CRect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

// The test's name as part of one file name.
std::string NomFichier(std::string nom)
{
    std::replace(nom.begin(), nom.end(), '/', '_');
    std::replace(nom.begin(), nom.end(), '\\', '_');
    return nom;
}

} // namespace

namespace positions
{

// Dashes of 4 pixels start every 8, at -20, -12, -4, 4 and 12 from the centre, on both arms at
// once. The limit keeps the last dash inside the arm if these lengths change.
void CroixPointillee(platform::DrawingSurface& surface, CPoint centre)
{
    constexpr int TRAIT = 4;
    for (int d = -DEMI_BRAS; d < DEMI_BRAS; d += 2 * TRAIT)
    {
        const int fin = std::min(d + TRAIT, DEMI_BRAS);
        surface.line({centre.x + d, centre.y}, {centre.x + fin, centre.y}, BLEU);
        surface.line({centre.x, centre.y + d}, {centre.x, centre.y + fin}, BLEU);
    }
}

bool SauveJpeg(CDiagnostic& test, const std::string& chemin, const CDib& image)
{
    // A folder that cannot be created raises no exception here; what counts is whether the picture
    // could be written, and only that is traced and returned.
    std::error_code erreur;
    std::filesystem::create_directories(std::filesystem::path(chemin).parent_path(), erreur);
    const bool ecrit = test.GardeJpeg(chemin, image);
    if (!ecrit)
        TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "SauveJpeg(%s) failed", chemin.c_str());
    return ecrit;
}

std::string FichierReglagesDiag()
{
    if (const CScanBenchApp* application = CScanBenchApp::Donne_Instance())
        return application->Donne_FichierIniDiag();
    return FichierParametres("scanbench_diag.ini");
}

std::string FichierProgramme()
{
    if (const CScanBenchApp* application = CScanBenchApp::Donne_Instance())
        return application->Donne_FichierIni();
    return FichierParametres("scanbench.ini");
}

std::string SectionValeursAttendues(int theme)
{
    static const char* const MOTS[] = {"135", "APS", "120", "DIA"};
    // Themes are counted from 1 while the table starts at 0: theme 2 gives
    // APS_TARGET_EXPECTED_VALUES. Other numbers give an empty name.
    return theme >= 1 && theme <= 4 ? std::string(MOTS[theme - 1]) + "_TARGET_EXPECTED_VALUES"
                                    : std::string();
}

namespace
{

template <typename T> T LitAttendue(const std::string& section, const char* cle, T defaut)
{
    T valeur = defaut;
    CIniLecture lecture(FichierProgramme().c_str(), section.c_str());
    lecture.Donne(&valeur, cle, defaut);
    return valeur;
}

template <typename T> void EcritAttendue(const std::string& section, const char* cle, T valeur)
{
    CIni ecriture(FichierProgramme().c_str(), section.c_str(), eIniEcriture);
    if (!ecriture.Affecte(valeur, cle))
        TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Cannot write %s in %s", cle,
                   FichierProgramme().c_str());
}

} // namespace

int LitValeurAttendue(const std::string& section, const char* cle, int defaut)
{
    return LitAttendue(section, cle, defaut);
}

double LitValeurAttendue(const std::string& section, const char* cle, double defaut)
{
    return LitAttendue(section, cle, defaut);
}

void EcritValeurAttendue(const std::string& section, const char* cle, int valeur)
{
    EcritAttendue(section, cle, valeur);
}

void EcritValeurAttendue(const std::string& section, const char* cle, double valeur)
{
    EcritAttendue(section, cle, valeur);
}

int Constante(const CDiagnostic& test, const char* cle, int defaut)
{
    int valeur = defaut;
    // The test needs a manager, as the manager's constants file is the one read, in the section
    // named after the test.
    CIniLecture constantes(test.Donne_Manager()->Donne_FichierConstantes().c_str(),
                           test.Donne_NomSection().c_str());
    constantes.Donne(&valeur, cle, defaut);
    return valeur;
}

double Constante(const CDiagnostic& test, const char* cle, double defaut)
{
    double valeur = defaut;
    CIniLecture constantes(test.Donne_Manager()->Donne_FichierConstantes().c_str(),
                           test.Donne_NomSection().c_str());
    constantes.Donne(&valeur, cle, defaut);
    return valeur;
}

int Reglage(const CDiagnostic& test, const char* cle, int defaut)
{
    // Three layers: the learned value wins, then the constant, then the caller's default. With
    // nothing learned, a constant of 120 and a default of 0, the result is 120.
    const int constante = Constante(test, cle, defaut);
    int valeur = constante;
    CIniLecture reglages(FichierReglagesDiag().c_str(), test.Donne_NomSection().c_str());
    reglages.Donne(&valeur, cle, constante);
    return valeur;
}

void EcritReglage(const CDiagnostic& test, const char* cle, int valeur)
{
    CIni reglages(FichierReglagesDiag().c_str(), test.Donne_NomSection().c_str(), eIniEcriture);
    if (!reglages.Affecte(valeur, cle))
        TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Cannot write %s in %s", cle,
                   FichierReglagesDiag().c_str());
}

void Conclut(CDiagnostic& test, const std::string& devant, bool accepte)
{
    // The prefix goes before the text already in the test, so the result must be set first; a
    // second call would add a second prefix.
    test.Affecte_Resultat(devant + test.Donne_Resultat());
    if (accepte)
        test.SetStateAccepted(true);
    else
        test.SetStateRejected(true);
    test.UpdateInterface(false);
}

std::unique_ptr<CDib> CopieTournee(const CDib* image, int degres)
{
    if (!image)
        return nullptr;
    // Turned in one pass into its own block, not copied first and turned into a third.
    if (degres == 90 || degres == 180 || degres == 270)
        return ::CopieTournee(*image, static_cast<e_Angle>(degres));
    // Other angles, 0 included, give an unturned copy, so a non-null picture yields a new one that
    // the caller owns.
    return std::make_unique<CDib>(*image);
}

} // namespace positions

// ---- cross search

void CDiagnostic::FindCross(SRechercheCroix& recherche)
{
    // Cleared first so that each early return reads as not found; callers must test trouvee before
    // using trouve.
    recherche.trouvee = false;
    recherche.trouve = CPoint();
    const CDib* image = recherche.chercheur ? recherche.chercheur->Donne_pDib() : nullptr;
    if (!image || !image->IsOK())
        return;
    // The rectangle and point asked for, before the margin clamps them: the operator's cross moves them
    // whole, so that a search clamped into a corner (nothing learned yet) starts again around his cross.
    CRect demande = recherche.rectangle;
    // Each round clamps the rectangle, searches it and, on failure, asks the operator. The loop
    // ends when a cross is found or when he places none.
    for (;;)
    {
        recherche.trouve = CPoint();
        const int largeur = image->Width();
        const int hauteur = image->Height();
        // The margin comes from the width and serves both directions. For 6000 columns it is 30,
        // so an x of 0 becomes 30 and one of 7000 becomes 5969.
        const int marge = largeur / 200;
        const auto borne = [marge](int valeur, int taille)
        { return std::max(marge, std::min(valeur, taille - marge - 1)); };
        CRect& rectangle = recherche.rectangle;
        rectangle = {borne(demande.left, largeur), borne(demande.top, hauteur), borne(demande.right, largeur),
                     borne(demande.bottom, hauteur)};
        const CPoint reference(borne(recherche.reference.x, largeur), borne(recherche.reference.y, hauteur));

        CPoint centre;
        const bool trouve = recherche.variante == 0 ? recherche.chercheur->FindDarkCross(rectangle, centre)
                                                    : recherche.chercheur->FindBrightCross(rectangle, centre);
        if (trouve)
        {
            recherche.trouve = centre;
            recherche.trouvee = true;
            return;
        }

        auto outil = std::make_shared<SOutilMesure>(SOutilMesure::eGenre::Croix);
        outil->images.push_back(std::make_unique<CDib>(*image));
        outil->reference = reference;
        outil->recherche = rectangle;
        outil->trouvee = centre;
        if (outil->EstDibOK())
        {
            outil->instruction = recherche.libelle;
            outil->titre = recherche.libelle;
            AjouteOutil(outil);
        }
        AfficheOutils(FEUILLE_CROIX, "Cross Finder", recherche.parent);
        // Taken out again before the next round, or failed searches would pile up on the sheet.
        // The local pointer keeps the tool alive for the answer read below.
        RetireOutil(outil.get());
        UpdateInterface(false);
        if (!outil->place)
            return;
        // The operator's cross: the search starts again around it.
        const int dx = outil->placee.x - recherche.reference.x;
        const int dy = outil->placee.y - recherche.reference.y;
        // From a reference of (0, 0) and a rectangle of -150 to 150 by -50 to 50, a cross placed
        // at (800, 600) asks for 650 to 950 by 550 to 650. The reference is replaced only
        // afterwards, because the shift is counted from the old one.
        demande = {demande.left + dx, demande.top + dy, demande.right + dx, demande.bottom + dy};
        recherche.reference = outil->placee;
    }
}

// ---- detection pictures

bool CDiagnostic::SaveCrossDetectionImage(const CDib& image, const CRect& rectangleA, CPoint pointA,
                                          const CRect& rectangleB, CPoint pointB, int genre)
{
    if (genre < 0 || genre >= static_cast<int>(std::size(SUFFIXES_DETECTION)) || !image.IsOK())
        return false;
    CDib dessin(image);
    dessin.BeginDrawGDI();
    if (platform::DrawingSurface* surface = dessin.Donne_pDC())
    {
        surface->frameRect(RectSurface(rectangleA), BLEU);
        surface->frameRect(RectSurface(rectangleB), BLEU);
        positions::CroixPointillee(*surface, pointA);
        positions::CroixPointillee(*surface, pointB);
    }
    dessin.EndDrawGDI();
    return positions::SauveJpeg(*this,
                                GetResultFileName("CrossDetection " + NomFichier(m_strNom) + " " +
                                                  SUFFIXES_DETECTION[genre] + ".jpg"),
                                dessin);
}

bool CDiagnostic::SaveMeanFilmZoneImage(const CDib& image, const CRect& zone, int photo, int passe)
{
    if ((passe != 0 && passe != 1) || !image.IsOK())
        return false;
    CDib dessin(image);
    dessin.BeginDrawGDI();
    // The frame is set one pixel outside the zone, so the measured pixels stay visible: 100 to 200
    // is framed from 99 to 201.
    if (platform::DrawingSurface* surface = dessin.Donne_pDC())
        surface->frameRect(RectSurface({zone.left - 1, zone.top - 1, zone.right + 1, zone.bottom + 1}), BLEU);
    dessin.EndDrawGDI();
    const std::string nom = FormateTexte(passe == 0 ? "135-MeanFilmZone Prescan Lin_%04d-%d .jpg"
                                                    : "135-MeanFilmZone Scan Lin_%04d-%d .jpg",
                                         photo, m_nEtapeAcquisition);
    return positions::SauveJpeg(*this, GetResultFolder() + nom, dessin);
}

// ---- measurement tools

void CDiagnostic::AjouteOutil(std::shared_ptr<SOutilMesure> outil)
{
    std::lock_guard verrou(m_VerrouPhotos);
    m_vOutils.push_back(std::move(outil));
}

std::vector<std::shared_ptr<SOutilMesure>> CDiagnostic::Donne_Outils() const
{
    // The caller gets a copy of the list that shares the tools, so it can walk it without the lock
    // while others add or remove entries.
    std::lock_guard verrou(m_VerrouPhotos);
    return m_vOutils;
}

void CDiagnostic::RetireOutil(const SOutilMesure* outil)
{
    std::lock_guard verrou(m_VerrouPhotos);
    std::erase_if(m_vOutils, [outil](const std::shared_ptr<SOutilMesure>& o) { return o.get() == outil; });
}

void CDiagnostic::AfficheOutils(unsigned genre, const std::string& legende, HWND parent)
{
    // The local list keeps the tools alive while the operator's sheet works on raw pointers. The
    // lock is free again by then, so AjouteOutil and RetireOutil are not blocked for as long as
    // the sheet is open.
    const std::vector<std::shared_ptr<SOutilMesure>> outils = Donne_Outils();
    if (outils.empty() || !m_pManager)
        return;
    std::vector<SOutilMesure*> liste;
    for (const auto& outil : outils)
        liste.push_back(outil.get());
    m_pManager->Donne_Operateur().AfficheOutils(liste, genre, legende, parent);
}

// ---- the tools' model

SOutilMesure::SOutilMesure(eGenre g) : genre(g) {}

// Defined here because the pictures are held by unique_ptr, which needs the full CDib type to
// delete them.
SOutilMesure::~SOutilMesure() = default;

CDib* SOutilMesure::Donne_Image() const
{
    if (images.empty())
        return nullptr;
    // Autofocus tools show their third picture once they have it; the other kinds use the first.
    // The pointer stays owned by the tool.
    return images[genre == eGenre::Autofocus && images.size() > 2 ? 2 : 0].get();
}

bool SOutilMesure::EstDibOK() const
{
    const CDib* image = Donne_Image();
    return image && image->IsOK() && image->Width() > 0 && image->Height() > 0;
}

int SOutilMesure::Donne_Largeur() const
{
    return EstDibOK() ? Donne_Image()->Width() : 0;
}

int SOutilMesure::Donne_Hauteur() const
{
    return EstDibOK() ? Donne_Image()->Height() : 0;
}

int SOutilMesure::Donne_BordHaut() const
{
    return visibles[HAUT] ? marques[HAUT].y : 0;
}

int SOutilMesure::Donne_BordDroit() const
{
    // Counts the columns beyond the mark: at width 1000 with the mark at 989 it is 10. A hidden
    // mark counts as 0, as on the other sides.
    return visibles[DROITE] ? Donne_Largeur() - 1 - marques[DROITE].x : 0;
}

int SOutilMesure::Donne_BordBas() const
{
    return visibles[BAS] ? Donne_Hauteur() - 1 - marques[BAS].y : 0;
}

int SOutilMesure::Donne_BordGauche() const
{
    return visibles[GAUCHE] ? marques[GAUCHE].x : 0;
}

// The evaluations that measure positions on the scans: crosses, offsets, edges and marks.
void EnregistreProceduresPositions(CDiagnosticManager& manager)
{
    // Each group registers its own evaluations with the manager passed in.
    positions::EnregistreCroix(manager);
    positions::EnregistreDiapo(manager);
    positions::EnregistreCalibrations(manager);
    positions::EnregistreBords(manager);
    positions::EnregistreCodeur(manager);
}
