#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "algframe/ALGImage.h"
#include "carriers/ParamPasseVue.h"
#include "fseg/FsegInterface.h"
#include "fseg/ParamDecoup.h"
#include "image/DescripteurImage.h"

class CInterfaceAutoBalance;
class CPhotoPrescan;
class CScannerInterface;
class CScannerTq4400;
struct STailleScan;

// The steps that the prescan's cutting and the re-framing of a kept strip share: the frame cutter's
// context and records, the documents made from its cut images, and the hand-over to the analysis.

constexpr int GS_ERROR_SW_MAGNETIC_DATA = 0xC012;
constexpr int GS_ERROR_SW_CALIBRATION_FILM_TOO_SHORT = 0xC015;
constexpr int GS_ERROR_SW_DMIN_FILM = 0xC017;

// The film-size ratios of 120 film, ended by 0.0; ratio 0 is the reference of the parameter set.
extern const float RATIOS_FILM_120[8];
// The ratio index of a selected 120 document size (2 -> 1, 3 -> 0, 4 -> 2, ... 8 -> 6, others 0).
int IndexRatio120(int tailleDocument);
// The document size of a ratio index (0 -> 3, 1 -> 2, 2 -> 4, ... 6 -> 8, others 0).
int TailleDepuisIndexRatio120(int index);

// The cutter's parameter record from a carrier's set and nominal photo size.
SFsegParamDecoup ParamFseg(const ParamDecoup& decoupage, const TaillePhoto& taille);
// A strip as the cutter reads it (one channel of packed words).
ALGImage ImageBande(const SDescripteurImage& bande);
// A cut photo (packed words).
ALGImage ImagePhoto(const SDescripteurImage& photo);
// The frame of a photo record: its rows, size and quality, no pixels yet.
SDescripteurImage CadreDepuisFseg(const SFsegPhotoInfo& info);

// One frame-cutter context over a strip, destroyed with the object. The strip's pixels must
// outlive it.
class CContexteFseg
{
  public:
    explicit CContexteFseg(const SDescripteurImage& bande);
    ~CContexteFseg();

    CContexteFseg(const CContexteFseg&) = delete;
    CContexteFseg& operator=(const CContexteFseg&) = delete;

    FSEG_HANDLE Handle() const { return m_Handle; }
    // Null context, or a context the cutter refuses: a negative code.
    std::int32_t Verifie() const;
    // The switches of a search, in the cutter's order; the first negative code.
    std::int32_t Reglages(int media, int recadrageAuto, int compacteur, int positions,
                          int operationImage) const;
    // The photo records of the last search as frames; a negative code.
    std::int32_t LitCadres(std::vector<SDescripteurImage>& cadres) const;
    // Fetches cut image i into the frame's new pixels; a negative code leaves it without.
    std::int32_t CoupeImage(int i, SDescripteurImage& cadre) const;

  private:
    FSEG_HANDLE m_Handle = nullptr;
    std::uint64_t m_nPixelsBande = 0;
};

// Debug output of the cut photos: the bits of the constants file's debug word that ask for it.
struct SEcrituresDebug
{
    bool brut32 = false;    // packed words of each photo
    bool planar16 = false;  // the three 16-bit planes
    bool planarIS = false;  // the integral-density planes
    std::string repertoire; // the folder, ending with a separator
};
SEcrituresDebug EcrituresDebug(const CScannerTq4400& scanner, bool avecIS);
void EcritPhotoDebug(const SEcrituresDebug& debug, int index, const SDescripteurImage& photo);

bool EstModeDebugScanner(const CScannerTq4400& scanner, std::uint32_t bits);

// The scan size of a kept document of cx x cy prescan pixels (0 x 0 when there is none): 120 film
// turns the prescan's own size, the other films take the carrier's nominal photo. trace120: log the
// 120 sizes too (the re-framing does).
STailleScan TailleScanConservee(const CScannerTq4400& scanner, int cx, int cy, bool trace120);

// For each frame, fetches its cut image, hands it to the client's raw prescan catch when one is
// given, and appends a document that takes it over; document rows move by decalage. Stops at the
// first negative code, which it returns.
std::int32_t FaitDocuments(const CContexteFseg& contexte, std::vector<SDescripteurImage>& cadres,
                           std::vector<std::unique_ptr<CPhotoPrescan>>& documents, int decalage,
                           const SEcrituresDebug& debug, CScannerInterface* client = nullptr);

// Frees each document's bitmap and pixels, then the documents.
void LibereDocuments(std::vector<std::unique_ptr<CPhotoPrescan>>& documents);

// How the documents are handed to the analysis: the prescan computes each photo's channel minima
// and asks for analysis 0, the re-framing for analysis 1.
struct SOptionsAnalyse
{
    bool minimaCanaux = true;
    std::int32_t requete1 = 0;
};

// Hands every document to the host's analysis in the order open film, add each image, close film,
// process, read back each photo's result. False (GS error 0xC009, action 5 set) when the analysis
// refuses the film, an image or the processing; true with no document.
// tailleScan gives the scan size of the first document's prescan size.
bool AnalyseDocuments(CScannerTq4400& scanner, const CInterfaceAutoBalance* analyse,
                      const std::function<STailleScan(int cx, int cy)>& tailleScan,
                      const SOptionsAnalyse& options);
