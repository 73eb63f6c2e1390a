#pragma once

#include <atomic>

class CDib;
struct ALGImage;

// The image catches of a client of the driver: a page or engine that derives from it, chooses with
// the catch flags which intermediate images of an acquisition it wants and registers itself on the
// scanner object; the acquisition stages then hand it those images. Every image and record belongs
// to the driver and lives only during the call: a client copies what it keeps. The after-AE bitmap
// is the one that is then encoded and saved, so a change made to it in place reaches the file.
//
// The catches run on the driver's worker and treatment threads and must return quickly. The flags
// are set between acquisitions and read by those threads.
class CScannerInterface
{
  public:
    CScannerInterface() = default;
    virtual ~CScannerInterface() = default;

    CScannerInterface(const CScannerInterface&) = delete;
    CScannerInterface& operator=(const CScannerInterface&) = delete;

    void Affecte_CatchFullPrePrescan(bool capte)
    {
        m_bCatchFullPrePrescan.store(capte, std::memory_order_relaxed);
    }
    void Affecte_CatchFullPrescan(bool capte) { m_bCatchFullPrescan.store(capte, std::memory_order_relaxed); }
    void Affecte_CatchRawScanDib(bool capte) { m_bCatchRawScanDib.store(capte, std::memory_order_relaxed); }
    void Affecte_CatchRawPrescan(bool capte) { m_bCatchRawPrescan.store(capte, std::memory_order_relaxed); }
    void Affecte_CatchRawScan(bool capte) { m_bCatchRawScan.store(capte, std::memory_order_relaxed); }
    void Affecte_CatchBeforeDustRemoval(bool capte)
    {
        m_bCatchBeforeDustRemoval.store(capte, std::memory_order_relaxed);
    }
    void Affecte_CatchAfterAE(bool capte) { m_bCatchAfterAE.store(capte, std::memory_order_relaxed); }
    void Affecte_CatchIRRaw(bool capte) { m_bCatchIRRaw.store(capte, std::memory_order_relaxed); }
    void Affecte_CatchIRBuilt(bool capte) { m_bCatchIRBuilt.store(capte, std::memory_order_relaxed); }

    bool Donne_CatchFullPrePrescan() const { return m_bCatchFullPrePrescan.load(std::memory_order_relaxed); }
    bool Donne_CatchFullPrescan() const { return m_bCatchFullPrescan.load(std::memory_order_relaxed); }
    bool Donne_CatchRawScanDib() const { return m_bCatchRawScanDib.load(std::memory_order_relaxed); }
    bool Donne_CatchRawPrescan() const { return m_bCatchRawPrescan.load(std::memory_order_relaxed); }
    bool Donne_CatchRawScan() const { return m_bCatchRawScan.load(std::memory_order_relaxed); }
    bool Donne_CatchBeforeDustRemoval() const
    {
        return m_bCatchBeforeDustRemoval.load(std::memory_order_relaxed);
    }
    bool Donne_CatchAfterAE() const { return m_bCatchAfterAE.load(std::memory_order_relaxed); }
    bool Donne_CatchIRRaw() const { return m_bCatchIRRaw.load(std::memory_order_relaxed); }
    bool Donne_CatchIRBuilt() const { return m_bCatchIRBuilt.load(std::memory_order_relaxed); }

    // The whole edge strip of a pre-prescan (24 bits, first strip line at the top), worker thread.
    virtual void CatchFullPrePrescan(CDib* image) = 0;
    // The prescan's three images side by side (24 bits), before the frames are cut.
    virtual void CatchFullPrescan(CDib* image) = 0;
    // A scanned photo's colour image before the infrared treatment and defect removal (24 bits).
    virtual void CatchBeforeDustRemoval(CDib* image, int position, int index) = 0;
    // A scanned photo's composed planes as a 24-bit bitmap, each 12-bit sample divided by 16.
    virtual void CatchRawScanDib(CDib* image, int position, int index) = 0;
    // A frame cut from the prescan, in frame order from 0 (packed 32-bit samples).
    virtual void CatchRawPrescan(ALGImage* frame, int index) = 0;
    // A scanned photo's three composed 16-bit planes, before the raw scan bitmap.
    virtual void CatchRawScan(ALGImage* planes, int index) = 0;
    // A scanned photo's finished image, before it is encoded as JPEG.
    virtual void CatchAfterAE(CDib* image, int position, int index) = 0;
    // A scanned photo's raw infrared plane (8 bits, first line at the top).
    virtual void CatchIRRaw(CDib* image, int position, int index) = 0;
    // The same bitmap once the infrared image is rebuilt, before defect removal uses it.
    virtual void CatchIRBuilt(CDib* image, int position, int index) = 0;

  private:
    std::atomic<bool> m_bCatchFullPrePrescan{false};
    std::atomic<bool> m_bCatchFullPrescan{false};
    std::atomic<bool> m_bCatchRawScanDib{false};
    std::atomic<bool> m_bCatchRawPrescan{false};
    std::atomic<bool> m_bCatchRawScan{false};
    std::atomic<bool> m_bCatchBeforeDustRemoval{false};
    std::atomic<bool> m_bCatchAfterAE{true};
    std::atomic<bool> m_bCatchIRRaw{false};
    std::atomic<bool> m_bCatchIRBuilt{false};
};

// One of the interface's catch flags.
using DrapeauCatch = bool (CScannerInterface::*)() const;

// The interface when it is registered and wants the stage's image, else null: no registration and a
// cleared flag both leave the stage uncaught.
inline CScannerInterface* InterfaceQuiCapte(CScannerInterface* interface, DrapeauCatch drapeau)
{
    return interface && (interface->*drapeau)() ? interface : nullptr;
}
