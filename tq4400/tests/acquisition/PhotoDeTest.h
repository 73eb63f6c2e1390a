/*
 * Supplies the tests with a photo whose index, resolution mask and RGB window are set by hand, and
 * whose processing steps do nothing.
 */
#pragma once

#include "acquisition/DonneesPhoto.h"

// A photo with given acquisition parameters and nothing to read.
class CPhotoParametree : public CDonneesPhoto
{
  public:
    CPhotoParametree(int index, std::int32_t debut, std::int32_t fin, CManagerDonneesPhoto* manager = nullptr)
        : CDonneesPhoto(nullptr, manager)
    {
        m_nIndex = index;
        m_ParamPhoto.nIndexPhoto = index;
        m_ParamPhoto.nMasqueResolution = 2;
        // Only the RGB window is filled; the infrared one keeps its default, which the block tests
        // read as no infrared.
        m_ParamPhoto.Fenetre[CANAL_RGB] = {debut, fin, 0};
    }
    void AffecteSetCalibration(int set) { m_nSetCalibration = set; }
    bool Initialise() override { return true; }
    bool ReInitialise() override { return true; }
    bool EnvoieParametresSCSI() override { return true; }
    bool InitPhotoAvantLecture() override { return true; }
    bool TraitementDonnees() override { return true; }
    void EtatDonnees(::EtatDonnees&) override {}
    void LectureDonnees(::EtatDonnees&) override {}
};
