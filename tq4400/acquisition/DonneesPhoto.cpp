#include "acquisition/DonneesPhoto.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "acquisition/ManagerDonneesPhoto.h"
#include "acquisition/ScanProcess.h"

int SDecalagesCanaux::Plus() const
{
    return std::max({nRouge, nVert, nBleu});
}

int SDecalagesCanaux::Moins() const
{
    return std::min({nRouge, nVert, nBleu});
}

CDonneesPhoto::CDonneesPhoto(CScannerTq4400* scanner, CManagerDonneesPhoto* manager)
    : m_pScanner(scanner), m_pManager(manager),
      m_pScanProcess(manager ? &manager->Donne_ScanProcess() : nullptr)
{
    std::error_code erreur;
    m_strRepertoire = std::filesystem::current_path(erreur).string();
}

CDonneesPhoto::~CDonneesPhoto()
{
    if (m_pScanProcess)
        m_pScanProcess->RetirePhotoCodeurs(m_nIndex);
}

int CDonneesPhoto::AttenteEtLectureDonnees()
{
    ::EtatDonnees etat;
    EtatDonneesCanaux(etat);
    if (etat.dwErreur != 0)
        return static_cast<int>(etat.dwErreur);
    if (etat.dwTailleTransfert != 0)
        LectureDonneesCanaux(etat);
    return static_cast<int>(etat.dwErreur);
}
