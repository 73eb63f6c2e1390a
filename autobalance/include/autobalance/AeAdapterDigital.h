#pragma once

#include "spotmeasure/SettingsSpotChouchou.h"

#include <memory>

class CAE_Numerique;
class CDib;
class CPhotoAE;

// The automatic exposure of one digital image at a time: read the settings once,
// then per image hand over a bitmap, measure its spots, ask for the rendered bitmap
// and free the photo. The bitmap handed over stays the caller's.
class CAeAdapterDigital
{
  public:
    CAeAdapterDigital();
    ~CAeAdapterDigital();
    CAeAdapterDigital(const CAeAdapterDigital&) = delete;
    CAeAdapterDigital& operator=(const CAeAdapterDigital&) = delete;

    virtual void Lecture_INI(const char* constantsPath, const char* boundaryPath);
    // An absent or invalid bitmap keeps the current photo.
    virtual void InitPhoto(CDib* image);
    virtual void AutoBalance(SSettingsSpotChouchou* spots);
    // A new bitmap that the caller owns; null without a photo.
    virtual std::unique_ptr<CDib> RenduImage();
    virtual void FreePhoto();

    CPhotoAE* Donne_pPhoto() const { return m_pPhoto.get(); }
    CAE_Numerique* Donne_pCalculateur() const { return m_pCalculateur.get(); }

  private:
    std::unique_ptr<CAE_Numerique> m_pCalculateur;
    std::unique_ptr<CPhotoAE> m_pPhoto;
};
