#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "image/DescripteurImage.h"

class CLutIndirecte;
class CScannerTq4400;
class CVecteurDonneesCodeur;
class CVecteurSumG;

// Where one photo's data lies in the data of its acquisition block.
struct SLba
{
    std::int32_t nOffsetRGB = 0; // bytes
    std::int32_t nOffsetIR = 0;  // bytes
    std::int32_t nOffsetLigne = 0;
    std::int32_t nOffsetLigneInitial = 0;
    std::int32_t nOffsetLigneMax = 0;
};

// The encoder data of one acquisition block and the indexes of the photos acquired under it.
class CCodeurBloc
{
  public:
    explicit CCodeurBloc(std::unique_ptr<CVecteurDonneesCodeur> vecteur);
    ~CCodeurBloc();

    CVecteurDonneesCodeur* Donne_Vecteur() const { return m_pVecteur.get(); }
    // The worker reads the block's encoder data again as each of its photos ends, while the treatment
    // thread may still place an earlier photo's infrared rows with it: each holds the block while it uses
    // the data.
    std::unique_lock<std::mutex> Verrouille() const { return std::unique_lock<std::mutex>(m_Verrou); }
    const std::vector<int>& Donne_Photos() const { return m_vPhotos; }
    void AjoutePhoto(int index);
    // True when the index was listed.
    bool RetirePhoto(int index);

  private:
    std::unique_ptr<CVecteurDonneesCodeur> m_pVecteur;
    mutable std::mutex m_Verrou;
    std::vector<int> m_vPhotos;
};

// What the photos of one cycle share: the LBA of each photo, the encoder table of the blocks,
// the progress of the data read, the strip kept from the pre-prescan, the SumG vector and the
// DSNU look-up table.
class CScanProcess
{
  public:
    explicit CScanProcess(CScannerTq4400* scanner);
    virtual ~CScanProcess();

    CScanProcess(const CScanProcess&) = delete;
    CScanProcess& operator=(const CScanProcess&) = delete;

    // Frees the kept strip.
    void Reinitialise();
    // The scan process owns the pixels of a descriptor given to it.
    void Affecte_ImageConservee(const SDescripteurImage& image);
    void Donne_ImageConservee(SDescripteurImage& image) const { image = m_ImageConservee; }

    void DimensionneLBA(int nb);
    int Donne_NbLBA() const { return static_cast<int>(m_vLba.size()); }
    void Affecte_LBA(int index, std::int32_t rgb, std::int32_t ir, std::int32_t ligne, std::int32_t max);
    void Copie_LBA(int index, const SLba& lba) { m_vLba.at(static_cast<std::size_t>(index)) = lba; }
    SLba& Donne_LBA(int index) { return m_vLba.at(static_cast<std::size_t>(index)); }
    // Windows are (begin, end) motor positions.
    void Calcule_LBA(int index, std::int32_t blocDebut, std::int32_t blocFin, std::int32_t refDebut,
                     std::int32_t refFin, std::int32_t photoDebut, std::int32_t photoFin, int pixelsParLigne,
                     int direction, int pasParLigne);
    // Moves the data of the photos from premier on by decalage lines, each record held within its
    // own range; returns the shift applied to the first.
    int DecaleLBA(int premier, int decalage, int pixelsParLigne);

    void Affecte_TailleALire(std::int32_t octets);
    // Progress of the scan's data, posted by the scanner object when it changes.
    void AjouteLu(std::int32_t octets);
    int Donne_Pourcentage() const;

    // Encoder table: one record per scan block, its position the block's encoder id. A record
    // whose photos are all gone is deleted and its slot left empty, so ids stay valid. The treatment
    // thread takes a treated photo out while the worker looks up the block of the photo it reads: the
    // table and the records' photo lists are used under the table's lock. A record stays while a photo
    // it lists is read or treated.
    int AjouteCodeur(std::unique_ptr<CVecteurDonneesCodeur> vecteur);
    void AjoutePhotoCodeur(int id, int index);
    void VideCodeurs();
    void RetirePhotoCodeurs(int index);
    int Donne_NbCodeurs() const;
    CCodeurBloc* Donne_Codeur(int id) const;
    // The kept record of the block that holds photo index, null when none does.
    CCodeurBloc* Donne_CodeurDePhoto(int index) const;

    // The SumG vector and its registered users; the vector goes with its last user.
    CVecteurSumG* Donne_VecteurSumG() const { return m_pSumG.get(); }
    void EnregistreUtilisateurSumG(int utilisateur);
    void DesenregistreUtilisateurSumG(int utilisateur);
    CLutIndirecte* Donne_LutIndirecte() const { return m_pLut.get(); }

  private:
    std::vector<SLba> m_vLba;
    CCodeurBloc* CodeurSansVerrou(int id) const;

    mutable std::mutex m_VerrouCodeurs;
    std::vector<std::unique_ptr<CCodeurBloc>> m_vCodeurs;
    CScannerTq4400* m_pScanner;
    std::unique_ptr<CVecteurSumG> m_pSumG;
    std::vector<int> m_vUtilisateursSumG;
    std::int32_t m_nTotalALire = 0;
    std::int32_t m_nLu = 0;
    std::unique_ptr<CLutIndirecte> m_pLut;
    SDescripteurImage m_ImageConservee;
};
