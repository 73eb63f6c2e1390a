#pragma once

#include "giainterface/GIAInterface.h"
#include "rasterlib/PixelMemory.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace zscan
{

// The small analysis the host hands the driver with every prescan until the real one is wired:
// it accepts the order and the film, keeps the prescanned documents, marks every one analysed
// and renders images without any correction (negatives inverted). Scans are rendered into the
// driver's 24-bit bitmap, never to a file of its own. Its callbacks run on the host's thread,
// the worker and the treatment thread, so its state is guarded.
class BuiltinAnalysis
{
  public:
    // A document's words, in pixel memory: the next film's documents take the blocks of the last.
    using Words = std::vector<std::uint32_t, pixel_memory::Allocateur<std::uint32_t>>;

    // A step a test can make the analysis refuse.
    enum class Step
    {
        None,
        OpenOrder,
        OpenFilm,
        AddImage,
        ProcessAnalysis,
        RenderScan,
        RenderPrescan
    };

    BuiltinAnalysis() = default;
    BuiltinAnalysis(const BuiltinAnalysis&) = delete;
    BuiltinAnalysis& operator=(const BuiltinAnalysis&) = delete;

    // The record to pass to ZSCAN_prescan; it points at this object, which must outlive the scanner.
    _GIAInterface Interface();

    void Refuse(Step step);

    bool OrderOpened() const;
    int Documents() const;
    bool Analysed(int index) const;
    int ScansRendered() const;

    // The plain renderings, usable on their own.
    // Three 16-bit planes (12 bits used) into bottom-up 24-bit rows (blue, green, red);
    // false when the images do not match.
    static bool RenderPlanes(const ALGImage& scan, ALGImage& output, bool negative);
    // Packed 10-bit words, rows of width words, into the 24-bit output, scaled to its size.
    static bool RenderPacked(const Words& words, int width, int height, ALGImage& output, bool negative);

  private:
    struct Document
    {
        int width = 0;
        int height = 0;
        Words words;
        bool analysed = false;
    };

    bool OpenOrder(const GIAOpenOrderParam& order);
    bool CloseOrder();
    bool OpenFilm();
    bool AddImage(const ALGImage& image);
    bool ProcessAnalysis();
    bool PhotoInfo(int index, GIAPhotoInfo& info) const;
    bool RenderScan(const ALGImage* scan, ALGImage* output, GIAScanRenderInfo* info);
    bool RenderPrescan(int index, ALGImage* output, bool rendered) const;
    bool Refused(Step step) const { return m_refused == step; }
    bool Negative() const { return m_media == 0; }

    mutable std::mutex m_mutex;
    Step m_refused = Step::None;
    bool m_orderOpened = false;
    int m_media = 0; // the order's: 0 negative, 1 positive, 2 black and white
    std::vector<Document> m_documents;
    int m_scansRendered = 0;
};

} // namespace zscan
