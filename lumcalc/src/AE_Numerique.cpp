/*
 * Runs the exposure calculation for digital photos. Lecture_INI must come first: it loads the
 * boundary and parameters, builds the log table and creates the contrast equaliser that InitPhoto
 * hands to each photo. ProcessLutPhoto then calculates one photo, turns the exposure curve into
 * 1024-entry tables in m_AEOutput and, if the photo has an equalisation curve, folds both into the
 * photo's own 256-entry output curve.
 */
#include "lumcalc/AE_Numerique.h"

#include "PhotoCore.h"
#include "TableExposition.h"

#include "rasterfx/EgalisationContraste.h"
#include "rasterlib/Dib.h"
#include "rasterlib/LUT.h"

#include "toolbase/Ini.h"
#include "toolbase/IniLecture.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr const char* SECTION_EGALISATION = "EGALISATION";

unsigned char niveauLog(int i, int gris128)
{
    // Log scale centred on 128: with gris128 at 78, 128 gives 78 and 64 gives 47.9, stored as 47.
    // For 0 the logarithm is minus infinity, which the clamp turns into 0.
    const double v = std::log10(i / 128.0) * 100.0 + gris128;
    if (std::isnan(v))
        return 0;
    return static_cast<unsigned char>(std::clamp(v, 0.0, 255.0));
}

} // namespace

CAE_Numerique::CAE_Numerique() = default;

// The copy gets its own equaliser and boundary. An active pointer to the source's own boundary is
// redirected to the new one, so m_pBoundaryPhotoPropre has to be declared before m_pBoundaryPhoto
// in the class; any other pointer stays shared.
CAE_Numerique::CAE_Numerique(const CAE_Numerique& other)
    : CAEBase(other), m_LutLog(other.m_LutLog),
      m_pEgalisation(other.m_pEgalisation ? std::make_unique<CEgalisationContraste>(*other.m_pEgalisation)
                                          : nullptr),
      m_pBoundaryPhotoPropre(other.m_pBoundaryPhotoPropre
                                 ? std::make_unique<CBoundary>(*other.m_pBoundaryPhotoPropre)
                                 : nullptr),
      m_pBoundaryPhoto(other.m_pBoundaryPhoto == other.m_pBoundaryPhotoPropre.get()
                           ? m_pBoundaryPhotoPropre.get()
                           : other.m_pBoundaryPhoto)
{
}

CAE_Numerique::~CAE_Numerique() = default;

bool CAE_Numerique::Lecture_INI(const char* constantsFile, const char* boundaryFile)
{
    if (!CAEBase::Lecture_INI(constantsFile, boundaryFile))
        return false;
    CIniLecture ini(constantsFile, CAEParam::SECTION);
    int numero = 0;
    ini.Donne(&numero, "NUMERIC_BOUNDARY_PHOTO", 0);
    m_pBoundaryPhotoPropre = std::make_unique<CBoundary>();
    m_pBoundaryPhotoPropre->Lecture_INI(boundaryFile, "BOUNDARY_PHOTO", lumcalc::NumeroBoundary(numero));
    m_pBoundaryPhoto = m_pBoundaryPhotoPropre.get();

    lumcalc::LectureLutSource(constantsFile, *m_pAEParam);
    m_pAEParam->Echange_INI(constantsFile, eIniLecture);
    // After Echange_INI, because the table is built from the Gris128_1 value it reads.
    CalculLutLog();

    int type = 0;
    int noir = 100;
    int blanc = 100;
    ini.Donne(&type, "TYPE_EGALISATION", 0, SECTION_EGALISATION);
    ini.Donne(&noir, "PC_NOIR", 100, SECTION_EGALISATION);
    ini.Donne(&blanc, "PC_BLANC", 100, SECTION_EGALISATION);
    m_pEgalisation =
        std::make_unique<CEgalisationContraste>(static_cast<CEgalisationContraste::eType>(type), noir, blanc);
    return true;
}

void CAE_Numerique::Sauvegarde_INI(const char* constantsFile)
{
    m_pAEParam->Echange_INI(constantsFile, eIniEcriture);
    if (!m_pEgalisation)
        return;
    CIni ini(constantsFile, SECTION_EGALISATION);
    ini.Affecte(static_cast<int>(m_pEgalisation->Donne_TypeEgalisation()), "TYPE_EGALISATION");
    ini.Affecte(m_pEgalisation->Donne_PCNoir(), "PC_NOIR");
    ini.Affecte(m_pEgalisation->Donne_PCBlanc(), "PC_BLANC");
}

void CAE_Numerique::CalculLutLog()
{
    const int gris128 = m_pAEParam->GetGris128_1();
    for (int i = 0; i < 256; ++i)
    {
        const unsigned char v = niveauLog(i, gris128);
        m_LutLog.m_LutRouge.m_Lut[i] = v;
        m_LutLog.m_LutVert.m_Lut[i] = v;
        m_LutLog.m_LutBleu.m_Lut[i] = v;
    }
}

void CAE_Numerique::InitPhoto(CPhotoAE* photo, CDib* image)
{
    if (photo)
        photo->InitDib(image, m_pEgalisation.get(), &m_LutLog);
}

std::unique_ptr<CDib> CAE_Numerique::ProcessLutPhoto(CPhotoAE* photo, bool rotated,
                                                     [[maybe_unused]] int forcedDensity)
{
    if (!photo || !photo->Donne_pDibPrescanBascule())
        return nullptr;
    // A copy is calculated and returned, so the photo's prescan keeps its pixels.
    auto resultat = std::make_unique<CDib>(*photo->Donne_pDibPrescanBascule());
    lumcalc::CAEVar var;
    lumcalc::SEntreesPhoto entrees;
    entrees.bRotation = rotated;
    entrees.BoundaryPhoto = m_pBoundaryPhoto;
    entrees.Input = photo->Donne_AEInput();
    lumcalc::CalculAEPhoto(*m_pAEParam, var, m_AEOutput, *resultat, entrees);

    const int gris128 = m_pAEParam->GetGris128_1();
    const CLUT10* courbes[3] = {&m_AEOutput.LutExposition.m_LutRouge, &m_AEOutput.LutExposition.m_LutVert,
                                &m_AEOutput.LutExposition.m_LutBleu};
    for (int p = 0; p < CLUT10::TAILLE; ++p)
    {
        int q = 0;
        if (p > 0)
        {
            // Same log formula as niveauLog on a scale four times finer: 512 stands for 128, and
            // with gris128 at 78 it gives 312. Entry 0 skips the formula and keeps index 0.
            const double v = (std::log10(p / 512.0) * 100.0 + gris128) * 4.0;
            q = static_cast<int>(std::clamp(std::trunc(v), 0.0, static_cast<double>(CLUT10::VALEUR_MAX)));
        }
        for (int c = 0; c < 3; ++c)
            m_AEOutput.TableExposition[c][p] = static_cast<unsigned char>(courbes[c]->Index(q) / 4);
    }
    // Smoothed before the averaging below, so the photo's curve is built from the smoothed tables.
    lumcalc::LisseTables(m_AEOutput.TableExposition);

    const CLUT* egalisation = photo->Donne_pLutEgalisation();
    // Without an equalisation curve the photo's output curve is left as it was.
    if (!egalisation)
        return resultat;
    CLUT* sorties[3] = {&photo->Donne_pLutAE()->m_LutRouge, &photo->Donne_pLutAE()->m_LutVert,
                        &photo->Donne_pLutAE()->m_LutBleu};
    for (int c = 0; c < 3; ++c)
    {
        unsigned char t[256];
        for (int k = 0; k < 256; ++k)
        {
            const unsigned char* table = m_AEOutput.TableExposition[c];
            // Four neighbouring 10-bit entries make one 8-bit entry: k = 10 averages 40 to 43.
            t[k] = static_cast<unsigned char>(
                (table[4 * k] + table[4 * k + 1] + table[4 * k + 2] + table[4 * k + 3]) / 4);
        }
        // Equalisation applies first, exposure second: if it sends 50 to 60, entry 50 receives
        // t[60].
        for (int k = 0; k < 256; ++k)
            sorties[c]->m_Lut[k] = t[egalisation->m_Lut[k]];
    }
    return resultat;
}
