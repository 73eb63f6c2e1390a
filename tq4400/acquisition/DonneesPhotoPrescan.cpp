#include "acquisition/DonneesPhotoPrescan.h"

#include "acquisition/ManagerDonneesPhoto.h"

CDonneesPhotoPrescan::CDonneesPhotoPrescan(CScannerTq4400* scanner, CManagerDonneesPhoto* manager)
    : CDonneesPhoto(scanner, manager), m_pCalculDMin(std::make_unique<CCalculDMin>(scanner))
{
}

CDonneesPhotoPrescan::~CDonneesPhotoPrescan()
{
    LibereImagesTravail();
}

void CDonneesPhotoPrescan::LibereImagesTravail()
{
    LibereImage(m_BufferAvant);
    LibereImage(m_BufferComplet);
    LibereImage(m_BufferApres);
}

bool CDonneesPhotoPrescan::Initialise()
{
    return false;
}
bool CDonneesPhotoPrescan::EnvoieParametresSCSI()
{
    return false;
}
bool CDonneesPhotoPrescan::InitPhotoAvantLecture()
{
    return false;
}
bool CDonneesPhotoPrescan::TraitementDonnees()
{
    return false;
}
void CDonneesPhotoPrescan::EtatDonnees(::EtatDonnees& etat)
{
    etat.dwErreur = 0xC002;
}
void CDonneesPhotoPrescan::LectureDonnees(::EtatDonnees& etat)
{
    etat.dwErreur = 0xC002;
}
bool CDonneesPhotoPrescan::TraitementDonnees_Reconstruction()
{
    return false;
}
