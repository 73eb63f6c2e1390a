/*
 * Defines the storage of a raw frame, in which values from different sources keep separate slots
 * instead of being merged. The constructor clears the record to zero bytes, and ValueMap publishes
 * a table that links slot offsets to item numbers, so that values can be moved in and out without
 * naming members. Three setters write the titles and the vendor data directly through the slot's
 * Set.
 */
#include "magtrack/MTR_RawFrame.h"

#include "platform/task_allocator.h"

#include <cstring>

namespace
{

// Each row is a member's offset, a number that goes with its value layout, and its item number. A
// sensed value and its override have a row each, such as print aspect ratio under 2 and 82, series
// scene under 13 and 85, and subject location under 18 and 89; the processed map has one combined
// row for each of these pairs. Items 133 and 134 are the ones AddOpticalFrameData creates. The
// four print groups repeat the same seven kinds of row with their own item numbers, for example 75
// to 78 for rotation, so a mistyped digit would tie a slot to another group's item.
constexpr MTRSlotDef kRawFrameMap[] = {
    {offsetof(CMTR_RawFrame, m_OpticalFrameNumber), 4, 133},
    {offsetof(CMTR_RawFrame, m_OpticalPAR), 4, 134},
    {offsetof(CMTR_RawFrame, m_RenderEnlargementRotation1), 8, 75},
    {offsetof(CMTR_RawFrame, m_LocalProductCode1), 8, 90},
    {offsetof(CMTR_RawFrame, m_ReorderCropInstructions1), 20, 71},
    {offsetof(CMTR_RawFrame, m_NumberOfPrintsThisFrame1), 8, 49},
    {offsetof(CMTR_RawFrame, m_ReorderFramePaperSize1), 4, 63},
    {offsetof(CMTR_RawFrame, m_ReorderFramePaperSurface1), 4, 67},
    {offsetof(CMTR_RawFrame, m_ForcePrintFlag1), 4, 54},
    {offsetof(CMTR_RawFrame, m_RenderEnlargementRotation2), 8, 76},
    {offsetof(CMTR_RawFrame, m_LocalProductCode2), 8, 91},
    {offsetof(CMTR_RawFrame, m_ReorderCropInstructions2), 20, 72},
    {offsetof(CMTR_RawFrame, m_NumberOfPrintsThisFrame2), 8, 50},
    {offsetof(CMTR_RawFrame, m_ReorderFramePaperSize2), 4, 64},
    {offsetof(CMTR_RawFrame, m_ReorderFramePaperSurface2), 4, 68},
    {offsetof(CMTR_RawFrame, m_ForcePrintFlag2), 4, 55},
    {offsetof(CMTR_RawFrame, m_RenderEnlargementRotation3), 8, 77},
    {offsetof(CMTR_RawFrame, m_LocalProductCode3), 8, 92},
    {offsetof(CMTR_RawFrame, m_ReorderCropInstructions3), 20, 73},
    {offsetof(CMTR_RawFrame, m_NumberOfPrintsThisFrame3), 8, 51},
    {offsetof(CMTR_RawFrame, m_ReorderFramePaperSize3), 4, 65},
    {offsetof(CMTR_RawFrame, m_ReorderFramePaperSurface3), 4, 69},
    {offsetof(CMTR_RawFrame, m_ForcePrintFlag3), 4, 56},
    {offsetof(CMTR_RawFrame, m_RenderEnlargementRotation4), 8, 78},
    {offsetof(CMTR_RawFrame, m_LocalProductCode4), 8, 93},
    {offsetof(CMTR_RawFrame, m_ReorderCropInstructions4), 20, 74},
    {offsetof(CMTR_RawFrame, m_NumberOfPrintsThisFrame4), 8, 52},
    {offsetof(CMTR_RawFrame, m_ReorderFramePaperSize4), 4, 66},
    {offsetof(CMTR_RawFrame, m_ReorderFramePaperSurface4), 4, 70},
    {offsetof(CMTR_RawFrame, m_ForcePrintFlag4), 4, 57},
    {offsetof(CMTR_RawFrame, m_CustomerExposureInformation), 32, 60},
    {offsetof(CMTR_RawFrame, m_MakeOverFlag), 4, 59},
    {offsetof(CMTR_RawFrame, m_CameraDateFormatOverride), 4, 80},
    {offsetof(CMTR_RawFrame, m_CameraTimeFormatOverride), 4, 81},
    {offsetof(CMTR_RawFrame, m_PAROverride), 4, 82},
    {offsetof(CMTR_RawFrame, m_IlluminantOverride), 4, 84},
    {offsetof(CMTR_RawFrame, m_SeriesSceneOverride), 4, 85},
    {offsetof(CMTR_RawFrame, m_PrintLocation), 4, 87},
    {offsetof(CMTR_RawFrame, m_CameraOrientationOverride), 4, 88},
    {offsetof(CMTR_RawFrame, m_SubjectLocationOverride), 2, 89},
    {offsetof(CMTR_RawFrame, m_FrameNumber), 8, 94},
    {offsetof(CMTR_RawFrame, m_FrameErrorCode), 8, 95},
    {offsetof(CMTR_RawFrame, m_LabExposureInformation), 32, 96},
    {offsetof(CMTR_RawFrame, m_ScratchPad), 12, 99},
    {offsetof(CMTR_RawFrame, m_CameraExposureDateAndTime), 24, 0},
    {offsetof(CMTR_RawFrame, m_PrintAspectRatio), 4, 2},
    {offsetof(CMTR_RawFrame, m_ElapsedTime), 10, 20},
    {offsetof(CMTR_RawFrame, m_PrintQuantity), 8, 19},
    {offsetof(CMTR_RawFrame, m_FlashFire), 4, 4},
    {offsetof(CMTR_RawFrame, m_SceneBrightnessValue), 4, 5},
    {offsetof(CMTR_RawFrame, m_ArtificialIlluminationFlag), 4, 7},
    {offsetof(CMTR_RawFrame, m_FlashReturn), 4, 9},
    {offsetof(CMTR_RawFrame, m_RearBackLight), 4, 11},
    {offsetof(CMTR_RawFrame, m_ExpBeyondRange), 4, 12},
    {offsetof(CMTR_RawFrame, m_IlluminantDaylight), 4, 14},
    {offsetof(CMTR_RawFrame, m_SubjectDistance), 4, 16},
    {offsetof(CMTR_RawFrame, m_SubjectLocation), 2, 18},
    {offsetof(CMTR_RawFrame, m_CameraOrientationSenced), 4, 10},
    {offsetof(CMTR_RawFrame, m_CartridgeHandOfLoad), 4, 3},
    {offsetof(CMTR_RawFrame, m_SeriesScene), 4, 13},
    {offsetof(CMTR_RawFrame, m_Magnification), 4, 8},
    {offsetof(CMTR_RawFrame, m_FixedTimePrintMode), 4, 17},
    {offsetof(CMTR_RawFrame, m_CameraFNumberSetting), 12, 22},
    {offsetof(CMTR_RawFrame, m_CameraShutterSpeed), 12, 23},
    {offsetof(CMTR_RawFrame, m_CameraISOSetting), 12, 24},
    {offsetof(CMTR_RawFrame, m_CameraExposureBiasSetting), 8, 25},
    {offsetof(CMTR_RawFrame, m_MeteringMode), 4, 27},
    {offsetof(CMTR_RawFrame, m_LensMaxFNumber), 12, 28},
    {offsetof(CMTR_RawFrame, m_LensFocalLength), 8, 29},
    {offsetof(CMTR_RawFrame, m_CameraFrameInputPriorityList), 34, 30},
    {offsetof(CMTR_RawFrame, m_UserInputFrameTitle), 8, 31},
    {offsetof(CMTR_RawFrame, m_UserSelectFrameTitle), 16, 21},
    {offsetof(CMTR_RawFrame, m_VendorCode), 8, 35},
    {offsetof(CMTR_RawFrame, m_VendorDefinedDataItem), 12, 36},
};

} // namespace

// Clears the whole object after its members have been constructed, so initial values given in the
// class would be lost. Members must be able to live with all bytes zero, and adding a virtual
// function would break the object.
CMTR_RawFrame::CMTR_RawFrame()
{
    // Every value starts absent, padding included: hosts read the record as bytes.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

// Writes the slot of item 31, which has the same number in the processed frame.
void CMTR_RawFrame::SetUserInputFrameTitle(const UserInputTitle& value)
{
    m_UserInputFrameTitle.Set(value);
}

// Writes the slot of item 21, also shared with the processed frame.
void CMTR_RawFrame::SetUserSelectFrameTitle(const UserSelectTitle& value)
{
    m_UserSelectFrameTitle.Set(value);
}

// Writes the slot of item 36; the vendor code that goes with it, item 35, is a separate slot and
// is not touched.
void CMTR_RawFrame::SetVendorDefinedData(const VendorData& value)
{
    m_VendorDefinedDataItem.Set(value);
}

// The table does not depend on the object's state. Offsets in it are relative to the start of a
// CMTR_RawFrame and must not be applied to a processed frame, even where the item numbers agree.
const MTRSlotDef* CMTR_RawFrame::ValueMap(size_t& count)
{
    // Dividing by the size of the first row gives the number of rows, so the count cannot drift
    // from the table.
    count = sizeof(kRawFrameMap) / sizeof(kRawFrameMap[0]);
    return kRawFrameMap;
}
