#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/BandeBrute.h"
#include "acquisition/CalculDMin.h"
#include "acquisition/DonneesPhoto.h"
#include "scanner/DxCode.h"

class CContexteFseg;
class CDib;
class CDonneesMagnetiqueAPS;
class CPhotoPrescan;
struct SFsegParamDecoup;

// The width and height of the scan that matches a prescanned photo (0 x 0: none).
struct STailleScan
{
    int cx = 0;
    int cy = 0;
};

// The prescan of a whole film strip (or of the slide window): calibrates and programs the scanner,
// reads the strip in blocks, rebuilds and corrects it, then turns it into the scanner's documents.
// The cutting, the documents, the film's minimum density, the frame numbering, the magnetic data
// and the hand-over to the analysis live in their own source file; they work on the protected
// state below.
class CDonneesPhotoPrescan : public CDonneesPhoto
{
  public:
    // The APS film beside the picture is read too: the picture band starts this many lines later.
    static constexpr int DECALAGE_APS = 750;
    static constexpr int MAX_POSITIONS_APS = 40;

    CDonneesPhotoPrescan(CScannerTq4400* scanner, CManagerDonneesPhoto* manager);
    ~CDonneesPhotoPrescan() override;

    bool Initialise() override;
    bool ReInitialise() override { return Initialise(); }
    bool EnvoieParametresSCSI() override;
    bool InitPhotoAvantLecture() override;
    bool TraitementDonnees() override;
    void EtatDonnees(::EtatDonnees& etat) override;
    void LectureDonnees(::EtatDonnees& etat) override;
    // Joins, realigns and corrects the strip, counts the APS frames, cuts the photos and hands
    // the strip to the scanner; false when a step failed.
    virtual bool TraitementDonnees_Reconstruction();

    // ---- the documents of the strip
    // Cuts the photos of the complete image with the frame cutter and makes their documents.
    bool Decoupage();
    // Fetches the cut photos of the cutter's last search into documents, finds the film's minimum
    // density and numbers the photos; 0 or a negative code.
    std::int32_t GestionDMin(const CContexteFseg& contexte);
    // Numbers the documents from the edge code; false when the numbering is not valid.
    bool GestionCodeBarre2();
    // The APS magnetic data of each document; true for other films.
    bool ScanMagnet();
    // Hands the documents to the host's image analysis; false when the analysis refused.
    bool AnalyseDocuments();

    // The window of a strip or slide prescan into a photo's parameters; false without a film
    // carrier. pixelsAvant and pixelsUtiles give how a widened line splits.
    static bool CalculeFenetre(CScannerTq4400& scanner, SParamPhotoScan& param, int& pixelsParLigne,
                               int& pixelsAvant, int& pixelsUtiles);
    // The scan size of a prescanned photo of cx x cy pixels.
    STailleScan Donne_TailleScan(int cx, int cy) const;

    const SDescripteurImage& Donne_BufferComplet() const { return m_BufferComplet; }
    const SDescripteurImage& Donne_BufferAvant() const { return m_BufferAvant; }
    const SDescripteurImage& Donne_BufferApres() const { return m_BufferApres; }
    const std::vector<SDescripteurImage>& Donne_Cadres() const { return m_vCadres; }
    int Donne_NbPositionsAps() const { return m_nNbPositionsAps; }
    const std::array<std::int32_t, MAX_POSITIONS_APS>& Donne_PositionsAps() const { return m_PositionsAps; }
    CCalculDMin& Donne_CalculDMin() { return *m_pCalculDMin; }

  protected:
    // The scanner's acquisition mode: 0 for the driver's own acquisitions, 1 to 4 calibrations.
    int ModeCalibration() const;
    bool EstModeDebug(std::uint32_t bits) const;
    // The folder (ending with a separator) that prefixes every debug file name.
    std::string RepertoireDebug() const;
    // The current carrier's type, -1 without a carrier.
    int TypePasseVue() const;
    int MasqueResolution() const;

    bool GestionSumG();
    // Counts the APS frames on the picture band and keeps their centres when the count is one
    // of the film lengths.
    void CompteFramesAps();
    // The APS frame finder over an 8-bit image of the band: the count and the centres (rows, plus
    // decalage); false when it failed.
    virtual bool TrouveCentresAps(const std::uint8_t* image, int largeur, int hauteur, int& compte,
                                  std::array<std::int32_t, MAX_POSITIONS_APS>& positions, int decalage);
    // Black and photo response correction of the picture band, in place.
    void CorrigeNoir();
    // The three images side by side as a new 24-bit bitmap; null when there is nothing to show.
    std::unique_ptr<CDib> DibBandeComplete() const;
    void LibereBuffers();
    void LibereImagesTravail();
    // The strip's words into the three images: realigned in place into the picture band when its
    // lines are all picture, else split; the raw words are given back either way.
    void DecoupeBande(const SDecalagesCanaux& decalages);

    // The cutting's variants and steps.
    enum eDecoupage
    {
        eDecoupage135,
        eDecoupageAps,
        eDecoupage120,
        eDecoupageCalibration,
    };
    std::int32_t DecoupageFseg(const CContexteFseg& contexte, eDecoupage variante);
    std::int32_t ChoisitTaille120(void* handle, SFsegParamDecoup& param);
    std::array<std::int32_t, MAX_POSITIONS_APS> PositionsApsSurBande() const;
    void PlaceDocumentsAps();
    std::int32_t DecoupageDiapo();
    bool CalculeDMinFilm();
    void SauveBandeDx();
    void LitTramesMagnetiques(CPhotoPrescan& document, const CDonneesMagnetiqueAPS& record);

    std::unique_ptr<CCalculDMin> m_pCalculDMin;
    // The strip's raw words as the blocks come in.
    CBandeBrute m_Bande;
    // The reconstruction's working images: the film on one side of the picture (APS only), the
    // picture band and the other side (APS only). The photo owns their pixels while it runs.
    SDescripteurImage m_BufferAvant{};
    SDescripteurImage m_BufferComplet{};
    SDescripteurImage m_BufferApres{};
    // The frames found by the cutting, in strip order; their pixels go to the documents.
    std::vector<SDescripteurImage> m_vCadres;
    // The expected APS photo centres found on the strip, passed on to the cutting.
    std::array<std::int32_t, MAX_POSITIONS_APS> m_PositionsAps{};
    int m_nNbPositionsAps = 0;
};
