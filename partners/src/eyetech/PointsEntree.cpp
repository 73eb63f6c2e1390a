// The flat entry points: each logs its call, answers a forced result when the control
// file holds one, and never lets an exception out.
#include "eyetech/EyeTech4Corvane.h"

#include "ControlePartenaire.h"
#include "MoteurEyeTech.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace
{

// Hands the work over as a callable, so the engine is not touched until controle::appel runs it.
// The argument text, by contrast, is built beforehand.
template <class Operation> int appel(const char* nom, const std::string& arguments, Operation&& operation)
{
    return controle::appel(nom, arguments, 0, std::forward<Operation>(operation));
}

// Joins with single spaces and no trailing one: {640, 480} gives "640 480", an empty list gives an
// empty string.
std::string entiers(std::initializer_list<int> values)
{
    std::string texte;
    for (int v : values)
    {
        if (!texte.empty())
            texte += ' ';
        texte += std::to_string(v);
    }
    return texte;
}

// The settings are kept by the engine only as far as the log shows them.
int reglage(const char* nom, std::initializer_list<double> values)
{
    // The work is a constant 1, so no value is refused here, whatever its range.
    return appel(nom, controle::nombres(values), [] { return 1; });
}

// The engine is constructed on the first use of this function, not when the library loads.
MoteurEyeTech& moteur()
{
    return MoteurEyeTech::instance();
}

} // namespace

// C linkage keeps the exported names unmangled, so renaming a function or changing its parameters
// breaks the callers that bind to it.
extern "C"
{

    // Answers 0 until isConfigWorkingDirectory has accepted a folder.
    int isInitialize(void)
    {
        return appel("isInitialize", "", [] { return moteur().initialise(); });
    }

    // Invalidates all buffer handles and the block pointers obtained from them.
    int isUninitialize(void)
    {
        return appel("isUninitialize", "", [] { return moteur().termine(); });
    }

#ifndef EYETECH_SANS_CREATE
    // Answers a handle, or 0 for a refused size, but passes no layout back. Defining
    // EYETECH_SANS_CREATE leaves the symbol out of the library, and callers then have
    // isAllocateImageBuffer.
    int isCreateImageBuffer(int width, int height)
    {
        return appel("isCreateImageBuffer", entiers({width, height}),
                     [&] { return moteur().creeTampon(width, height, nullptr, nullptr, nullptr); });
    }
#endif

    // Makes the same buffer as isCreateImageBuffer and also reports the layout needed to fill it.
    // Each output pointer may be null, and none is written when the size is refused.
    int isAllocateImageBuffer(int width, int height, int* lineLength, int* linesPerBlock, int* blockCount)
    {
        return appel("isAllocateImageBuffer", entiers({width, height}),
                     [&]
                     { return moteur().creeTampon(width, height, lineLength, linesPerBlock, blockCount); });
    }

    // The caller supplies an array of at least blockCount pointers; its size cannot be checked
    // here. Only the handle is logged.
    int isGetMemoryBlocks(int buffer, unsigned short** blocks)
    {
        return appel("isGetMemoryBlocks", entiers({buffer}), [&] { return moteur().blocs(buffer, blocks); });
    }

    // Works only before the buffer is appended; afterwards the engine frees it with its strip or
    // order.
    int isReleaseImageBuffer(int buffer)
    {
        return appel("isReleaseImageBuffer", entiers({buffer}),
                     [&] { return moteur().libereTampon(buffer); });
    }

    // Accepts 0 or 1 after initialisation; the engine checks the kind but does not keep it.
    int isOpenOrder(int kind)
    {
        return appel("isOpenOrder", entiers({kind}), [&] { return moteur().ouvreOrdre(kind); });
    }

    int isCloseOrder(void)
    {
        return appel("isCloseOrder", "", [] { return moteur().fermeOrdre(); });
    }

    // The four values go to the log alone; the engine only needs an order to be open. Opening a
    // strip discards the images of the one before.
    int isOpenStrip(int redMinimum, int greenMinimum, int blueMinimum, int filmCode)
    {
        return appel("isOpenStrip", entiers({redMinimum, greenMinimum, blueMinimum, filmCode}),
                     [] { return moteur().ouvreBande(); });
    }

    int isCloseStrip(void)
    {
        return appel("isCloseStrip", "", [] { return moteur().fermeBande(); });
    }

    // Success answers the image number, not 1. That number, not the buffer handle, goes to
    // isCheckImage and identifies the image in isRenderImage.
    int isAppendImage(int buffer)
    {
        return appel("isAppendImage", entiers({buffer}), [&] { return moteur().ajouteImage(buffer); });
    }

    // A return of 1 means the check ran; its finding is in status, which is set to 1 for a flat
    // image and otherwise left alone.
    int isCheckImage(int number, int* status)
    {
        return appel("isCheckImage", entiers({number}),
                     [&] { return moteur().verifieImage(number, status); });
    }

    int isRenderImage(int portrait, int buffer, int number, unsigned char* bits, double value1, double value2,
                      double value3, double value4, double value5)
    {
        // The log holds portrait, number and the five values but not the buffer handle. The five
        // values do not reach the engine, so they leave the rendered pixels unchanged.
        std::string arguments = entiers({portrait, number});
        arguments += ' ';
        arguments += controle::nombres({value1, value2, value3, value4, value5});
        return appel("isRenderImage", arguments,
                     [&] { return moteur().rendu(portrait, buffer, number, bits); });
    }

    // This and the setters below answer through reglage: their values are logged and no engine
    // state changes.
    int isSetBalanceNormal(double cyan, double magenta, double yellow)
    {
        return reglage("isSetBalanceNormal", {cyan, magenta, yellow});
    }

    int isSetBalanceUnder(double cyan, double magenta, double yellow)
    {
        return reglage("isSetBalanceUnder", {cyan, magenta, yellow});
    }

    int isSetBalanceOver(double cyan, double magenta, double yellow)
    {
        return reglage("isSetBalanceOver", {cyan, magenta, yellow});
    }

    int isSetContrast(double value)
    {
        return reglage("isSetContrast", {value});
    }

    int isSetSaturation(double value)
    {
        return reglage("isSetSaturation", {value});
    }

    int isSetContrastUnder(double value)
    {
        return reglage("isSetContrastUnder", {value});
    }

    int isSetDensityPlusCorrection(double value)
    {
        return reglage("isSetDensityPlusCorrection", {value});
    }

    int isSetDensityMinusCorrection(double value)
    {
        return reglage("isSetDensityMinusCorrection", {value});
    }

    int isSetTungstenCorrection(double value)
    {
        return reglage("isSetTungstenCorrection", {value});
    }

    int isSetHighlightCorrection(double value)
    {
        return reglage("isSetHighlightCorrection", {value});
    }

    int isSetShadowCorrection(double value)
    {
        return reglage("isSetShadowCorrection", {value});
    }

    int isSetDensityCalculation(double value)
    {
        return reglage("isSetDensityCalculation", {value});
    }

    int isSetColorCalculation(double value)
    {
        return reglage("isSetColorCalculation", {value});
    }

    int isSetSkipParameters(double lowContrast, double underExposure, double overExposure, double foggedPart,
                            double fogFirst)
    {
        return reglage("isSetSkipParameters",
                       {lowContrast, underExposure, overExposure, foggedPart, fogFirst});
    }

    // The three tables only have to be non-null; their contents are neither read nor kept.
    int isConfigScannerTransformation(const unsigned short* red, const unsigned short* green,
                                      const unsigned short* blue)
    {
        return appel("isConfigScannerTransformation", "", [&] { return red && green && blue ? 1 : 0; });
    }

    // Both values must be positive; they are checked and then dropped.
    int isConfigMemoryManagement(int first, int second)
    {
        return appel("isConfigMemoryManagement", entiers({first, second}),
                     [&] { return first > 0 && second > 0 ? 1 : 0; });
    }

    int isConfigWorkingDirectory(const char* folder)
    {
        // A std::string cannot be built from a null pointer, so the log gets "(null)" instead. The
        // engine still receives the null itself and answers 0.
        return appel("isConfigWorkingDirectory", folder ? folder : "(null)",
                     [&] { return moteur().configureDossier(folder); });
    }
}
