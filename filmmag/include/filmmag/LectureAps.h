#pragma once

#include "filmmag/SRawDataAps.h"

#include "magtrack/MTR_ProcessedFrame.h"
#include "magtrack/MTR_RawFrame.h"

#include "toolbase/DateHeure.h"

#include <cstdint>
#include <string>

// Turns the magnetic tracks read under one APS frame into its frame records and the
// values the driver needs at once: print aspect ratio, hand of load, print quantity,
// exposure date and user title.
class CLectureAps
{
  public:
    CLectureAps();
    CLectureAps(const CLectureAps&) = delete;
    CLectureAps& operator=(const CLectureAps&) = delete;
    virtual ~CLectureAps();

    // Back to the values of a reader that read nothing; frames still owned are not released.
    void Initialiser();
    bool AjouterDatasTrack(const SRawDataAps& piste1, const SRawDataAps& piste2, int decalageEntete);
    bool LireDatasTrack();

    int Donne_Cadrage() const { return m_Cadrage; }
    int Donne_PrintQuantity() const { return m_PrintQuantity; }
    int Donne_Chol() const { return m_Chol; }
    bool Donne_Date(CDateHeure& date) const;
    // The text of the title chosen with AffecterCodesTitres, from the language's title file.
    bool Donne_TitreUser(std::string& titre);
    void AffecterCodesTitres(uint16_t langue, uint16_t codeTitre);
    bool AutoriserGestionLangues() const { return true; }

    // Hand the frame over: the caller owns it from then on (it may be null).
    CMTR_ProcessedFrame* Donne_pProcessedFrame();
    CMTR_RawFrame* Donne_pRawFrame();
    // Read the values from a frame the caller keeps owning.
    void LireProcessedFrame(CMTR_ProcessedFrame* frame);
    void LireRawFrame(CMTR_RawFrame* frame);
    void DetruireRawFrame();

    const SRawDataAps& Donne_Piste(int index) const { return index == 0 ? m_Piste1 : m_Piste2; }

  private:
    static bool PrepareFramePourMagtrack(const SRawDataAps& source, SRawDataAps& prepared,
                                         int decalageEntete);
    bool ProcessApsData();
    void LireValeurs(const CMTR_ProcessedFrame& frame);
    void LireValeurs(const CMTR_RawFrame& frame);
    void LibererProcessedFrame();

    SRawDataAps m_Piste1;
    SRawDataAps m_Piste2;
    int m_Cadrage = 0;
    int m_PrintQuantity = 1;
    int m_Chol = 1;
    CDateHeure m_Date;
    uint16_t m_CodeTitre = 0xFFFF;
    uint16_t m_LangueTitre = 0xFFFF;
    CMTR_ProcessedFrame* m_pProcessedFrame = nullptr;
    bool m_bProprioProcessed = true;
    CMTR_RawFrame* m_pRawFrame = nullptr;
    bool m_bProprioRaw = true;
};

// A new processed frame holding the codes of undefined or absent values; null without memory.
CMTR_ProcessedFrame* GenererMTRProcessedFrameNul();
