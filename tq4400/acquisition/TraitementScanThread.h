#pragma once

#include "runtime/BoucleThread.h"
#include "toolbase/Purify.h"

class CManagerDonneesPhoto;
class CScannerTq4400;

// What the two threads share: the guarded cycle. An exception that escapes a photo's work is
// logged, raises GS error 0xC001 so the worker ends the cycle, and the photo leaves its queue,
// so the end wait of the cycle still returns; the thread goes on with the next photos.
class CThreadPhotos : public CBoucleThread, public CPurify
{
  public:
    CThreadPhotos(CManagerDonneesPhoto* manager, CScannerTq4400* scanner, const char* origine);

    bool Cycle() override;

  protected:
    // One photo's work; false when there was none.
    virtual bool Traite() = 0;

    CScannerTq4400* m_pScanner;
    CManagerDonneesPhoto* m_pManager;

  private:
    const char* m_Origine;
};

// Treats the head of ATRAITER and moves it on to ASAUVER.
class CTraitementScanThread : public CThreadPhotos
{
  public:
    CTraitementScanThread(CManagerDonneesPhoto* manager, CScannerTq4400* scanner);
    ~CTraitementScanThread() override;

  protected:
    bool Traite() override;
    bool TravailEnVue() override;
};

// Saves the head of ASAUVER and removes it.
class CSauvegardeScanThread : public CThreadPhotos
{
  public:
    CSauvegardeScanThread(CManagerDonneesPhoto* manager, CScannerTq4400* scanner);
    ~CSauvegardeScanThread() override;

  protected:
    bool Traite() override;
    bool TravailEnVue() override;
};
