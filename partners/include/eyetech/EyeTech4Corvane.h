#pragma once
// The EyeTech analysis engine's entry points. Every one answers non-zero for success;
// buffers and image numbers are the engine's own handles.

#ifdef __cplusplus
extern "C"
{
#endif

#define EYETECH_API __attribute__((visibility("default")))

    EYETECH_API int isInitialize(void);
    EYETECH_API int isUninitialize(void);

    // A buffer of width x height values per plane, laid out by the engine; 0 on failure.
    EYETECH_API int isCreateImageBuffer(int width, int height);
    // The same, telling how the engine lays it out: blockCount blocks of linesPerBlock lines,
    // each line lineLength 16-bit values long (at least width). The red plane's lines come
    // first, then the green and the blue plane's.
    EYETECH_API int isAllocateImageBuffer(int width, int height, int* lineLength, int* linesPerBlock,
                                          int* blockCount);
    // Fills blocks[0 .. blockCount - 1] with the buffer's blocks.
    EYETECH_API int isGetMemoryBlocks(int buffer, unsigned short** blocks);
    // A buffer appended to a strip belongs to the engine and cannot be released.
    EYETECH_API int isReleaseImageBuffer(int buffer);

    // kind 0: 135 or 120 film, 1: APS film.
    EYETECH_API int isOpenOrder(int kind);
    EYETECH_API int isCloseOrder(void);
    EYETECH_API int isOpenStrip(int redMinimum, int greenMinimum, int blueMinimum, int filmCode);
    EYETECH_API int isCloseStrip(void);
    // Hands the buffer over to the open strip; answers the image number, 0 on refusal.
    EYETECH_API int isAppendImage(int buffer);
    // status is left at 0 for a photo.
    EYETECH_API int isCheckImage(int number, int* status);
    // Writes the picture of the buffer's planes as top-down red-green-blue rows, each
    // padded to four bytes; portrait is 1 when the image is narrower than high.
    EYETECH_API int isRenderImage(int portrait, int buffer, int number, unsigned char* bits, double value1,
                                  double value2, double value3, double value4, double value5);

    EYETECH_API int isSetBalanceNormal(double cyan, double magenta, double yellow);
    EYETECH_API int isSetBalanceUnder(double cyan, double magenta, double yellow);
    EYETECH_API int isSetBalanceOver(double cyan, double magenta, double yellow);
    EYETECH_API int isSetContrast(double value);
    EYETECH_API int isSetSaturation(double value);
    EYETECH_API int isSetContrastUnder(double value);
    EYETECH_API int isSetDensityPlusCorrection(double value);
    EYETECH_API int isSetDensityMinusCorrection(double value);
    EYETECH_API int isSetTungstenCorrection(double value);
    EYETECH_API int isSetHighlightCorrection(double value);
    EYETECH_API int isSetShadowCorrection(double value);
    EYETECH_API int isSetDensityCalculation(double value);
    EYETECH_API int isSetColorCalculation(double value);
    EYETECH_API int isSetSkipParameters(double lowContrast, double underExposure, double overExposure,
                                        double foggedPart, double fogFirst);

    // Three 1024-entry tables from the scanner's 10-bit codes to the engine's values.
    EYETECH_API int isConfigScannerTransformation(const unsigned short* red, const unsigned short* green,
                                                  const unsigned short* blue);
    EYETECH_API int isConfigMemoryManagement(int first, int second);
    // The folder holding "EyeTech4Corvane.lut"; it must exist.
    EYETECH_API int isConfigWorkingDirectory(const char* folder);

#ifdef __cplusplus
}
#endif
