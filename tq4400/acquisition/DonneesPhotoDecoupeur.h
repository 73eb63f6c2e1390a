#pragma once

#include <utility>
#include <vector>

#include "acquisition/DonneesPhoto.h"

// The photo data of a re-framing cycle: nothing is read from the scanner, its data is the strip
// the scanner kept after its last prescan, framed again by a CTraitementPrescan.
class CDonneesPhotoDecoupeur : public CDonneesPhoto
{
  public:
    // maximum: lay out the largest number of regular photos instead of re-cutting the documents.
    CDonneesPhotoDecoupeur(CScannerTq4400* scanner, CManagerDonneesPhoto* manager, bool maximum);
    // The host's (begin, end) rows, ascending, on the strip.
    CDonneesPhotoDecoupeur(CScannerTq4400* scanner, CManagerDonneesPhoto* manager,
                           std::vector<std::pair<int, int>> positions);
    ~CDonneesPhotoDecoupeur() override;

    bool Initialise() override;
    bool ReInitialise() override { return true; }
    bool EnvoieParametresSCSI() override { return true; }
    bool InitPhotoAvantLecture() override { return true; }
    bool TraitementDonnees() override;
    bool Donne_bFlagTermine() const override { return true; }
    // One byte to "read" while the strip is not taken yet.
    void EtatDonnees(::EtatDonnees& etat) override;
    // Takes the scanner's kept strip; error 0xC011 when it keeps none.
    void LectureDonnees(::EtatDonnees& etat) override;

    const SDescripteurImage& Donne_Bande() const { return m_Bande; }
    bool EstMaximum() const { return m_bMaximum; }
    const std::vector<std::pair<int, int>>& Donne_Positions() const { return m_vPositions; }

  private:
    SDescripteurImage m_Bande{}; // the pixels stay the scanner's
    bool m_bMaximum = false;
    std::vector<std::pair<int, int>> m_vPositions;
};
