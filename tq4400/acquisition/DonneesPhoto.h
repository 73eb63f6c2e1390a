#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/AllocateurPlans.h"
#include "acquisition/ParamPhotoScan.h"
#include "image/DescripteurImage.h"
#include "scanner/BufferOctets.h"
#include "toolbase/Purify.h"

class CInterfaceAutoBalance;
class CLutIndirecte;
class CManagerDonneesPhoto;
class CScanProcess;
class CScannerTq4400;

// The answer of a data-state query: bytes to read now (0 none) and an error (0, or the GS error
// that ends the photo).
struct EtatDonnees
{
    std::uint32_t dwTailleTransfert = 0;
    std::uint32_t dwErreur = 0;
};

// Three 16-bit planes (red, green, blue) of width x height values in one allocation, which keeps
// its capacity (and what it held) when the planes shrink and grow again.
struct CImage3x16Planar
{
    using Valeurs = std::vector<std::uint16_t, AllocateurPlans<std::uint16_t>>;

    CImage3x16Planar() = default;
    // Planes whose allocations compteur counts.
    explicit CImage3x16Planar(std::atomic<std::uint64_t>* compteur)
        : valeurs(AllocateurPlans<std::uint16_t>(compteur))
    {
    }

    int nLargeur = 0;
    int nHauteur = 0;
    Valeurs valeurs;

    std::uint16_t* Plan(int canal) { return valeurs.data() + static_cast<std::size_t>(canal) * Taille(); }
    const std::uint16_t* Plan(int canal) const
    {
        return valeurs.data() + static_cast<std::size_t>(canal) * Taille();
    }
    std::size_t Taille() const
    {
        return static_cast<std::size_t>(nLargeur) * static_cast<std::size_t>(nHauteur);
    }
};

// Shifts of a realignment: an offset in words and the red, green and blue rows in lines.
struct SDecalagesCanaux
{
    int nOffset = 0;
    int nRouge = 2;
    int nVert = 1;
    int nBleu = 0;

    int Plus() const;
    int Moins() const;
};

// One acquisition step of one photo. The worker drives it through its virtual operations; the
// photo data manager owns it. The base keeps what every step shares and the routines on the
// scanner's packed pixel words (red bits 31..22, green 21..12, blue the 12-bit field 11..0).
class CDonneesPhoto : public CPurify
{
  public:
    CDonneesPhoto(CScannerTq4400* scanner, CManagerDonneesPhoto* manager);
    ~CDonneesPhoto() override;

    CDonneesPhoto(const CDonneesPhoto&) = delete;
    CDonneesPhoto& operator=(const CDonneesPhoto&) = delete;

    // Prepares the photo at the cycle's start; false stops the start.
    virtual bool Initialise() = 0;
    // Re-arms the photo for a new read of its block.
    virtual bool ReInitialise() = 0;
    // The per-photo tables of a prescan-type block.
    virtual bool EnvoieParametresSCSI() = 0;
    // Where the scanner stores the photo's data.
    virtual bool InitPhotoAvantLecture() = 0;
    virtual bool TraitementDonnees() = 0;
    // Whether the photo, read whole, must wait before TraitementDonnees for the scanner to record more
    // of its block (the carriage held still just past its last rows). None in the base.
    virtual bool AttendSuiteBloc() { return false; }
    // Reads what is ready: 0 or the GS error that ends the photo.
    virtual int AttenteEtLectureDonnees();
    virtual bool Donne_bFlagTermine() const { return m_bFlagTermine; }
    virtual void EtatDonneesCanaux(::EtatDonnees& etat) { EtatDonnees(etat); }
    virtual void LectureDonneesCanaux(::EtatDonnees& etat) { LectureDonnees(etat); }
    virtual void EtatDonnees(::EtatDonnees& etat) = 0;
    virtual void LectureDonnees(::EtatDonnees& etat) = 0;
    virtual bool EstDestructible() const { return true; }
    // The work of a scanned photo after its data are read, on the treatment thread (analyseEcrit:
    // the analysis writes the image file itself) and on the save thread. None in the base.
    virtual bool TraitementDonneesDefere(bool /*analyseEcrit*/) { return true; }
    virtual bool SauvegardeDonneesDefere() { return true; }

    int Donne_Index() const { return m_nIndex; }
    void Affecte_Index(int index) { m_nIndex = index; }
    int Donne_NumeroAcquisition() const { return m_nNumeroAcquisition; }
    void Affecte_NumeroAcquisition(int numero) { m_nNumeroAcquisition = numero; }
    int Donne_SetCalibration() const { return m_nSetCalibration; }
    void Affecte_InterfaceAnalyse(const CInterfaceAutoBalance* analyse) { m_pAnalyse = analyse; }
    const SParamPhotoScan& Donne_ParamPhoto() const { return m_ParamPhoto; }
    SParamPhotoScan& ParamPhoto() { return m_ParamPhoto; }
    int Donne_PixelsParLigne() const { return m_nPixelsParLigne; }
    CScanProcess* Donne_ScanProcess() const { return m_pScanProcess; }
    const std::string& Donne_RepertoireTravail() const { return m_strRepertoire; }

    // Realigns the colour rows in place: output word k takes each channel from word
    // k + offset + shift x ppl while the largest shift stays inside the buffer.
    static void RecaleCanaux(std::uint32_t* mots, std::uint32_t nbMots, int ppl, const SDecalagesCanaux& d,
                             SDescripteurImage& sortie);
    // Realigns and splits each line into the part before the useful pixels, the useful part and
    // the rest; every image gets pixels of its own. A line that doesn't split gives zeroed before
    // and after descriptors and the in-place realignment of a copy.
    static void DecoupeLignes(const std::uint32_t* mots, std::uint32_t nbMots, int ppl, int avant, int utiles,
                              const SDecalagesCanaux& d, SDescripteurImage& imageAvant,
                              SDescripteurImage& imageComplete, SDescripteurImage& imageApres);
    // Joins raw buffers in order and realigns them; the descriptor owns the joined words.
    static void AssembleEtRecale(const std::vector<std::unique_ptr<CBufferOctets>>& buffers, int ppl,
                                 const SDecalagesCanaux& d, SDescripteurImage& sortie);
    static void AssembleEtDecoupe(const std::vector<std::unique_ptr<CBufferOctets>>& buffers, int ppl,
                                  int avant, int utiles, const SDecalagesCanaux& d,
                                  SDescripteurImage& imageAvant, SDescripteurImage& imageComplete,
                                  SDescripteurImage& imageApres);
    // The three 16-bit planes of a scan, realigned on the way; the DSNU tables when given, then
    // the black offsets of each pixel (a ring of packed words, entry j for CCD pixel j) unless
    // sansPrnu, which only scales by 4.
    static void FillImage3x16PlanarAvecPrnu(std::uint32_t* mots, std::uint32_t nbMots, int ppl, int largeur,
                                            int hauteur, const SDecalagesCanaux& d, const CLutIndirecte* dsnu,
                                            const std::uint32_t* offsetsNoirs, int nbOffsets, bool sansPrnu,
                                            CImage3x16Planar& image);
    // Frees the pixels of a descriptor this code allocated and clears it.
    static void LibereImage(SDescripteurImage& image);

  protected:
    // Whether the worker held the scanner paused for the treatment at some time since the tick depuis: no
    // data come meanwhile, and the time-outs on the scanner's data restart when it resumes.
    bool EstScannerEnPauseDepuis(std::uint64_t depuis) const;
    // The light-path calibration of a prescan-type pass, between the current carrier's hooks.
    bool CalibrePrescan();
    // Points the scanner's infrared and colour memory at the photo's LBA record, for a strip pass
    // (named passe in the log); false without a record or when the scanner refused.
    bool PlaceLbaBande(const char* passe);
    // Reads the block that is ready into a new raw buffer of the strip.
    void LitBlocBande(::EtatDonnees& etat);

    CScannerTq4400* m_pScanner;
    CManagerDonneesPhoto* m_pManager;
    std::string m_strRepertoire;
    int m_nIndex = -1;
    int m_nNumeroAcquisition = 0;
    int m_nSetCalibration = 0;
    const CInterfaceAutoBalance* m_pAnalyse = nullptr;
    CScanProcess* m_pScanProcess = nullptr;
    bool m_bFlagTermine = false;
    int m_nPixelsParLigne = 0;
    SParamPhotoScan m_ParamPhoto;
    int m_nPixelsAvant = 0;
    int m_nPixelsUtiles = 0;
    std::vector<std::unique_ptr<CBufferOctets>> m_vBuffers; // raw data blocks, in reading order

  private:
    // The wait for the photo's data: since when nothing came, and the last poll (a longer gap between two
    // polls, a pause or a block started again, starts the wait over).
    std::uint64_t m_DebutAttenteDonnees = 0;
    std::uint64_t m_DernierePollDonnees = 0;
};
