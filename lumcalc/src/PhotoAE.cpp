/*
 * Keeps one photo's exposure settings together with the images derived from its prescan. InitDib
 * builds the chain: a copy of the prescan, an equalised version, a working copy of that and a
 * small image for analysis. Without equaliser or curve the first two are one shared object, and
 * copying preserves that sharing. FreeAE drops the images and the equalisation table but leaves
 * the settings.
 */
#include "lumcalc/PhotoAE.h"

#include "rasterfx/EgalisationContraste.h"
#include "rasterlib/Dib.h"
#include "rasterlib/LUT.h"
#include "rasterlib/RectInterieur.h"

#include <algorithm>

namespace
{

template <typename T> std::unique_ptr<T> copie(const std::unique_ptr<T>& source)
{
    return source ? std::make_unique<T>(*source) : nullptr;
}

// Copying the shared pointer itself would leave two photos working on the same pixels, so the
// image is duplicated; null stays null.
std::shared_ptr<CDib> copie(const std::shared_ptr<CDib>& source)
{
    return source ? std::make_shared<CDib>(*source) : nullptr;
}

} // namespace

CPhotoAE::CPhotoAE() = default;

// If the source's equalised image is its prescan, the new object points to its own prescan copy
// instead of duplicating the pixels again. That reads m_pDibPrescan, which must therefore be
// initialised first.
CPhotoAE::CPhotoAE(const CPhotoAE& other)
    : CPurify(other), m_bAE(other.m_bAE), m_pDibPrescan(copie(other.m_pDibPrescan)),
      m_pDibPrescanLogEgalisee(other.m_pDibPrescanLogEgalisee == other.m_pDibPrescan
                                   ? m_pDibPrescan
                                   : copie(other.m_pDibPrescanLogEgalisee)),
      m_pDibPrescanBascule(copie(other.m_pDibPrescanBascule)),
      m_pDibPrescanAnalyse(copie(other.m_pDibPrescanAnalyse)), m_SpotDensite(other.m_SpotDensite),
      m_DeltaSpotDensite(other.m_DeltaSpotDensite), m_PourCent(other.m_PourCent), m_bValide(other.m_bValide),
      m_DeltaDensiteMerix(other.m_DeltaDensiteMerix), m_pLutEgalisation(copie(other.m_pLutEgalisation)),
      m_LutAE(other.m_LutAE), m_EtatImprimable(other.m_EtatImprimable), m_Indice(other.m_Indice)
{
    std::copy(std::begin(other.m_DSpotC), std::end(other.m_DSpotC), std::begin(m_DSpotC));
}

// Takes over the settings and the prescan, but not the derived images or the equalisation table:
// those are freed and stay null until InitDib gets an image. The self-assignment test is
// essential, because FreeAE would otherwise destroy the source before it is copied.
CPhotoAE& CPhotoAE::operator=(const CPhotoAE& other)
{
    if (this == &other)
        return *this;
    m_bAE = other.m_bAE;
    m_LutAE = other.m_LutAE;
    m_SpotDensite = other.m_SpotDensite;
    m_DeltaSpotDensite = other.m_DeltaSpotDensite;
    std::copy(std::begin(other.m_DSpotC), std::end(other.m_DSpotC), std::begin(m_DSpotC));
    m_PourCent = other.m_PourCent;
    m_EtatImprimable = other.m_EtatImprimable;
    m_DeltaDensiteMerix = other.m_DeltaDensiteMerix;
    m_bValide = other.m_bValide;
    FreeAE();
    m_pDibPrescan = copie(other.m_pDibPrescan);
    m_Indice = 0;
    return *this;
}

CPhotoAE::~CPhotoAE() = default;

void CPhotoAE::Affecte_DSpotC(int value, int index)
{
    if (index >= 0 && index < 3)
        m_DSpotC[index] = value;
}

int CPhotoAE::Donne_DSpotC(int index) const
{
    return index >= 0 && index < 3 ? m_DSpotC[index] : 0;
}

CAEInput CPhotoAE::Donne_AEInput() const
{
    CAEInput input;
    input.SpotDensite = m_SpotDensite;
    input.DeltaSpotDensite = m_DeltaSpotDensite;
    std::copy(std::begin(m_DSpotC), std::end(m_DSpotC), std::begin(input.DSpotC));
    input.PourCent = m_PourCent;
    return input;
}

void CPhotoAE::Affecte_DeltaDensiteMerix(int value, int state)
{
    m_DeltaDensiteMerix = value;
    m_EtatImprimable = state;
}

bool CPhotoAE::Est_NonNul_DSpotC() const
{
    return m_DSpotC[0] != 0 || m_DSpotC[1] != 0 || m_DSpotC[2] != 0;
}

// A null or invalid image leaves the current ones untouched.
void CPhotoAE::Affecte_pDibOriginaleAE(CDib* image)
{
    if (image && image->IsOK())
        InitDib(image, nullptr, nullptr);
}

void CPhotoAE::FreeAE()
{
    m_pDibPrescan.reset();
    m_pDibPrescanLogEgalisee.reset();
    m_pDibPrescanBascule.reset();
    m_pDibPrescanAnalyse.reset();
    m_pLutEgalisation.reset();
}

bool CPhotoAE::Sauvegarde_LutAE(const char* file)
{
    if (!file || !*file)
        return false;
    m_LutAE.Sauvegarde_INI(file, nullptr);
    return true;
}

// Both flags together store the colour spots and ignore spotDensity; densityFlag alone stores a
// new density and restarts its correction at 0. Without colourFlag, delta then adds up as long as
// a spot exists: a new density with delta 5 followed by a call with no flags and delta -2 leaves
// 3.
void CPhotoAE::MAJ_InfosSpot(long spotDensity, long delta, const int colourSpots[3], bool densityFlag,
                             bool colourFlag)
{
    if (densityFlag && colourFlag)
    {
        m_PourCent = 100;
        if (colourSpots)
            std::copy(colourSpots, colourSpots + 3, std::begin(m_DSpotC));
    }
    else if (densityFlag)
    {
        m_SpotDensite = spotDensity;
        m_DeltaSpotDensite = 0;
    }
    if (delta == 0)
        return;
    if (colourFlag)
        m_PourCent = std::clamp(m_PourCent, 0, 100);
    else if (m_SpotDensite != SANS_SPOT)
        m_DeltaSpotDensite += delta;
}

// The image is copied and stays the caller's. With a null or invalid one, the working and analysis
// images are rebuilt from the equalised image already held, if there is one.
void CPhotoAE::InitDib(CDib* image, CEgalisationContraste* equaliser, const CLUT_Coul* curve)
{
    if (image && image->IsOK())
    {
        m_pDibPrescan = std::make_shared<CDib>(*image);
        if (!equaliser && !curve)
        {
            // The equalised image would be a second copy of the same pixels.
            m_pDibPrescanLogEgalisee = m_pDibPrescan;
        }
        else
        {
            auto egalisee = std::make_shared<CDib>(*image);
            if (equaliser)
            {
                // The equaliser runs before the curve, so the curve acts on equalised levels.
                equaliser->Process(egalisee.get());
                if (const CLUT* lut = equaliser->Donne_pLUT())
                    m_pLutEgalisation = std::make_unique<CLUT>(*lut);
            }
            if (curve)
                curve->Process(egalisee.get());
            m_pDibPrescanLogEgalisee = std::move(egalisee);
        }
    }
    // Cleared before the early return, so neither can outlive the image it was made from.
    m_pDibPrescanBascule.reset();
    m_pDibPrescanAnalyse.reset();
    if (!m_pDibPrescanLogEgalisee)
        return;

    m_pDibPrescanBascule = std::make_unique<CDib>(*m_pDibPrescanLogEgalisee);
    // The analysed image is the small one: resampled straight from the pixels, where a copy of them
    // would be made (the bitmap in the copy's place if it cannot be).
    const CDib& source = *m_pDibPrescanLogEgalisee;
    if (m_pDibPrescanBascule->IsOK())
    {
        const int largeur = source.Width();
        const int hauteur = source.Height();
        // The box is turned to match the photo; a square photo takes the upright one.
        const CRect boite = largeur > hauteur ? CRect(0, 0, LARGEUR_ANALYSE, HAUTEUR_ANALYSE)
                                              : CRect(0, 0, HAUTEUR_ANALYSE, LARGEUR_ANALYSE);
        const CRectInterieur interieur(boite, largeur, hauteur, e_Place_Centre);
        m_pDibPrescanAnalyse =
            source.CopieReechantillonneeNN(interieur.m_Rect.Width(), interieur.m_Rect.Height());
    }
    // Callers thus get an analysis image whenever an equalised one exists, but in this case it has
    // full size.
    if (!m_pDibPrescanAnalyse)
        m_pDibPrescanAnalyse = std::make_unique<CDib>(source);
}
