#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dynamic_library.h"
#include "spk/SpkInterface.h"

// The scanner settings the defect removal of one photo depends on.
struct SParamSpk
{
    bool bFilmPositif = false;     // media 1 for positive film, else 0
    int nTypePasseVue = 0;         // 0 135, 1 APS, 2 120, 3 slide
    bool bQualiteHaute = false;    // film aging 2 for High quality, else 0
    bool bHauteResolution = false; // resolution 2 at high scan, 0 at middle scan
};

// The photo images that the library reads (infrared) and corrects in place (colour).
struct SImagesSpk
{
    std::uint16_t* pPlans = nullptr; // three 16-bit planes: red, green, blue
    int nLargeur = 0;
    int nHauteur = 0;
    std::uint8_t* pInfrarouge = nullptr; // 8-bit bitmap rows, bottom-up
    int nOctetsParLigneIR = 0;
};

// The infrared defect-removal library (spk or xspk, which share one interface), loaded at run time
// by its Windows name and bound by the fifteen exported names. Without every entry point nothing is
// bound and the wrappers answer their fallback, so the driver runs without defect removal.
class CSpkManager
{
  public:
    // nomDll: [SPK] DLL_NAME, such as "spk.dll"; a name with a folder is refused.
    explicit CSpkManager(std::string_view nomDll);
    ~CSpkManager();
    CSpkManager(const CSpkManager&) = delete;
    CSpkManager& operator=(const CSpkManager&) = delete;

    bool EstCharge() const { return m_Dll.loaded(); }

    SPK_HANDLE SPK_create_context(const ALGImage* rgb, const ALGImage* infrared) const;
    std::int32_t SPK_set_config_file_path(SPK_HANDLE context, const char* folder) const;
    std::int32_t SPK_destroy_context(SPK_HANDLE context) const;
    std::int32_t SPK_verify_context(SPK_HANDLE context) const;
    std::int32_t SPK_set_media_type(SPK_HANDLE context, std::int32_t media) const;
    std::int32_t SPK_set_FC_type(SPK_HANDLE context, std::int32_t type) const;
    std::int32_t SPK_set_film_aging(SPK_HANDLE context, std::int32_t aging) const;
    std::int32_t SPK_set_resolution(SPK_HANDLE context, std::int32_t resolution) const;
    std::int32_t SPK_set_result_image(SPK_HANDLE context, const ALGImage* result) const;
    std::int32_t SPK_set_correct_grain(SPK_HANDLE context, std::int32_t correct) const;
    std::int32_t SPK_set_callback(SPK_HANDLE context, std::int32_t kind, void* function) const;
    std::int32_t SPK_find_and_remove_defects(SPK_HANDLE context) const;
    std::int32_t SPK_get_defect_count(SPK_HANDLE context, std::int32_t* count) const;
    std::int32_t SPK_get_defect_size(SPK_HANDLE context, std::int32_t index, std::int32_t* size) const;
    std::int32_t SPK_get_defect_pixels(SPK_HANDLE context, std::int32_t index, std::int32_t* count,
                                       void* pixels) const;

    // The settings folder handed to the library: "<current folder>/Tq4400/Constantes/".
    static std::string DossierConstantes();

  private:
    void Lie(std::string_view nomDll);
    void Delie();

    platform::DynamicLibrary m_Dll;
    decltype(&::SPK_create_context) m_pCreateContext = nullptr;
    decltype(&::SPK_set_config_file_path) m_pSetConfigFilePath = nullptr;
    decltype(&::SPK_destroy_context) m_pDestroyContext = nullptr;
    decltype(&::SPK_verify_context) m_pVerifyContext = nullptr;
    decltype(&::SPK_set_media_type) m_pSetMediaType = nullptr;
    decltype(&::SPK_set_FC_type) m_pSetFCType = nullptr;
    decltype(&::SPK_set_film_aging) m_pSetFilmAging = nullptr;
    decltype(&::SPK_set_resolution) m_pSetResolution = nullptr;
    decltype(&::SPK_set_result_image) m_pSetResultImage = nullptr;
    decltype(&::SPK_set_correct_grain) m_pSetCorrectGrain = nullptr;
    decltype(&::SPK_set_callback) m_pSetCallback = nullptr;
    decltype(&::SPK_find_and_remove_defects) m_pFindAndRemoveDefects = nullptr;
    decltype(&::SPK_get_defect_count) m_pGetDefectCount = nullptr;
    decltype(&::SPK_get_defect_size) m_pGetDefectSize = nullptr;
    decltype(&::SPK_get_defect_pixels) m_pGetDefectPixels = nullptr;
};

// Removes the dust and scratches of one photo from its colour planes with its infrared plane.
// 0 when the library ran, else the failure code (0x80000001 without a manager, the library's
// negative code, or -1 when no library is bound); on failure the planes are kept as they are
// and the photo goes on uncorrected.
std::int32_t RetireDefautsSpk(const CSpkManager* manager, const SImagesSpk& images, const SParamSpk& param);
