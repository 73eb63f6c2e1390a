#pragma once

#include "platform/task_allocator.h"

#include "magtrack/MTROwnedBlock.h"
#include "magtrack/MTRTypes.h"
#include "magtrack/MTRValueLayouts.h"

#include <cstddef>
#include <cstdint>

// One frame with every value as read.
// Allocated with the COM task allocator so that any module can release it:
// run the destructor, then the class release.
class CMTR_RawFrame : public CoTaskAllocated
{
  public:
    CMTR_RawFrame();

    void SetUserInputFrameTitle(const UserInputTitle& value);
    void SetUserSelectFrameTitle(const UserSelectTitle& value);
    void SetVendorDefinedData(const VendorData& value);

    // Slot of each item: offset in the object, layout size, item identifier.
    static const MTRSlotDef* ValueMap(size_t& count);

    uint32_t m_OpticalFrameNumber;                         // 133 "Optical Frame Number"
    uint32_t m_OpticalPAR;                                 // 134 "Optical PAR"
    MTRRotationValue m_RenderEnlargementRotation1;         // 75 "Render Enlargement Rotation 1"
    MTRIntValue m_LocalProductCode1;                       // 90 "Local Product Code 1"
    MTRCropValue m_ReorderCropInstructions1;               // 71 "Reorder Crop Instructions 1"
    MTRIntValue m_NumberOfPrintsThisFrame1;                // 49 "Number Of Prints This Frame 1"
    uint32_t m_ReorderFramePaperSize1;                     // 63 "Reorder Frame Paper Size 1"
    uint32_t m_ReorderFramePaperSurface1;                  // 67 "Reorder Frame Paper Surface 1"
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
    uint32_t m_CameraDateFormatOverride;                   // 80 "Camera Date Format Override"
    uint32_t m_CameraTimeFormatOverride;                   // 81 "Camera Time Format Override"
    uint32_t m_PAROverride;                                // 82 "PAR Override"
    uint32_t m_IlluminantOverride;                         // 84 "Illuminant Override"
    uint32_t m_SeriesSceneOverride;                        // 85 "Series Scene Override"
    uint32_t m_PrintLocation;                              // 87 "Print Location"
    uint32_t m_CameraOrientationOverride;                  // 88 "Camera Orientation Override"
    MTRSubjectLocationValue m_SubjectLocationOverride;     // 89 "Subject Location Override"
    MTRIntValue m_FrameNumber;                             // 94 "Frame Number"
    MTRIntValue m_FrameErrorCode;                          // 95 "Frame Error Code"
    MTRExposureValue m_LabExposureInformation;             // 96 "Lab Exposure Information"
    MTROwnedBlock<ScratchPad> m_ScratchPad;                // 99 "Scratch Pad"
    MTRDateTime m_CameraExposureDateAndTime;               // 0 "Camera Exposure Date And Time"
    uint32_t m_PrintAspectRatio;                           // 2 "Print Aspect Ratio"
    ElapsedTime m_ElapsedTime;                             // 20 "Elapsed Time"
    MTRIntValue m_PrintQuantity;                           // 19 "Print Quantity"
    uint32_t m_FlashFire;                                  // 4 "Flash Fire"
    uint32_t m_SceneBrightnessValue;                       // 5 "Scene Brightness Value"
    uint32_t m_ArtificialIlluminationFlag;                 // 7 "Artificial Illumination Flag"
    uint32_t m_FlashReturn;                                // 9 "Flash Return"
    uint32_t m_RearBackLight;                              // 11 "Rear(Back) Light"
    uint32_t m_ExpBeyondRange;                             // 12 "Exp. Beyond Range"
    uint32_t m_IlluminantDaylight;                         // 14 "Illuminant / Daylight"
    uint32_t m_SubjectDistance;                            // 16 "Subject Distance"
    MTRSubjectLocationValue m_SubjectLocation;             // 18 "Subject Location"
    uint32_t m_CameraOrientationSenced;                    // 10 "Camera Orientation (Senced)"
    uint32_t m_CartridgeHandOfLoad;                        // 3 "Cartridge Hand Of Load"
    uint32_t m_SeriesScene;                                // 13 "Series Scene"
    uint32_t m_Magnification;                              // 8 "Magnification"
    uint32_t m_FixedTimePrintMode;                         // 17 "FixedTimePrintMode"
    MTRApexValue m_CameraFNumberSetting;                   // 22 "Camera f-number Setting"
    MTRApexValue m_CameraShutterSpeed;                     // 23 "Camera Shutter Speed"
    MTRApexValue m_CameraISOSetting;                       // 24 "Camera ISO Setting"
    MTRApexShortValue m_CameraExposureBiasSetting;         // 25 "Camera Exposure Bias Setting"
    uint32_t m_MeteringMode;                               // 27 "Metering Mode"
    MTRApexValue m_LensMaxFNumber;                         // 28 "Lens Max f-number"
    MTRIntValue m_LensFocalLength;                         // 29 "Lens Focal Length"
    InputPriorityList m_CameraFrameInputPriorityList;      // 30 "Camera Frame Input Priority List"
    MTROwnedBlock<UserInputTitle> m_UserInputFrameTitle;   // 31 "User Input Frame Title"
    MTROwnedBlock<UserSelectTitle> m_UserSelectFrameTitle; // 21 "User Select Frame Title"
    MTRIntValue m_VendorCode;                              // 35 "Vendor Code"
    MTROwnedBlock<VendorData> m_VendorDefinedDataItem;     // 36 "Vendor Defined Data Item"
};
