#pragma once

#include <cstdint>
#include <memory>

#include "acquisition/DonneesPhotoScan.h"

class CDib;
class CSpkManager;

// A scan photo with infrared defect removal: it also reads the scanner's infrared channel (one byte
// per pixel), rebuilds from it an 8-bit infrared image registered on the colour rows through the
// encoder data of its block, and has the defect-removal library correct the colour planes with it.
class CDonneesPhotoScanIR : public CDonneesPhotoScan
{
  public:
    // 60 MiB: more infrared data announced than the scanner can hold is an overflow.
    static constexpr std::uint32_t MAX_DONNEES_IR = 62914560;

    CDonneesPhotoScanIR(CScannerTq4400* scanner, CManagerDonneesPhoto* manager, const CSpkManager* spk);
    ~CDonneesPhotoScanIR() override;

    bool Initialise() override;
    bool ReInitialise() override;
    bool InitPhotoAvantLecture() override;
    int AttenteEtLectureDonnees() override;
    bool Donne_bFlagTermine() const override { return m_bFlagTermine && m_bIRComplet; }
    // The infrared channel; the colour channel is read through CDonneesPhotoScan's.
    void EtatDonnees(::EtatDonnees& etat) override;
    void LectureDonnees(::EtatDonnees& etat) override;
    void EtatDonneesCanaux(::EtatDonnees& etat) override { EtatDonnees(etat); }
    void LectureDonneesCanaux(::EtatDonnees& etat) override { LectureDonnees(etat); }
    void TraitementDonneesDefereSpecifique(CImage3x16Planar& image) override;
    bool RetireDefauts() const override { return true; }
    bool RecaleLignes(int direction, int lignes) override;
    // A photo whose read ended while the worker held the scanner paused waits for the encoder records
    // of its block to reach past its last rows, or for the block's sweep to end.
    bool AttendSuiteBloc() override;

    // Rows of the infrared bitmap from the raw infrared lines that saw the same film as the colour
    // rows; false (GS error 0xC014) when the encoder data could not place a row.
    bool ReconstructionDibIR(CDib& dib, const std::uint16_t* compensation);
    const CBufferOctets* Donne_BufferIR() const { return m_pBufferIR.get(); }

  protected:
    bool TermineAcquisition() override;
    void LibereDonneesBrutes() override;

  private:
    // The last colour line of the block that the registration and the infrared rows of the photo may
    // use.
    int DerniereLigneBloc() const;

    bool m_bIRComplet = false;
    std::uint32_t m_dwOffsetDejaTransfereIR = 0;
    CReserveBuffers::Buffer m_pBufferIR;
    bool m_bAttentePartielleIR = true;
    std::uint64_t m_DebutAttentePartielleIR = 0;
    std::uint64_t m_DebutLecture = 0; // tick of the photo's last InitPhotoAvantLecture
    const CSpkManager* m_pSpk;
};
