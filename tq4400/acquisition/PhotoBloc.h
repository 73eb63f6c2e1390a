#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CDonneesPhoto;
class CScanProcess;

// One acquisition block: photos acquired in one continuous pass of the film, whose lines must fit
// the scanner memory. The photos are not owned.
class CPhotoBloc
{
  public:
    CPhotoBloc(int maxPhotos, int pasParLigne, int maxLignes);

    // Room for one more photo, parameters compatible with the last one, lines that still fit.
    bool PeutAjouter(const CDonneesPhoto* photo) const;
    void Ajoute(CDonneesPhoto* photo) { m_vPhotos.push_back(photo); }
    int Donne_NbPhotos() const { return static_cast<int>(m_vPhotos.size()); }
    CDonneesPhoto* Donne_Photo(int i) const;
    bool Contient(const CDonneesPhoto* photo) const;
    // The block's window of a channel (0 RGB, 1 infrared), margins included.
    std::pair<std::int32_t, std::int32_t> Donne_Fenetre(int canal) const;
    // The lines the block would span with the photo added, margins included.
    int Donne_NbLignesAvec(const CDonneesPhoto* photo) const;

  private:
    int Marge(std::int64_t lignes) const;

    std::vector<CDonneesPhoto*> m_vPhotos;
    int m_nMaxPhotos;
    int m_nPasParLigne;
    int m_nMaxLignes;
};

// The blocks of a cycle, built greedily in the order the photos come, and the cursor of the
// acquisition (current block, current photo in it). For scans each block gets an encoder data
// vector in the scan process's encoder table.
class CPhotoBlocManager
{
  public:
    CPhotoBlocManager();
    ~CPhotoBlocManager();

    CPhotoBlocManager(const CPhotoBlocManager&) = delete;
    CPhotoBlocManager& operator=(const CPhotoBlocManager&) = delete;

    void New(int maxPhotos, int pasParLigne, int maxLignes, CScanProcess* scanProcess, int typePasseVue);
    void Ajoute(CDonneesPhoto* photo);
    void AjoutePrescan(CDonneesPhoto* photo);
    int Count() const { return static_cast<int>(m_vBlocs.size()); }
    CPhotoBloc* Donne_Bloc(int i) const;
    int Donne_IndexBlocCourant() const { return m_nBlocCourant; }
    CPhotoBloc* Donne_BlocCourant() const { return Donne_Bloc(m_nBlocCourant); }
    CDonneesPhoto* Donne_PhotoCourante() const;
    void Avance();
    CPhotoBloc* Donne_BlocContenant(const CDonneesPhoto* photo) const;
    void RazIndexPhoto() { m_nPhotoCourante = 0; }
    void Vide() { m_vBlocs.clear(); }
    int Donne_IdCodeur() const { return m_nIdCodeur; }

  private:
    // The last block when it takes the photo, else a new one (with encoder work for scans).
    void Place(CDonneesPhoto* photo, bool scan);

    std::vector<std::unique_ptr<CPhotoBloc>> m_vBlocs;
    int m_nMaxPhotos = 0;
    int m_nPasParLigne = 0;
    int m_nMaxLignes = 0;
    int m_nPhotoCourante = 0;
    int m_nBlocCourant = 0;
    CScanProcess* m_pScanProcess = nullptr;
    int m_nTypePasseVue = -1;
    int m_nIdCodeur = -1;
};
