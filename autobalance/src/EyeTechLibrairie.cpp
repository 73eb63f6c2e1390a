/*
 * Loads the EyeTech library from one folder and fills the class's function pointers by name. The
 * constructor does all the work, and its outcome is kept in a single flag that callers read
 * through EstCharge before using a pointer.
 */
#include "EyeTechLibrairie.h"

// The pointer's own type selects the signature, so the name given must be that of the same
// function. A missing name only lowers the flag, which no later success raises again: one absent
// entry among found ones still leaves the engine unloaded.
template <class F> void CEyeTechLibrairie::Lie(F& entryPoint, const char* name)
{
    entryPoint = m_Librairie.function<F>(name);
    if (!entryPoint)
        m_bCharge = false;
}

CEyeTechLibrairie::CEyeTechLibrairie(const std::filesystem::path& folder)
{
    // Never through the search path: a library planted there would run as the engine.
    m_bCharge = m_Librairie.loadFrom(folder, "EyeTech4Corvane.dll");
    // Without the library there is nothing to look up, so the pointers keep their null defaults.
    if (!m_bCharge)
        return;
    Lie(isInitialize, "isInitialize");
    Lie(isUninitialize, "isUninitialize");
    Lie(isCreateImageBuffer, "isCreateImageBuffer");
    Lie(isAllocateImageBuffer, "isAllocateImageBuffer");
    Lie(isGetMemoryBlocks, "isGetMemoryBlocks");
    Lie(isReleaseImageBuffer, "isReleaseImageBuffer");
    Lie(isOpenOrder, "isOpenOrder");
    Lie(isCloseOrder, "isCloseOrder");
    Lie(isOpenStrip, "isOpenStrip");
    Lie(isCloseStrip, "isCloseStrip");
    Lie(isAppendImage, "isAppendImage");
    Lie(isCheckImage, "isCheckImage");
    Lie(isRenderImage, "isRenderImage");
    Lie(isSetBalanceNormal, "isSetBalanceNormal");
    Lie(isSetBalanceUnder, "isSetBalanceUnder");
    Lie(isSetBalanceOver, "isSetBalanceOver");
    Lie(isSetContrast, "isSetContrast");
    Lie(isSetSaturation, "isSetSaturation");
    Lie(isSetContrastUnder, "isSetContrastUnder");
    Lie(isSetDensityPlusCorrection, "isSetDensityPlusCorrection");
    Lie(isSetDensityMinusCorrection, "isSetDensityMinusCorrection");
    Lie(isSetTungstenCorrection, "isSetTungstenCorrection");
    Lie(isSetHighlightCorrection, "isSetHighlightCorrection");
    Lie(isSetShadowCorrection, "isSetShadowCorrection");
    Lie(isSetDensityCalculation, "isSetDensityCalculation");
    Lie(isSetColorCalculation, "isSetColorCalculation");
    Lie(isSetSkipParameters, "isSetSkipParameters");
    Lie(isConfigScannerTransformation, "isConfigScannerTransformation");
    Lie(isConfigMemoryManagement, "isConfigMemoryManagement");
    Lie(isConfigWorkingDirectory, "isConfigWorkingDirectory");
}

CEyeTechLibrairie::~CEyeTechLibrairie() = default;
