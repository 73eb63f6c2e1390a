#pragma once
// The context behind the SPK_* interface, the same in spk and xspk: copies of
// the image descriptors, the film and scan settings, their verification and
// their setters. A failed call changes nothing.

#include "spk/SpkInterface.h"

#include <cstdint>
#include <optional>
#include <string>

namespace spk
{

// The context of one photo; the pixels stay the caller's.
class SPKContext
{
  public:
    SPKContext(const ALGImage& rgb, const ALGImage& infrared);
    virtual ~SPKContext() = default;
    SPKContext(const SPKContext&) = delete;
    SPKContext& operator=(const SPKContext&) = delete;

    // The eleven checks in their order; 0 or the first failure's code.
    int32_t verify() const;

    int32_t setFilmCarrierType(int32_t type);
    int32_t setCallback(int32_t kind, void* function);
    int32_t setConfigFilePath(const char* folder);
    int32_t setFilmAging(int32_t aging);
    int32_t setMediaType(int32_t media);
    int32_t setResolution(int32_t resolution);
    int32_t setResultImage(const ALGImage* result);
    // Verifies, then runs the library's processing.
    int32_t findAndRemoveDefects();

    const ALGImage& rgbImage() const { return m_rgbImage; }
    const ALGImage& infraredImage() const { return m_infraredImage; }
    const ALGImage& resultImage() const { return m_resultImage; }
    const std::string& settingsFolder() const { return m_settingsFolder; }
    // Empty until a carrier type is set.
    std::optional<int32_t> filmCarrierType() const { return m_filmCarrierType; }
    int32_t mediaType() const { return m_mediaType; }
    int32_t filmAging() const { return m_filmAging; }
    int32_t resolution() const { return m_resolution; }
    int32_t defectCount() const { return m_defectCount; }
    void setDefectCount(int32_t count) { m_defectCount = count; }

  private:
    // Verifies, then keeps `value` when it is one of 0..last, else answers `refusal`.
    int32_t setChoice(int32_t& setting, int32_t value, int32_t last, int32_t refusal);

    ALGImage m_rgbImage;
    ALGImage m_infraredImage;
    ALGImage m_resultImage;
    std::string m_settingsFolder;
    std::optional<int32_t> m_filmCarrierType;
    int32_t m_mediaType = 0;
    int32_t m_filmAging = 1;
    int32_t m_resolution = 1;
    int32_t m_defectCount = 0;
};

// Flags, width, height and pixels: what every image needs before anything else.
bool isComplete(const ALGImage& image);

} // namespace spk
