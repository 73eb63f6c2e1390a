#pragma once
// The context behind an FSEG_HANDLE: the caller's strip descriptor, the
// switches, the cutter and the photo list of the last search.

#include "DecoupeurPhoto.h"
#include "SPhotoDecoupe.h"
#include "algframe/ALGImage.h"
#include "fseg/SFsegParamDecoup.h"
#include "fseg/SFsegPhotoInfo.h"

#include <cstdint>
#include <vector>

namespace fseg
{

class CFsegContext
{
  public:
    explicit CFsegContext(const ALGImage* strip);
    virtual ~CFsegContext() = default;

    int32_t verify() const;
    int32_t setMediaType(int32_t mediaType);
    int32_t setFramesPositions(int32_t count, const int32_t* rows);
    int32_t useFramesPositions(int32_t use);
    int32_t useAutoCropping(int32_t use);
    int32_t usePhotoPacker(int32_t use);
    int32_t useImageOp(int32_t use);

    int32_t findPhotos(const SFsegParamDecoup* param);
    int32_t findPhotosMax(const SFsegParamDecoup* param);
    int32_t findPhotosFixed(int32_t count, const SFsegPhotoInfo* photos);
    int32_t findBestParamSet(const SFsegParamDecoup* param, const float* ratios, int32_t* bestIndex);
    int32_t ajustParamSet(SFsegParamDecoup* param, const float* ratios, int32_t index);

    int32_t getPhotoCount(int32_t* count) const;
    int32_t getPhotoInfo(int32_t index, SFsegPhotoInfo* info) const;
    int32_t getCuttedImage(int32_t index, ALGImage* image) const;
    int32_t setCallback(int32_t kind, void* function);

    // Frees the cut images and the photo list.
    void clear();

  private:
    StripImage strip() const;
    uint32_t processingFlags() const;
    void keepPhotosOnStrip();
    // Cuts every photo of the list; false (and an empty list) when they are too many.
    bool DecoupeListePhotos();

    ALGImage m_Image{};
    int32_t m_MediaType = 0;
    int32_t m_UseFramesPositions = 0;
    int32_t m_AutoCropping = 0;
    int32_t m_PhotoPacker = 1;
    int32_t m_ImageOp = 0;
    DecoupeurPhoto m_Decoupeur;
    std::vector<SPhotoDecoupe> m_Photos;
};

} // namespace fseg
