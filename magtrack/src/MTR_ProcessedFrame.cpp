/*
 * Defines the storage behaviour of a processed frame: a flat record of value slots that starts as
 * all zero bytes, plus a map that ties each listed slot to an item number. ValueMap hands the map
 * to code that can then reach the slots by offset, without naming members. The setters cover four
 * slots and pass their value on to the slot's own Set. Nothing here works out the combined values;
 * they are only given a place.
 */
#include "magtrack/MTR_ProcessedFrame.h"

#include "platform/task_allocator.h"

#include <cstring>

namespace
{

// Each row holds a member's offset, a number that goes with its value layout, and its item number.
// offsetof follows a member when the class is rearranged, but the other two are written by hand
// and must be kept in step with the member's type and item. Rows are not sorted by item number
// (75, 90, 71 come first), so a search must not assume an order. Items 160 to 176 belong to the
// m_Combined members; the other rows use item numbers that the raw frame map lists too. In the
// first print group, 169, 175 and 176 stand where the raw map has 49, 63 and 67.
constexpr MTRSlotDef kProcessedFrameMap[] = {
    {offsetof(CMTR_ProcessedFrame, m_RenderEnlargementRotation1), 8, 75},
    {offsetof(CMTR_ProcessedFrame, m_LocalProductCode1), 8, 90},
    {offsetof(CMTR_ProcessedFrame, m_ReorderCropInstructions1), 20, 71},
    {offsetof(CMTR_ProcessedFrame, m_CombinedNumberOfPrints), 8, 169},
    {offsetof(CMTR_ProcessedFrame, m_CombinedFramePaperSize), 4, 175},
    {offsetof(CMTR_ProcessedFrame, m_CombinedFramePaperSurface), 4, 176},
    {offsetof(CMTR_ProcessedFrame, m_ForcePrintFlag1), 4, 54},
    {offsetof(CMTR_ProcessedFrame, m_RenderEnlargementRotation2), 8, 76},
    {offsetof(CMTR_ProcessedFrame, m_LocalProductCode2), 8, 91},
    {offsetof(CMTR_ProcessedFrame, m_ReorderCropInstructions2), 20, 72},
    {offsetof(CMTR_ProcessedFrame, m_NumberOfPrintsThisFrame2), 8, 50},
    {offsetof(CMTR_ProcessedFrame, m_ReorderFramePaperSize2), 4, 64},
    {offsetof(CMTR_ProcessedFrame, m_ReorderFramePaperSurface2), 4, 68},
    {offsetof(CMTR_ProcessedFrame, m_ForcePrintFlag2), 4, 55},
    {offsetof(CMTR_ProcessedFrame, m_RenderEnlargementRotation3), 8, 77},
    {offsetof(CMTR_ProcessedFrame, m_LocalProductCode3), 8, 92},
    {offsetof(CMTR_ProcessedFrame, m_ReorderCropInstructions3), 20, 73},
    {offsetof(CMTR_ProcessedFrame, m_NumberOfPrintsThisFrame3), 8, 51},
    {offsetof(CMTR_ProcessedFrame, m_ReorderFramePaperSize3), 4, 65},
    {offsetof(CMTR_ProcessedFrame, m_ReorderFramePaperSurface3), 4, 69},
    {offsetof(CMTR_ProcessedFrame, m_ForcePrintFlag3), 4, 56},
    {offsetof(CMTR_ProcessedFrame, m_RenderEnlargementRotation4), 8, 78},
    {offsetof(CMTR_ProcessedFrame, m_LocalProductCode4), 8, 93},
    {offsetof(CMTR_ProcessedFrame, m_ReorderCropInstructions4), 20, 74},
    {offsetof(CMTR_ProcessedFrame, m_NumberOfPrintsThisFrame4), 8, 52},
    {offsetof(CMTR_ProcessedFrame, m_ReorderFramePaperSize4), 4, 66},
    {offsetof(CMTR_ProcessedFrame, m_ReorderFramePaperSurface4), 4, 70},
    {offsetof(CMTR_ProcessedFrame, m_ForcePrintFlag4), 4, 57},
    {offsetof(CMTR_ProcessedFrame, m_CustomerExposureInformation), 32, 60},
    {offsetof(CMTR_ProcessedFrame, m_MakeOverFlag), 4, 59},
    {offsetof(CMTR_ProcessedFrame, m_CombinedDateFormat), 4, 171},
    {offsetof(CMTR_ProcessedFrame, m_CombinedTimeFormat), 4, 172},
    {offsetof(CMTR_ProcessedFrame, m_CombinedPrintAspectRatio), 4, 160},
    {offsetof(CMTR_ProcessedFrame, m_CombinedIlluminant), 4, 164},
    {offsetof(CMTR_ProcessedFrame, m_CombinedSeriesScene), 4, 165},
    {offsetof(CMTR_ProcessedFrame, m_CombinedPrintLocation), 4, 173},
    {offsetof(CMTR_ProcessedFrame, m_CombinedCameraOrientation), 4, 166},
    {offsetof(CMTR_ProcessedFrame, m_CombinedSubjectLocation), 2, 167},
    {offsetof(CMTR_ProcessedFrame, m_CombinedFrameNumber), 8, 170},
    {offsetof(CMTR_ProcessedFrame, m_FrameErrorCode), 8, 95},
    {offsetof(CMTR_ProcessedFrame, m_LabExposureInformation), 32, 96},
    {offsetof(CMTR_ProcessedFrame, m_CombinedFTPM), 4, 168},
    {offsetof(CMTR_ProcessedFrame, m_CombinedScratchPad), 12, 174},
    {offsetof(CMTR_ProcessedFrame, m_CameraExposureDateAndTime), 24, 0},
    {offsetof(CMTR_ProcessedFrame, m_ElapsedTime), 10, 20},
    {offsetof(CMTR_ProcessedFrame, m_CombinedCHOL), 4, 161},
    {offsetof(CMTR_ProcessedFrame, m_Magnification), 4, 8},
    {offsetof(CMTR_ProcessedFrame, m_CameraFNumberSetting), 12, 22},
    {offsetof(CMTR_ProcessedFrame, m_CameraShutterSpeed), 12, 23},
    {offsetof(CMTR_ProcessedFrame, m_CameraISOSetting), 12, 24},
    {offsetof(CMTR_ProcessedFrame, m_CameraExposureBiasSetting), 8, 25},
    {offsetof(CMTR_ProcessedFrame, m_MeteringMode), 4, 27},
    {offsetof(CMTR_ProcessedFrame, m_LensMaxFNumber), 12, 28},
    {offsetof(CMTR_ProcessedFrame, m_LensFocalLength), 8, 29},
    {offsetof(CMTR_ProcessedFrame, m_FlashFire), 4, 4},
    {offsetof(CMTR_ProcessedFrame, m_SceneBrightnessValue), 4, 5},
    {offsetof(CMTR_ProcessedFrame, m_ArtificialIlluminationFlag), 4, 7},
    {offsetof(CMTR_ProcessedFrame, m_FlashReturn), 4, 9},
    {offsetof(CMTR_ProcessedFrame, m_RearBackLight), 4, 11},
    {offsetof(CMTR_ProcessedFrame, m_ExpBeyondRange), 4, 12},
    {offsetof(CMTR_ProcessedFrame, m_SubjectDistance), 4, 16},
    {offsetof(CMTR_ProcessedFrame, m_CameraFrameInputPriorityList), 34, 30},
    {offsetof(CMTR_ProcessedFrame, m_UserInputFrameTitle), 8, 31},
    {offsetof(CMTR_ProcessedFrame, m_UserSelectFrameTitle), 16, 21},
    {offsetof(CMTR_ProcessedFrame, m_CombinedVendorCode), 8, 162},
    {offsetof(CMTR_ProcessedFrame, m_CombinedVendorDefinedData), 12, 163},
};

} // namespace

// The memset runs after any member initialisers, so a default value written in the class would be
// wiped. The class must also stay free of virtual functions and of members that own resources,
// because their internal state would be cleared as well.
CMTR_ProcessedFrame::CMTR_ProcessedFrame()
{
    // Every value starts absent, padding included: hosts read the record as bytes.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

// Goes through the slot's Set, like the other setters here, and does no checking of its own.
void CMTR_ProcessedFrame::SetUserInputFrameTitle(const UserInputTitle& value)
{
    m_UserInputFrameTitle.Set(value);
}

void CMTR_ProcessedFrame::SetUserSelectFrameTitle(const UserSelectTitle& value)
{
    m_UserSelectFrameTitle.Set(value);
}

// Fills the combined slot, item 163; the raw frame keeps its vendor data under item 36.
void CMTR_ProcessedFrame::SetVendorDefinedData(const VendorData& value)
{
    m_CombinedVendorDefinedData.Set(value);
}

// Fills the slot of item 174, while the raw frame's scratch pad is item 99.
void CMTR_ProcessedFrame::SetScratchPad(const ScratchPad& value)
{
    m_CombinedScratchPad.Set(value);
}

// Reads no member of the object, so the result is the same for any frame. The table has static
// storage: the pointer stays valid for the whole run and must not be freed.
const MTRSlotDef* CMTR_ProcessedFrame::ValueMap(size_t& count)
{
    // Taken from the array itself, so a row added to the map is counted without a change here.
    count = sizeof(kProcessedFrameMap) / sizeof(kProcessedFrameMap[0]);
    return kProcessedFrameMap;
}
