/*
 * Runs the exposure calculator on one photo at a time. InitPhoto builds the photo's state from a
 * bitmap, AutoBalance corrects it from the measured spots, and RenduImage renders the result.
 * Until InitPhoto has accepted an image, AutoBalance does nothing and RenduImage returns null.
 */
#include "autobalance/AeAdapterDigital.h"

#include "autobalance/AppliqueSpots.h"

#include "spotmeasure/MesureSpots.h"

#include "lumcalc/AE_Numerique.h"
#include "lumcalc/PhotoAE.h"

#include "rasterlib/Dib.h"

CAeAdapterDigital::CAeAdapterDigital() : m_pCalculateur(std::make_unique<CAE_Numerique>()) {}

CAeAdapterDigital::~CAeAdapterDigital() = default;

void CAeAdapterDigital::Lecture_INI(const char* constantsPath, const char* boundaryPath)
{
    m_pCalculateur->Lecture_INI(constantsPath, boundaryPath);
}

void CAeAdapterDigital::InitPhoto(CDib* image)
{
    if (!image || !image->IsOK())
        return;
    // An invalid image has already returned, so it leaves the previous photo in place; only a
    // valid one replaces it.
    FreePhoto();
    m_pPhoto = std::make_unique<CPhotoAE>();
    m_pPhoto->Affecte_bAE(true);
    m_pPhoto->Affecte_pDibOriginaleAE(image);
    m_pCalculateur->InitPhoto(m_pPhoto.get(), image);
}

void CAeAdapterDigital::AutoBalance(SSettingsSpotChouchou* spots)
{
    if (!m_pPhoto)
        return;
    if (MesureSpots(m_pPhoto->Donne_pDibPrescanBascule(), spots))
        AppliqueSpots(m_pPhoto.get(), spots);
}

std::unique_ptr<CDib> CAeAdapterDigital::RenduImage()
{
    if (!m_pCalculateur || !m_pPhoto)
        return nullptr;
    return m_pCalculateur->ProcessLutPhoto(m_pPhoto.get(), false, -999);
}

void CAeAdapterDigital::FreePhoto()
{
    if (!m_pPhoto)
        return;
    m_pPhoto->FreeAE();
    m_pPhoto.reset();
}
