/*
 * Gives access to the EyeTech engine through function pointers resolved at run time, so the
 * program can start and run on a machine where the library is absent. An object is filled once, by
 * its constructor, and does not change state afterwards. Its users test EstCharge first, then call
 * the members as if they were the engine's own functions.
 */
#pragma once

#include "eyetech/EyeTech4Corvane.h"

#include "platform/dynamic_library.h"

#include <filesystem>

// The loaded EyeTech engine: the library from the given folder and its thirty entry
// points. Loaded only when the library and every entry point were found.
class CEyeTechLibrairie
{
  public:
    explicit CEyeTechLibrairie(const std::filesystem::path& folder);
    ~CEyeTechLibrairie();
    // Not copyable, so one object alone holds the library handle and the pointers taken from it.
    CEyeTechLibrairie(const CEyeTechLibrairie&) = delete;
    CEyeTechLibrairie& operator=(const CEyeTechLibrairie&) = delete;

    // When this is false some pointers may still be set, since binding goes on after a missing
    // name; testing a single pointer is therefore no substitute.
    bool EstCharge() const { return m_bCharge; }

    // Each type is taken from the engine header's declaration, so a signature changed there
    // reaches the callers at compile time. decltype does not evaluate its operand, hence no link
    // dependency on the engine. The leading :: is needed because the member hides the global
    // function of the same name.
    decltype(&::isInitialize) isInitialize = nullptr;
    decltype(&::isUninitialize) isUninitialize = nullptr;
    decltype(&::isCreateImageBuffer) isCreateImageBuffer = nullptr;
    decltype(&::isAllocateImageBuffer) isAllocateImageBuffer = nullptr;
    decltype(&::isGetMemoryBlocks) isGetMemoryBlocks = nullptr;
    decltype(&::isReleaseImageBuffer) isReleaseImageBuffer = nullptr;
    decltype(&::isOpenOrder) isOpenOrder = nullptr;
    decltype(&::isCloseOrder) isCloseOrder = nullptr;
    decltype(&::isOpenStrip) isOpenStrip = nullptr;
    decltype(&::isCloseStrip) isCloseStrip = nullptr;
    decltype(&::isAppendImage) isAppendImage = nullptr;
    decltype(&::isCheckImage) isCheckImage = nullptr;
    decltype(&::isRenderImage) isRenderImage = nullptr;
    decltype(&::isSetBalanceNormal) isSetBalanceNormal = nullptr;
    decltype(&::isSetBalanceUnder) isSetBalanceUnder = nullptr;
    decltype(&::isSetBalanceOver) isSetBalanceOver = nullptr;
    decltype(&::isSetContrast) isSetContrast = nullptr;
    decltype(&::isSetSaturation) isSetSaturation = nullptr;
    decltype(&::isSetContrastUnder) isSetContrastUnder = nullptr;
    decltype(&::isSetDensityPlusCorrection) isSetDensityPlusCorrection = nullptr;
    decltype(&::isSetDensityMinusCorrection) isSetDensityMinusCorrection = nullptr;
    decltype(&::isSetTungstenCorrection) isSetTungstenCorrection = nullptr;
    decltype(&::isSetHighlightCorrection) isSetHighlightCorrection = nullptr;
    decltype(&::isSetShadowCorrection) isSetShadowCorrection = nullptr;
    decltype(&::isSetDensityCalculation) isSetDensityCalculation = nullptr;
    decltype(&::isSetColorCalculation) isSetColorCalculation = nullptr;
    decltype(&::isSetSkipParameters) isSetSkipParameters = nullptr;
    decltype(&::isConfigScannerTransformation) isConfigScannerTransformation = nullptr;
    decltype(&::isConfigMemoryManagement) isConfigMemoryManagement = nullptr;
    decltype(&::isConfigWorkingDirectory) isConfigWorkingDirectory = nullptr;

  private:
    template <class F> void Lie(F& entryPoint, const char* name);

    platform::DynamicLibrary m_Librairie;
    bool m_bCharge = false;
};
