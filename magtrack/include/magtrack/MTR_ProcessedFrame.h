#pragma once

#include "platform/task_allocator.h"

#include "magtrack/MTROwnedBlock.h"
#include "magtrack/MTRTypes.h"
#include "magtrack/MTRValueLayouts.h"

#include <cstddef>
#include <cstdint>

// One frame with camera and photofinisher values combined.
// Allocated with the COM task allocator so that any module can release it:
// run the destructor, then the class release.
class CMTR_ProcessedFrame : public CoTaskAllocated
{
  public:
    CMTR_ProcessedFrame();

    void SetUserInputFrameTitle(const UserInputTitle& value);
    void SetUserSelectFrameTitle(const UserSelectTitle& value);
    void SetVendorDefinedData(const VendorData& value);
    void SetScratchPad(const ScratchPad& value);

    // Slot of each item: offset in the object, layout size, item identifier.
    static const MTRSlotDef* ValueMap(size_t& count);

    MTRRotationValue m_RenderEnlargementRotation1;         // 75 "Render Enlargement Rotation 1"
    MTRIntValue m_LocalProductCode1;                       // 90 "Local Product Code 1"
    MTRCropValue m_ReorderCropInstructions1;               // 71 "Reorder Crop Instructions 1"
    MTRIntValue m_CombinedNumberOfPrints;                  // 169 "Combined Number Of Prints"
    uint32_t m_CombinedFramePaperSize;                     // 175 "Combined Frame Paper Size"
    uint32_t m_CombinedFramePaperSurface;                  // 176 "Combined Frame Paper Surface"
    uint32_t m_ForcePrintFlag1;                            // 54 "Force Print Flag 1"
    MTRRotationValue m_RenderEnlargementRotation2;         // 76 "Render Enlargement Rotation 2"
    MTRIntValue m_LocalProductCode2;                       // 91 "Local Product Code 2"
    MTRCropValue m_ReorderCropInstructions2;               // 72 "Reorder Crop Instructions 2"
    MTRIntValue m_NumberOfPrintsThisFrame2;                // 50 "Number Of Prints This Frame 2"
    uint32_t m_ReorderFramePaperSize2;                     // 64 "Reorder Frame Paper Size 2"
    uint32_t m_ReorderFramePaperSurface2;                  // 68 "Reorder Frame Paper Surface 2"
    uint32_t m_ForcePrintFlag2;                            // 55 "Force Print Flag 2"
    MTRRotationValue m_RenderEnlargementRotation3;         // 77 "Render Enlargement Rotation 3"
    MTRIntValue m_LocalProductCode3;                       // 92 "Local Product Code 3"
    MTRCropValue m_ReorderCropInstructions3;               // 73 "Reorder Crop Instructions 3"
    MTRIntValue m_NumberOfPrintsThisFrame3;                // 51 "Number Of Prints This Frame 3"
    uint32_t m_ReorderFramePaperSize3;                     // 65 "Reorder Frame Paper Size 3"
    uint32_t m_ReorderFramePaperSurface3;                  // 69 "Reorder Frame Paper Surface 3"
    uint32_t m_ForcePrintFlag3;                            // 56 "Force Print Flag 3"
    MTRRotationValue m_RenderEnlargementRotation4;         // 78 "Render Enlargement Rotation 4"
    MTRIntValue m_LocalProductCode4;                       // 93 "Local Product Code 4"
    MTRCropValue m_ReorderCropInstructions4;               // 74 "Reorder Crop Instructions 4"
    MTRIntValue m_NumberOfPrintsThisFrame4;                // 52 "Number Of Prints This Frame 4"
    uint32_t m_ReorderFramePaperSize4;                     // 66 "Reorder Frame Paper Size 4"
    uint32_t m_ReorderFramePaperSurface4;                  // 70 "Reorder Frame Paper Surface 4"
    uint32_t m_ForcePrintFlag4;                            // 57 "Force Print Flag 4"
    MTRExposureValue m_CustomerExposureInformation;        // 60 "Customer Exposure Information"
    uint32_t m_MakeOverFlag;                               // 59 "Make Over Flag"
    uint32_t m_CombinedDateFormat;                         // 171 "Combined Date Format"
    uint32_t m_CombinedTimeFormat;                         // 172 "Combined Time Format"
    uint32_t m_CombinedPrintAspectRatio;                   // 160 "Combined Print Aspect Ratio"
    uint32_t m_CombinedIlluminant;                         // 164 "Combined Illuminant"
    uint32_t m_CombinedSeriesScene;                        // 165 "Combined Series Scene"
    uint32_t m_CombinedPrintLocation;                      // 173 "Combined Print Location"
    uint32_t m_CombinedCameraOrientation;                  // 166 "Combined Camera Orientation"
    MTRSubjectLocationValue m_CombinedSubjectLocation;     // 167 "Combined Subject Location"
    MTRIntValue m_CombinedFrameNumber;                     // 170 "Combined Frame Number"
    MTRIntValue m_FrameErrorCode;                          // 95 "Frame Error Code"
    MTRExposureValue m_LabExposureInformation;             // 96 "Lab Exposure Information"
    uint32_t m_CombinedFTPM;                               // 168 "Combined FTPM"
    MTROwnedBlock<ScratchPad> m_CombinedScratchPad;        // 174 "Combined Scratch Pad"
    MTRDateTime m_CameraExposureDateAndTime;               // 0 "Camera Exposure Date And Time"
    ElapsedTime m_ElapsedTime;                             // 20 "Elapsed Time"
    uint32_t m_CombinedCHOL;                               // 161 "Combined CHOL"
    uint32_t m_Magnification;                              // 8 "Magnification"
    MTRApexValue m_CameraFNumberSetting;                   // 22 "Camera f-number Setting"
    MTRApexValue m_CameraShutterSpeed;                     // 23 "Camera Shutter Speed"
    MTRApexValue m_CameraISOSetting;                       // 24 "Camera ISO Setting"
    MTRApexShortValue m_CameraExposureBiasSetting;         // 25 "Camera Exposure Bias Setting"
    uint32_t m_MeteringMode;                               // 27 "Metering Mode"
    MTRApexValue m_LensMaxFNumber;                         // 28 "Lens Max f-number"
    MTRIntValue m_LensFocalLength;                         // 29 "Lens Focal Length"
    uint32_t m_FlashFire;                                  // 4 "Flash Fire"
    uint32_t m_SceneBrightnessValue;                       // 5 "Scene Brightness Value"
    uint32_t m_ArtificialIlluminationFlag;                 // 7 "Artificial Illumination Flag"
    uint32_t m_FlashReturn;                                // 9 "Flash Return"
    uint32_t m_RearBackLight;                              // 11 "Rear(Back) Light"
    uint32_t m_ExpBeyondRange;                             // 12 "Exp. Beyond Range"
    uint32_t m_SubjectDistance;                            // 16 "Subject Distance"
    InputPriorityList m_CameraFrameInputPriorityList;      // 30 "Camera Frame Input Priority List"
    MTROwnedBlock<UserInputTitle> m_UserInputFrameTitle;   // 31 "User Input Frame Title"
    MTROwnedBlock<UserSelectTitle> m_UserSelectFrameTitle; // 21 "User Select Frame Title"
    MTRIntValue m_CombinedVendorCode;                      // 162 "Combined Vendor Code"
    MTROwnedBlock<VendorData> m_CombinedVendorDefinedData; // 163 "Combined Vendor Defined Data"
};
