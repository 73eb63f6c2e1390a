#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "acquisition/DocumentScan.h"
#include "acquisition/DonneesPhoto.h"
#include "acquisition/ReserveBuffers.h"
#include "scanner/NomsImages.h"

class CDib;
struct ALGImage;

struct SDimensionsScan
{
    int nLargeur = 0;
    int nHauteur = 0;
};

// One document scanned at high or middle resolution, colour only; the base of the infrared, slide
// and encoder calibration scan photos. The worker reads its colour data in chunks into one buffer,
// registers it on the prescan and queues it; the treatment thread composes, renders and encodes it
// as JPEG in memory, and the save thread writes the file.
class CDonneesPhotoScan : public CDonneesPhoto
{
  public:
    CDonneesPhotoScan(CScannerTq4400* scanner, CManagerDonneesPhoto* manager);
    ~CDonneesPhotoScan() override;

    bool Initialise() override;
    bool ReInitialise() override;
    bool EnvoieParametresSCSI() override;
    bool InitPhotoAvantLecture() override;
    bool TraitementDonnees() override;
    void EtatDonnees(::EtatDonnees& etat) override;
    void LectureDonnees(::EtatDonnees& etat) override;
    // analyseEcrit: the analysis writes the image file itself, no JPEG is made.
    bool TraitementDonneesDefere(bool analyseEcrit) override;
    // Removes defects from the composed planes before rendering; nothing for colour only.
    virtual void TraitementDonneesDefereSpecifique(CImage3x16Planar& image);
    // Whether that removal changes the planes, so that the image before it is a rendering of its own.
    virtual bool RetireDefauts() const { return false; }
    const CBufferOctets* Donne_BufferDonnees() const { return m_pBufferRGB.get(); }
    bool SauvegardeDonneesDefere() override;
    // Shifts the data by whole lines (direction -1 or +1) and reads the lines that come in; false
    // when the data could not be completed (the photo is then failed).
    virtual bool RecaleLignes(int direction, int lignes);

    // Composes, checks and renders the photo; the rendered bitmap or null.
    std::unique_ptr<CDib> ScanCompo();
    // Registers the scan on the prescan; false when a shift of the data failed.
    bool GestionSumG();
    // The 16-bit values the composed planes of the photo take, the bytes its rendered bitmap and its
    // JPEG may take (its Initialise done): what a scan's buffers are sized for.
    std::size_t Donne_NbValeursPlans() const;
    std::size_t Donne_TailleRendu() const;
    std::size_t Donne_TailleMaxJpeg() const;

    const SDocumentScan& Donne_Document() const { return m_Document; }
    // The names of the scan the photo belongs to, the copy it took at its start: the treatment and save
    // threads name the photo from it whatever the host sets meanwhile. Without one, the scanner's as they
    // stand.
    void Affecte_NomsScan(std::shared_ptr<const noms_images::SNomsScan> noms)
    {
        m_pNomsScan = std::move(noms);
    }
    bool EstDsnu() const { return m_bDsnu; }
    std::uint32_t Donne_HauteurReelle() const { return m_dwHauteurReelle; }
    const CBufferOctets* Donne_BufferJpeg() const { return m_pBufferJpeg.get(); }

  protected:
    // The scan size that corresponds to a photo of cx x cy pixels (0 x 0 when there is none).
    SDimensionsScan Donne_TailleScan(int cx, int cy) const;
    // Motor steps per acquired line of the scan's resolution.
    int PasParLigne() const;
    int Masque() const;
    // The scanner's reserve of colour buffers (none without a manager).
    CReserveBuffers* ReserveCouleur() const;
    // Copies the colour buffer of another photo over this one's (the slide's second pass).
    void CopieBufferDonnees(const CBufferOctets& source);
    std::string CheminImage() const;
    // The folder its file falls in, where its debug files go too.
    std::string DossierImages() const;
    // Renders an image through the analysis; null (with GS error 0xC009) when it could not.
    std::unique_ptr<CDib> RenduAnalyse(CImage3x16Planar& image);
    // Reads octets of a channel's memory at a location after a line shift, waiting up to a second.
    bool LitLignesRecalees(int canal, std::uint32_t location, std::uint8_t* destination,
                           std::uint32_t octets);
    // Shifts a channel's data in buffer by whole lines towards direction and reads the lines the
    // shift leaves to fill; false when the shift does not fit the buffer or the read failed.
    bool RecaleCanal(int canal, CBufferOctets* buffer, int direction, int lignes);
    // Queues the photo for treatment once its data are complete, its encoder data read (with
    // infrared defect removal) and its registration done; false (a GS error pending) otherwise.
    virtual bool TermineAcquisition();
    // Gives the raw data back to the scanner's reserve once the photo is treated.
    virtual void LibereDonneesBrutes();

    CReserveBuffers::Buffer m_pBufferRGB;
    std::uint32_t m_dwOffsetDejaTransfere = 0;
    std::uint32_t m_dwHauteurReelle = 0;
    CReserveBuffers::Buffer m_pBufferJpeg;
    std::unique_ptr<CDib> m_pDibResultat;
    bool m_bAttentePartielle = true;
    std::uint64_t m_DebutAttentePartielle = 0;
    bool m_bDsnu = false;
    SDocumentScan m_Document;
    std::shared_ptr<const noms_images::SNomsScan> m_pNomsScan;

  private:
    // What the stages of a composition share: the scan's resolution and carrier, its channel shift
    // (8 / steps per line), the composed size, and where its file and debug files go.
    struct SCompo
    {
        int masque = 0;
        int type = -1;
        std::uint32_t direction = 0;
        int f = 0;
        int largeur = 0;
        int hauteur = 0;
        std::string chemin;
        std::string dossier;
    };

    SCompo PrepareCompo() const;
    // Recomputes the DSNU look-up tables when the photo's calibration set is not the one they hold.
    void PrepareTablesDsnu(const SCompo& compo);
    // The colour buffer into the planes, realigned and corrected; false (a GS error set) without data.
    bool ComposePlans(const SCompo& compo, CImage3x16Planar& image);
    void PasseEnNoirEtBlanc(CImage3x16Planar& image) const;
    void CapteBrutDib(const SCompo& compo, const CImage3x16Planar& image) const;
    // Crops the planes to the lines the film really gave.
    void AjusteHauteurReelle(CImage3x16Planar& image) const;
    // The size of the debug files: the scan size of the photo, within the planes.
    SDimensionsScan TailleDump(const SCompo& compo, const CImage3x16Planar& image) const;
    void EcritPlansDebug(const SCompo& compo, const CImage3x16Planar& image, SDimensionsScan dump) const;
    // Defect removal and the rendering, with the image before the removal shown where it is asked for.
    std::unique_ptr<CDib> RenduApresRetraitDefauts(const SCompo& compo, CImage3x16Planar& image);
    void MontreAvantRetraitDefauts(const SCompo& compo, CDib& avant) const;
    void EcritLutDebug(const SCompo& compo, SDimensionsScan dump) const;
};
