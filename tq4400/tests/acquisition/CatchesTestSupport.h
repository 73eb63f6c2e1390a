/*
 * Records the image catches a scanner client receives, so that a test can examine them afterwards.
 * The catch overrides hand their image to one of two Note overloads, which fill an SCatch on the
 * calling thread, run the test's hook if one is set, then append the record under a mutex. Catches
 * copies the list under the same mutex, so a test may read it while another thread is still
 * catching. The hooks have no such lock and must be set before the catches begin.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "algframe/ALGImage.h"
#include "rasterlib/Dib.h"
#include "scanner/ScannerInterface.h"

// One call of a catch as the client saw it: the slot, the calling thread, the image's size and the
// numbers handed with it.
struct SCatch
{
    int slot = 0;
    std::thread::id thread;
    int largeur = 0;
    int hauteur = 0;
    int bits = 0; // of a bitmap; 0 for a record
    // Stays -1 when the catch carries no position, as for slots 1, 2, 5 and 6; index stays -1 for
    // slots 1 and 2 alone.
    int position = -1;
    int index = -1;
    std::uint32_t flags = 0; // of a record
    std::uint32_t format = 0;
    std::uint32_t octets = 0;
    std::uint32_t octetsPlan = 0;
    std::uint32_t canaux = 0;
};

// A client that records every catch, and may do more with an image during the call.
class CInterfaceEnregistreuse : public CScannerInterface
{
  public:
    // Every flag set or cleared at once.
    void CapteTout(bool capte)
    {
        Affecte_CatchFullPrePrescan(capte);
        Affecte_CatchFullPrescan(capte);
        Affecte_CatchRawScanDib(capte);
        Affecte_CatchRawPrescan(capte);
        Affecte_CatchRawScan(capte);
        Affecte_CatchBeforeDustRemoval(capte);
        Affecte_CatchAfterAE(capte);
        Affecte_CatchIRRaw(capte);
        Affecte_CatchIRBuilt(capte);
    }

    void CatchFullPrePrescan(CDib* image) override { Note(1, image, -1, -1); }
    void CatchFullPrescan(CDib* image) override { Note(2, image, -1, -1); }
    void CatchBeforeDustRemoval(CDib* image, int position, int index) override
    {
        Note(3, image, position, index);
    }
    void CatchRawScanDib(CDib* image, int position, int index) override { Note(4, image, position, index); }
    void CatchRawPrescan(ALGImage* frame, int index) override { Note(5, frame, index); }
    void CatchRawScan(ALGImage* planes, int index) override { Note(6, planes, index); }
    void CatchAfterAE(CDib* image, int position, int index) override { Note(7, image, position, index); }
    void CatchIRRaw(CDib* image, int position, int index) override { Note(8, image, position, index); }
    void CatchIRBuilt(CDib* image, int position, int index) override { Note(9, image, position, index); }

    std::vector<SCatch> Catches() const
    {
        std::lock_guard<std::mutex> verrou(m_Mutex);
        return m_vCatches;
    }
    std::vector<int> Slots() const
    {
        std::vector<int> slots;
        for (const SCatch& c : Catches())
            slots.push_back(c.slot);
        return slots;
    }

    // Run during the calls, on the catching thread.
    std::function<void(int slot, CDib& image)> surDib;
    // Gets the record as const, whereas surDib may alter its bitmap.
    std::function<void(int slot, const ALGImage& image)> surImage;

  private:
    void Note(int slot, CDib* image, int position, int index)
    {
        SCatch c;
        c.slot = slot;
        c.thread = std::this_thread::get_id();
        c.position = position;
        c.index = index;
        // A null image is still recorded, with its slot, thread and numbers but a size of 0, and
        // the hook is not run. The size is read before the hook, so what the hook does to the
        // bitmap does not show in the record.
        if (image)
        {
            c.largeur = image->Width();
            c.hauteur = image->Height();
            c.bits = image->BitCount();
            if (surDib)
                surDib(slot, *image);
        }
        // Appended after the hook has returned and with the mutex free until then: a hook may call
        // Catches without deadlock, but does not find its own catch there yet.
        Ajoute(c);
    }
    void Note(int slot, ALGImage* image, int index)
    {
        // Position and bits keep their defaults here, since a record comes with an index only and
        // its layout goes into the format, size and channel fields.
        SCatch c;
        c.slot = slot;
        c.thread = std::this_thread::get_id();
        c.index = index;
        if (image)
        {
            c.largeur = static_cast<int>(image->nWidth);
            c.hauteur = static_cast<int>(image->nHeight);
            c.flags = image->dwFlags;
            c.format = image->dwFormat;
            c.octets = image->nByteSize;
            c.octetsPlan = image->nPlaneSize;
            c.canaux = image->nChannels;
            if (surImage)
                surImage(slot, *image);
        }
        Ajoute(c);
    }
    void Ajoute(const SCatch& c)
    {
        std::lock_guard<std::mutex> verrou(m_Mutex);
        m_vCatches.push_back(c);
    }

    // Mutable so that Catches, a const method, can lock it.
    mutable std::mutex m_Mutex;
    std::vector<SCatch> m_vCatches;
};
