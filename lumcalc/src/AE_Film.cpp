/*
 * Runs the exposure calculation for film. Lecture_INI loads the boundaries, the inversion table
 * and the parameters, then PrepareAnalyseFilm readies a whole roll: film curves, automatic curves,
 * then the neutral centre. ProcessLutPhoto works photo by photo on that shared state, leaving its
 * figures in m_AEOutput and its final tables in TableExposition. The active boundaries are plain
 * pointers into the four owned ones, switched by SetConfigNegatif and SetConfigPositif.
 */
#include "lumcalc/AE_Film.h"

#include "CleIni.h"
#include "PhotoCore.h"
#include "TableExposition.h"

#include "rasterlib/Dib.h"

#include "toolbase/IniLecture.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr const char* FORMAT_POINTS = "V%d";
constexpr const char* SECTION_POSI_NEGA = "LUT_POSI_NEGA";

} // namespace

// Starts with a plain inversion, 0 giving VALEUR_MAX and VALEUR_MAX giving 0, which holds until
// Lecture_INI overwrites it.
CAE_Film::CAE_Film() : m_SystemeNega(CLUT10::TAILLE)
{
    for (int i = 0; i < CLUT10::TAILLE; ++i)
        m_SystemeNega[i] = static_cast<std::uint16_t>(CLUT10::VALEUR_MAX - i);
}

CAE_Film::CAE_Film(const CAE_Film& other)
    : CAEBase(other), m_LutBasculeAvecND(other.m_LutBasculeAvecND),
      m_LutBasculeSansND(other.m_LutBasculeSansND), m_LutBasculeAutoAvecND(other.m_LutBasculeAutoAvecND),
      m_LutBasculeAutoSansND(other.m_LutBasculeAutoSansND), m_bBasculeAutoValide(other.m_bBasculeAutoValide),
      m_bBasculeAuto(other.m_bBasculeAuto), m_bMonoVue(other.m_bMonoVue), m_aR(other.m_aR), m_aB(other.m_aB),
      m_TypeScanner(other.m_TypeScanner), m_SystemeNega(other.m_SystemeNega)
{
    std::copy(std::begin(other.m_NeutreFilm), std::end(other.m_NeutreFilm), m_NeutreFilm);
    std::copy(std::begin(other.m_DeltaND), std::end(other.m_DeltaND), m_DeltaND);
    // Boundaries not loaded yet are null and stay null in the copy.
    auto copie = [](const std::unique_ptr<CBoundary>& b)
    { return b ? std::make_unique<CBoundary>(*b) : nullptr; };
    m_BoundaryPhotoNegatif = copie(other.m_BoundaryPhotoNegatif);
    m_BoundaryPhotoPositif = copie(other.m_BoundaryPhotoPositif);
    m_BoundaryFilmNegatif = copie(other.m_BoundaryFilmNegatif);
    m_BoundaryFilmPositif = copie(other.m_BoundaryFilmPositif);
    // Must follow the four copies above, since Correspondant returns the pointers they have just
    // created.
    m_pBoundaryPhoto = Correspondant(other, other.m_pBoundaryPhoto);
    m_pBoundaryFilm = Correspondant(other, other.m_pBoundaryFilm);
}

CAE_Film::~CAE_Film() = default;

// A boundary the other calculator owns maps to this one's copy; one it only points
// at stays shared, as its owner is elsewhere.
CBoundary* CAE_Film::Correspondant(const CAE_Film& other, CBoundary* pointer) const
{
    // A null pointer gives null whichever branch takes it, because a null owner was copied as
    // null.
    if (pointer == other.m_BoundaryPhotoNegatif.get())
        return m_BoundaryPhotoNegatif.get();
    if (pointer == other.m_BoundaryPhotoPositif.get())
        return m_BoundaryPhotoPositif.get();
    if (pointer == other.m_BoundaryFilmNegatif.get())
        return m_BoundaryFilmNegatif.get();
    if (pointer == other.m_BoundaryFilmPositif.get())
        return m_BoundaryFilmPositif.get();
    return pointer;
}

std::unique_ptr<CBoundary> CAE_Film::LectureBoundary(const char* constantsFile, const char* boundaryFile,
                                                     const char* key, const char* section) const
{
    // The constants file only says which boundary to use; its data comes from the boundary file.
    // With no such key the number is 0 before NumeroBoundary converts it.
    CIniLecture ini(constantsFile, CAEParam::SECTION);
    int numero = 0;
    ini.Donne(&numero, key, 0);
    auto boundary = std::make_unique<CBoundary>();
    boundary->Lecture_INI(boundaryFile, section, lumcalc::NumeroBoundary(numero));
    return boundary;
}

bool CAE_Film::Lecture_INI(const char* constantsFile, const char* boundaryFile)
{
    // Stops before anything is replaced, so a missing file leaves the loaded settings usable.
    if (!CAEBase::Lecture_INI(constantsFile, boundaryFile))
        return false;
    m_BoundaryPhotoNegatif =
        LectureBoundary(constantsFile, boundaryFile, "NEGATIF_BOUNDARY_PHOTO", SECTION_BOUNDARY_PHOTO);
    m_BoundaryFilmNegatif =
        LectureBoundary(constantsFile, boundaryFile, "NEGATIF_BOUNDARY_FILM", SECTION_BOUNDARY_FILM);
    m_BoundaryPhotoPositif =
        LectureBoundary(constantsFile, boundaryFile, "POSITIF_BOUNDARY_PHOTO", SECTION_BOUNDARY_PHOTO);
    m_BoundaryFilmPositif =
        LectureBoundary(constantsFile, boundaryFile, "POSITIF_BOUNDARY_FILM", SECTION_BOUNDARY_FILM);
    // The assignments above freed any earlier boundaries, so the active pointers must be taken
    // again here. A reload therefore also returns to the negative configuration.
    SetConfigNegatif();

    lumcalc::LectureLutSource(constantsFile, *m_pAEParam);

    CLUT10 transposition;
    transposition.Lecture_INI_Interpole(constantsFile, SECTION_POSI_NEGA, FORMAT_POINTS);
    std::copy(std::begin(transposition.m_Lut), std::end(transposition.m_Lut), m_SystemeNega.begin());

    m_pAEParam->Echange_INI(constantsFile, eIniLecture);
    return true;
}

void CAE_Film::Sauvegarde_INI(const char* constantsFile)
{
    m_pAEParam->Echange_INI(constantsFile, eIniEcriture);
}

void CAE_Film::SetConfigNegatif()
{
    // Null until Lecture_INI has loaded the boundaries; the calculator keeps ownership.
    m_pBoundaryPhoto = m_BoundaryPhotoNegatif.get();
    m_pBoundaryFilm = m_BoundaryFilmNegatif.get();
    m_pAEParam->SetbAnalyseFilm(true);
}

void CAE_Film::SetConfigPositif()
{
    m_pBoundaryPhoto = m_BoundaryPhotoPositif.get();
    m_pBoundaryFilm = m_BoundaryFilmPositif.get();
    m_pAEParam->SetbAnalyseFilm(false);
}

const std::uint16_t* CAE_Film::TranspositionSystemeNega([[maybe_unused]] bool unused) const
{
    // Points into the calculator's own table, so it must not outlive it, and the next Lecture_INI
    // rewrites the contents in place.
    return m_SystemeNega.data();
}

void CAE_Film::InitPhoto(CPhotoAE* photo, CDib* image)
{
    if (photo)
        photo->InitDib(image, nullptr, nullptr);
}

void CAE_Film::PrepareAnalyseFilm(CPhotoAEArray* photos, const char* basculeFile, bool load, bool apply)
{
    const CPhotoAEArray vide;
    const CPhotoAEArray& liste = photos ? *photos : vide;
    if (load)
    {
        // Before CalculLutBasculeAuto, which uses the DELTA_ND value read here.
        ChargeLutBascule(basculeFile);
        CalculLutBasculeAuto(liste, 0, liste.size());
        Affecte_bBasculeAuto(true);
    }
    if (apply)
    {
        for (CPhotoAE* photo : liste)
        {
            if (!photo)
                continue;
            photo->InitDib(nullptr, nullptr, nullptr);
            AppliqueLutBascule(photo->Donne_pDibPrescanBascule());
            AppliqueLutBascule(photo->Donne_pDibPrescanAnalyse());
        }
    }
    // Last, because it measures the analysis images the curves have just changed and skips photos
    // that CalculRatios marked invalid.
    CalculCentreNeutre(liste, 0, liste.size());
}

// Prescans get the with-ND curves regardless of bAvecND, which is looked at in CourbeBasculeTable.
void CAE_Film::AppliqueLutBascule(CDib* image) const
{
    (BasculeAuto() ? m_LutBasculeAutoAvecND : m_LutBasculeAvecND).Process(image);
}

void CAE_Film::ProcessLutDeltaDensite(CPhotoAE* photo)
{
    if (!photo || !photo->Donne_pDibPrescanBascule())
        return;
    // The calculation works on a throwaway copy: the prescan stays as it was and the result is
    // read from m_AEOutput.
    CDib copie(*photo->Donne_pDibPrescanBascule());
    lumcalc::CAEVar var;
    lumcalc::SEntreesPhoto entrees;
    std::copy(std::begin(m_NeutreFilm), std::end(m_NeutreFilm), entrees.CentreNeutre);
    entrees.BoundaryPhoto = m_pBoundaryPhoto;
    entrees.Input = photo->Donne_AEInput();
    entrees.bDensiteSeule = true;
    lumcalc::CalculAEPhoto(*m_pAEParam, var, m_AEOutput, copie, entrees);
}

std::unique_ptr<CDib> CAE_Film::ProcessLutPhoto(CPhotoAE* photo, bool rotated, int forcedDensity)
{
    if (!photo || !photo->Donne_pDibPrescanBascule())
        return nullptr;
    auto resultat = std::make_unique<CDib>(*photo->Donne_pDibPrescanBascule());
    lumcalc::CAEVar var;
    lumcalc::SEntreesPhoto entrees;
    entrees.bRotation = rotated;
    std::copy(std::begin(m_NeutreFilm), std::end(m_NeutreFilm), entrees.CentreNeutre);
    entrees.BoundaryPhoto = m_pBoundaryPhoto;
    entrees.Input = photo->Donne_AEInput();
    entrees.DensiteForcee = forcedDensity;
    lumcalc::CalculAEPhoto(*m_pAEParam, var, m_AEOutput, *resultat, entrees);

    CLUT10_Coul composee;
    // Stays after CalculAEPhoto, because the choice of curve depends on bAvecND in m_AEOutput. An
    // unknown scanner type gives null, and composee then keeps its initial state.
    if (const CLUT_Coul* bascule = CourbeBasculeTable())
        composee = *bascule;
    composee *= m_AEOutput.LutExposition;
    RempliTable(composee);
    lumcalc::LisseTables(m_AEOutput.TableExposition);
    return resultat;
}

const CLUT_Coul* CAE_Film::CourbeBasculeTable() const
{
    const bool automatique = BasculeAuto();
    switch (m_TypeScanner)
    {
    case eTypeScannerLog:
    case eTypeScannerLogBis:
        if (m_AEOutput.bAvecND)
            return automatique ? &m_LutBasculeAutoAvecND : &m_LutBasculeAvecND;
        return automatique ? &m_LutBasculeAutoSansND : &m_LutBasculeSansND;
    case eTypeScannerLineaire:
        return automatique ? &m_LutBasculeAutoAvecND : &m_LutBasculeAvecND;
    default:
        return nullptr;
    }
}

void CAE_Film::RempliTable(const CLUT10_Coul& composee)
{
    const bool logarithmique = m_TypeScanner == eTypeScannerLog || m_TypeScanner == eTypeScannerLogBis;
    // For other scanner types TableExposition keeps its previous contents.
    if (!logarithmique && m_TypeScanner != eTypeScannerLineaire)
        return;
    const CLUT10* courbes[3] = {&composee.m_LutRouge, &composee.m_LutVert, &composee.m_LutBleu};
    for (int p = 0; p < CLUT10::TAILLE; ++p)
    {
        int q = p;
        if (logarithmique)
        {
            // Converts a linear reading to a log position, brighter meaning lower: 1023 gives 0,
            // 102 gives 408 and 4 gives 982. At 1 the formula gives 1228, hence the cap, and 0 is
            // read as 1 to avoid dividing by zero.
            const double v = std::log10(1023.0 / std::max(p, 1)) * 102000.0 / 250.0;
            q = v > CLUT10::VALEUR_MAX ? CLUT10::VALEUR_MAX : static_cast<int>(v);
        }
        // Dividing by 4 brings a 10-bit level down to a byte, 1023 becoming 255.
        for (int c = 0; c < 3; ++c)
            m_AEOutput.TableExposition[c][p] = static_cast<unsigned char>(courbes[c]->Index(q) / 4);
    }
}
