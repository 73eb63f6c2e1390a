/*
 * Builds a diagnostic from its catalogue row and holds the photos, selections and measures its run
 * works with. The constructor looks up the row and the batch, then Define derives the titles, the
 * settings section and the instructions. Photos and their selection flags sit in a fixed grid of
 * tables, reached through one bounds-checked accessor under a mutex. Measures are reached by name,
 * through a header string whose first token names the set and whose other tokens name the columns.
 */
#include "diag/Diagnostic.h"

#include "diag/DiagnosticManager.h"
#include "diag/TablesDiagnostic.h"

#include "rasterlib/Dib.h"
#include "runtime/Tracer.h"
#include "shell/DiagnosticInterface.h"
#include "shell/LoginManager.h"
#include "toolbase/IniLecture.h"

#include "platform/message_box.h"

#include <cstdio>
#include <utility>

namespace
{

const char* PrefixeTheme(int theme)
{
    switch (theme)
    {
    case 1:
        return "135 ";
    case 2:
        return "APS ";
    case 3:
        return "120 ";
    case 4:
        return "Slide ";
    default:
        return "";
    }
}

const char* PrefixeCategorie(int categorie)
{
    switch (categorie)
    {
    case 2:
        return "Check ";
    case 3:
        return "Valid ";
    case 4:
        return "Debug ";
    default:
        return "";
    }
}

bool SansTitreBatch()
{
    return CLoginManager::Donne_Instance()->Donne_NoBatchInDiagTitle();
}

} // namespace

CDiagnostic::CDiagnostic(int id, CDiagnosticInterface* interface, CDiagnosticManager* owner,
                         CDiagnosticManager* manager)
    : m_nId(id), m_pInterface(interface), m_pOwner(owner), m_pManager(manager)
{
    const SLigneCatalogue* ligne = LigneCatalogue(id);
    if (!ligne)
        return;
    m_strNomCatalogue = ligne->szNom;
    // Set before Define runs, since Define chooses between the batch and the plain form of the
    // names.
    if (const SLigneBatch* batch = BatchDuTest(id))
        m_pBatch = std::make_unique<CDiagBatch>(batch->nType, batch->nModeArret, batch->nReprise);
    Define(ligne->nCategorie, ligne->nTheme, ligne->nGenre, ligne->szTitre, ligne->nCondition, ligne->nMedia,
           static_cast<std::uint8_t>(ligne->nExtraHauteurAps));
}

CDiagnostic::~CDiagnostic()
{
    ReleaseImages();
}

void CDiagnostic::Define(int categorie, int theme, int genre, const char* titre, int condition, int media,
                         std::uint8_t extraHauteurAps)
{
    m_nCategorie = categorie;
    m_nGenre = genre;
    m_nExtraHauteurAps = extraHauteurAps;

    // A null title counts as empty. An empty title falls back to the kind's own, or to the number,
    // such as "ID=48", when the kind has no row.
    const std::string titreCatalogue = titre ? titre : "";
    if (const SGenreProcedure* ligne = GenreProcedure(genre))
        SetProcedure(titreCatalogue.empty() ? ligne->szTitre : titreCatalogue, ligne->szVersion,
                     ligne->nManuel, ligne->szEntete);
    else
        SetProcedure(titreCatalogue.empty() ? "ID=" + std::to_string(m_nId) : titreCatalogue, "1-1-1", 1,
                     "No Measures");

    std::string prefixeTheme = PrefixeTheme(theme);
    if (categorie == 1)
        prefixeTheme += "Cal ";
    const std::string prefixeCategorie = PrefixeCategorie(categorie);
    if (IsBatch())
        m_strNom = prefixeCategorie + prefixeTheme + (SansTitreBatch() ? "[" : "[Batch ") + m_strTitre + "]";
    else
        m_strNom = prefixeCategorie + prefixeTheme + m_strTitre;
    // StartScanCycle reads its parameters in this section, so changing a prefix or a title changes
    // what is looked up. Category 2, theme 1 and the title "Focus" give "Check 135 Focus"; a batch
    // gives "Check 135 Batch: Focus".
    m_strSection = prefixeCategorie + prefixeTheme + (IsBatch() ? "Batch: " : "") + m_strTitre;
    if (IsBatch())
        m_strNom += "-----------";

    m_nTheme = theme;
    m_nCondition = condition;
    m_Media.SetMedium(media);
    m_strInstructions = std::string("1) ") + TexteCondition(condition) + "\n2) " + m_Media.Donne_Nom() + " " +
                        (condition == CONDITION_PASSE_VUE_DIAPO ? "slide" : "film");
    // Must follow SetMedium, which loads the table's own frame count.
    if (condition == CONDITION_PASSE_VUE_DIAPO)
        m_Media.Affecte_NbVues(1);
}

void CDiagnostic::SetProcedure(const std::string& titre, const char* version, int manuel,
                               const std::string& entete)
{
    m_strTitre = titre;
    m_Version = CSmartVersion(version);
    m_nManuel = manuel;
    SetMeasureHeader(entete);
}

void CDiagnostic::SetMeasureHeader(const std::string& entete)
{
    // Emptied first, so that the early return below leaves no names from a former header.
    m_NomsMesures = std::string();
    m_NomsMesures.CountTokens(";");
    CSmartString jetons(entete);
    const int nombre = jetons.CountTokens(";");
    if (nombre <= 1)
    {
        m_Mesures.SetSize(0);
        return;
    }
    // The first token names the set and is not a measure: "Focus;X;Y" has three tokens and gives
    // two measures, with "X;Y;" as the names string.
    m_Mesures.SetSize(nombre - 1);
    m_Mesures.Affecte_Nom(jetons.Donne_Token(0));
    std::string noms;
    for (int i = 1; i < nombre; ++i)
        noms += jetons.Donne_Token(i) + ";";
    m_NomsMesures = noms;
    m_NomsMesures.CountTokens(";");
}

// The column is the number of separators before the name, so in "X;Y;" the measure Y is at
// position 1. The reference returned lets the caller write the value in place.
double& CDiagnostic::GetMeasure(const char* nom)
{
    const int position = m_NomsMesures.CountSeparatorsBefore(nom);
    if (position < 0)
    {
        char texte[256];
        std::snprintf(texte, sizeof texte, "Mesure inconnue '%s'", nom);
        TraceError(GetTracer(), "SCANBenchDiag", __FILE__, __LINE__, "%s", texte);
        platform::message_box(texte, "", MB_OK);
    }
    return *m_Mesures.Donne_pValeur(position);
}

std::string CDiagnostic::GetResultFolder() const
{
    // Without a manager the folder is worked out from the owner, which must then be set because it
    // is dereferenced.
    if (m_pManager)
        return m_pManager->Donne_DossierResultats();
    return CDiagnosticManager::DossierResultats(CDiagnosticManager::Donne_DiagnosticFolder(m_pManager),
                                                *m_pOwner);
}

std::string CDiagnostic::GetResultFileName(const std::string& suffixe) const
{
    return GetResultFolder() + m_pOwner->Donne_NomScanner() + "_" + suffixe;
}

// The one bounds check of the photo grid: null means outside it. It takes no lock, so callers hold
// m_VerrouPhotos while they use the pointer.
const CDiagnostic::SPhoto* CDiagnostic::Photo(int table, int index) const
{
    if (table < 0 || table >= NB_TABLES_PHOTOS || index < 0 || index >= NB_PHOTOS_TABLE)
        return nullptr;
    return &m_Photos[static_cast<std::size_t>(table)][static_cast<std::size_t>(index)];
}

CDiagnostic::SPhoto* CDiagnostic::Photo(int table, int index)
{
    return const_cast<SPhoto*>(std::as_const(*this).Photo(table, index));
}

void CDiagnostic::SetPhoto(int table, int index, CDib* image)
{
    // Ownership is taken at once, so an image meant for a slot outside the grid is freed on
    // return. The replaced image is declared outside the locked block and is destroyed after the
    // mutex is released.
    std::unique_ptr<CDib> garde(image);
    std::unique_ptr<CDib> ancienne;
    {
        std::lock_guard verrou(m_VerrouPhotos);
        if (SPhoto* photo = Photo(table, index))
        {
            ancienne = std::move(photo->image);
            photo->image = std::move(garde);
        }
    }
}

// The grid keeps ownership: the pointer holds only until the slot is replaced or released.
CDib* CDiagnostic::GetPhoto(int table, int index) const
{
    std::lock_guard verrou(m_VerrouPhotos);
    const SPhoto* photo = Photo(table, index);
    return photo ? photo->image.get() : nullptr;
}

void CDiagnostic::SelectPhoto(int table, int index, bool selection)
{
    std::lock_guard verrou(m_VerrouPhotos);
    if (SPhoto* photo = Photo(table, index))
        photo->selection = selection;
}

bool CDiagnostic::IsPhotoSelected(int table, int index) const
{
    std::lock_guard verrou(m_VerrouPhotos);
    const SPhoto* photo = Photo(table, index);
    return photo && photo->selection;
}

void CDiagnostic::ClearSelections(int table)
{
    for (int index = 0; index < NB_PHOTOS_TABLE; ++index)
        SelectPhoto(table, index, false);
}

int CDiagnostic::CountSelected(int table) const
{
    int nombre = 0;
    for (int index = 0; index < NB_PHOTOS_TABLE; ++index)
        nombre += IsPhotoSelected(table, index) ? 1 : 0;
    return nombre;
}

// k counts selected photos from 0. With photos 1 and 4 selected, k=0 gives 1, k=1 gives 4 and k=2
// gives -1.
int CDiagnostic::SelectedIndex(int table, int k) const
{
    for (int index = 0; index < NB_PHOTOS_TABLE && k >= 0; ++index)
        if (IsPhotoSelected(table, index) && k-- == 0)
            return index;
    return -1;
}

int CDiagnostic::LastSelected(int table) const
{
    // The loop stops before 0, so 0 is returned both when only photo 0 is selected and when none
    // is.
    for (int index = NB_PHOTOS_TABLE - 1; index > 0; --index)
        if (IsPhotoSelected(table, index))
            return index;
    return 0;
}

void CDiagnostic::ReleaseImages()
{
    {
        std::lock_guard verrou(m_VerrouPhotos);
        for (auto& table : m_Photos)
            for (SPhoto& photo : table)
            {
                photo.image.reset();
                photo.selection = false;
            }
        m_vOutils.clear();
    }
    m_vImagesMesure.clear();
    m_vObjets.clear();
}

void CDiagnostic::ProgressionAZero()
{
    if (m_pInterface)
        if (CProgressInterface* progression = m_pInterface->Donne_ProgressCtrl())
            progression->SetPos(0);
}
