/*
 * Keeps a film carrier's tuning in memory, as one record for each of four resolutions plus values
 * shared by them all. Lecture_INI fills it from the INI files or saves the shared settings, and
 * the accessors then serve it to callers, mostly as copies. The centring offset and the timings
 * are tied: changing the offset through its setter shifts every resolution's window and, through
 * the carrier pointer, asks for a calibration. The other setters just store what they are given.
 */
#pragma once

#include <array>
#include <cstdint>

#include "carriers/ParamAcqIntensite.h"
#include "fseg/ParamDecoup.h"
#include "link/ConsignesPV.h"
#include "link/GainsADC.h"
#include "link/TimingsCCD.h"
#include "toolbase/FonctionRGB_Base.h"

// A pointer is all this header needs, and the carrier in turn owns its CParamPasseVue.
class CPasseVue;

// DMA layout of an acquisition: block count, block size in bytes, DMA-ready flag.
struct ParamDMA
{
    // By default 32 blocks of 32768 bytes make 1048576 bytes, the same number as the default
    // granularite of a resolution.
    std::uint32_t dwNbBlocs = 32;
    std::uint32_t dwTaille = 32768;
    std::uint32_t dwDmaReady = 1;
};

// Largest PRNU intensities R, G, B.
struct IntMaxPrnu
{
    std::uint32_t dwR = 1000;
    std::uint32_t dwG = 1000;
    std::uint32_t dwB = 1000;
};

// Nominal photo size in lines and pixels.
struct TaillePhoto
{
    std::int32_t dwLongueur = 1500;
    std::int32_t dwHauteur = 1000;
};

// Signed, unlike the intensities above: each colour is read with a range of -65535 to 65535.
struct OffsetsPrnu
{
    std::int32_t dwR = 0;
    std::int32_t dwG = 0;
    std::int32_t dwB = 0;
};

// Everything a film carrier tunes per resolution (index 0 "ScanHR", 1 "ScanMR", 2 "PrescanHR",
// 3 "PrescanMR"; any other index reads and writes entry 0), and its carrier-wide values.
class CParamPasseVue
{
  public:
    static constexpr int NB_RESOLUTIONS = 4;

    // The carrier is not owned and has to outlive this object. It may be null; offset changes then
    // still move the windows but ask for no calibration.
    explicit CParamPasseVue(CPasseVue* passeVue);

    // Exchange with the settings file (read or write) and, when reading, the constants file.
    void Lecture_INI(const char* fichierParametres, const char* fichierConstantes, int indexPasseVue,
                     bool lecture);

    // This is a copy, so changing one field takes three steps: get the record, edit it and give it
    // back through the setter. The same holds for the other records returned by value.
    TimingsCCD Donne_TimingsCCD(int r) const { return m_Res[Index(r)].timings; }
    // Replaces the whole window without asking for a calibration. The values should already
    // include the current centring offset, because the next offset change applies only the
    // difference from it.
    void Affecte_TimingsCCD(int r, const TimingsCCD& v) { m_Res[Index(r)].timings = v; }
    GainsADC Donne_GainsADC(int r) const { return m_Res[Index(r)].gains; }
    void Affecte_GainsADC(int r, const GainsADC& v) { m_Res[Index(r)].gains = v; }
    ParamDMA Donne_ParamDMA(int r) const { return m_Res[Index(r)].dma; }
    void Affecte_ParamDMA(int r, const ParamDMA& v) { m_Res[Index(r)].dma = v; }
    ConsignesPV Donne_ConsignesPV(int r) const { return m_Res[Index(r)].consignes; }
    void Affecte_ConsignesPV(int r, const ConsignesPV& v) { m_Res[Index(r)].consignes = v; }
    ParamDecoup Donne_Decoupage(int r) const { return m_Res[Index(r)].decoupage; }
    void Affecte_Decoupage(int r, const ParamDecoup& v) { m_Res[Index(r)].decoupage = v; }
    int Donne_Granularite(int r) const { return m_Res[Index(r)].granularite; }
    void Affecte_Granularite(int r, int v) { m_Res[Index(r)].granularite = v; }
    int Donne_NbLignes(int r) const { return m_Res[Index(r)].nbLignes; }
    void Affecte_NbLignes(int r, int v) { m_Res[Index(r)].nbLignes = v; }
    // The two queue limits have no setter, nor do the PRNU offsets and function further down: they
    // change only when the constants file is read.
    int Donne_NbPhotosATraiter(int r) const { return m_Res[Index(r)].nbPhotosATraiter; }
    int Donne_NbPhotosASauver(int r) const { return m_Res[Index(r)].nbPhotosASauver; }
    IntMaxPrnu Donne_IntMaxPrnu(int r) const { return m_Res[Index(r)].intMaxPrnu; }
    void Affecte_IntMaxPrnu(int r, const IntMaxPrnu& v) { m_Res[Index(r)].intMaxPrnu = v; }
    TaillePhoto Donne_TaillePhoto(int r) const { return m_Res[Index(r)].taillePhoto; }
    void Affecte_TaillePhoto(int r, const TaillePhoto& v) { m_Res[Index(r)].taillePhoto = v; }
    OffsetsPrnu Donne_OffsetsPrnu(int r) const { return m_Res[Index(r)].offsetsPrnu; }
    // Unlike the other records this one is not copied: the reference points into this object, must
    // not outlive it, and shows new content after another Lecture_INI.
    const CFonctionRGB_Base& Donne_FonctionPrnu(int r) const { return m_Res[Index(r)].fonctionPrnu; }

    ParamAcqIntensite Donne_ParamAcqIntensite() const { return m_AcqIntensite; }
    ParamAcqIntensite Donne_ParamAcqIntensitePro() const { return m_AcqIntensitePro; }
    void Affecte_ParamAcqIntensite(const ParamAcqIntensite& v) { m_AcqIntensite = v; }
    void Affecte_ParamAcqIntensitePro(const ParamAcqIntensite& v) { m_AcqIntensitePro = v; }

    int Donne_SeuilDetectionFilm() const { return m_SeuilDetectionFilm; }
    void Affecte_SeuilDetectionFilm(int v) { m_SeuilDetectionFilm = v; }
    int Donne_BarcodeTopPosition() const { return m_BarcodeTop; }
    void Affecte_BarcodeTopPosition(int v) { m_BarcodeTop = v; }
    int Donne_BarcodeBottomPosition() const { return m_BarcodeBottom; }
    void Affecte_BarcodeBottomPosition(int v) { m_BarcodeBottom = v; }
    bool Donne_UseBarcodePositions() const { return m_UseBarcodePositions; }
    void Affecte_UseBarcodePositions(bool v) { m_UseBarcodePositions = v; }
    int Donne_TransmissionPlay() const { return m_TransmissionPlay; }
    void Affecte_TransmissionPlay(int v) { m_TransmissionPlay = v; }
    int Donne_SlowScanOffset() const { return m_SlowScanOffset; }
    void Affecte_SlowScanOffset(int v) { m_SlowScanOffset = v; }
    int Donne_DecalageCentrage() const { return m_DecalageCentrage; }
    // Moves the four resolutions' line windows from the current offset to the new one, unrounded.
    void Affecte_DecalageCentrage(int v);

    // Takes (nouveau - ancien) off the window of resolution r and asks for a new calibration.
    void AppliqueDecalageCentrage(int nouveau, int ancien, int r);
    // Neither this method nor the one above updates m_DecalageCentrage. A direct caller changes
    // the windows while the stored offset stays, and the next Affecte_DecalageCentrage still
    // starts from that stored value.
    void AppliqueDecalageCentrageTous(int nouveau, int ancien);

  private:
    // The initial values here and in the small structs above repeat the defaults given in
    // LectureResolution, so an object that was never loaded matches one loaded without those keys.
    // Change both places together.
    struct SResolution
    {
        TimingsCCD timings;
        GainsADC gains;
        ParamDMA dma;
        ConsignesPV consignes;
        ParamDecoup decoupage{};
        int granularite = 1048576;
        int nbLignes = 0;
        int nbPhotosATraiter = 2;
        int nbPhotosASauver = 2;
        IntMaxPrnu intMaxPrnu;
        TaillePhoto taillePhoto;
        OffsetsPrnu offsetsPrnu;
        CFonctionRGB_Base fonctionPrnu;
    };

    static int Index(int r) { return r >= 0 && r < NB_RESOLUTIONS ? r : 0; }
    void EchangeReglages(const char* fichierParametres, const char* section, bool lecture);
    void LectureResolution(const char* fichierConstantes, int r, const char* nomType, int decalage,
                           bool appliqueDecalage);

    std::array<SResolution, NB_RESOLUTIONS> m_Res;
    ParamAcqIntensite m_AcqIntensite;
    ParamAcqIntensite m_AcqIntensitePro;
    // These carrier-wide values start at zero, which is not always the default used on reading:
    // after a load without keys the threshold is 128 and both barcode positions are -1.
    int m_SeuilDetectionFilm = 0;
    int m_BarcodeTop = 0;
    int m_BarcodeBottom = 0;
    bool m_UseBarcodePositions = false;
    int m_TransmissionPlay = 0;
    int m_SlowScanOffset = 0;
    int m_DecalageCentrage = 0;
    CPasseVue* m_pPasseVue;
};
