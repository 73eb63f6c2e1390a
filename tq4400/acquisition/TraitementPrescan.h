#pragma once

#include <string>
#include <utility>
#include <vector>

#include "image/DescripteurImage.h"
#include "toolbase/Purify.h"

class CInterfaceAutoBalance;
class CScannerTq4400;
struct STailleScan;

// Frames the photos of a film again on the strip the scanner kept after its prescan, without a new
// acquisition: the largest regular layout, the documents re-cut by their framing offsets, or the
// host's own positions. It rebuilds the scanner's documents and runs the analysis again.
class CTraitementPrescan : public CPurify
{
  public:
    // The picture band of an APS strip that is not handled as a strip starts this many lines in.
    static constexpr int DECALAGE_APS = 750;

    CTraitementPrescan(CScannerTq4400* scanner, const CInterfaceAutoBalance* analyse);
    ~CTraitementPrescan() override;

    CTraitementPrescan(const CTraitementPrescan&) = delete;
    CTraitementPrescan& operator=(const CTraitementPrescan&) = delete;

    // maximum: the largest number of regular photos; otherwise the documents are re-cut.
    bool TraitementDonnees_Reconstruction(const SDescripteurImage& bande, bool maximum);
    // The host's (begin, end) rows, ascending, each pair on the strip.
    bool TraitementDonnees_ReconstructionCustomFraming(const SDescripteurImage& bande,
                                                       const std::vector<std::pair<int, int>>& positions);
    // Always true; a refusal of the analysis is reported through the scanner's GS error.
    bool TraitementDonnees_Analyse();

    // The scan size of a prescanned photo of cx x cy pixels.
    STailleScan Donne_TailleScan(int cx, int cy) const;

  private:
    bool DispositionMaximale(const SDescripteurImage& bande);
    bool Recadrage(const SDescripteurImage& bande);
    // Sets GS error 0xC011 and answers false.
    bool Echec() const;
    bool EstApsDecale() const;
    // The strip's picture band: DECALAGE_APS lines later on a shifted APS strip.
    bool BandeUtile(const SDescripteurImage& bande, SDescripteurImage& utile) const;

    CScannerTq4400* m_pScanner;
    const CInterfaceAutoBalance* m_pAnalyse;
    std::vector<SDescripteurImage> m_vCadres;
    std::string m_strRepertoire;
};
