/*
 * Defines the storage of a raw leader, which holds the optical, camera and lab values of a
 * filmstrip in separate slots. Construction clears the record to zero bytes, ValueMap exposes the
 * table that links slot offsets to item numbers, and four setters write titles, vendor data and
 * scratch pad straight into their slots through Set.
 */
#include "magtrack/MTR_RawLeader.h"

#include "platform/task_allocator.h"

#include <cstring>

namespace
{

// Rows hold offset, a number tied to the value layout, and item number. Items 135 to 141 match
// those AddOpticalLeaderData creates. Some values have two rows under different items, such as the
// priority indicator under 45 and 100, or FTPM under 42 and its override under 106, so pick the
// row by item number and not by a similar member name.
constexpr MTRSlotDef kRawLeaderMap[] = {
    {offsetof(CMTR_RawLeader, m_OpticalLotNumber), 4, 135},
    {offsetof(CMTR_RawLeader, m_OpticalFilmProductClass), 1, 136},
    {offsetof(CMTR_RawLeader, m_OpticalFilmSpecifier), 1, 137},
    {offsetof(CMTR_RawLeader, m_OpticalFID), 4, 138},
    {offsetof(CMTR_RawLeader, m_OpticalNumberOfExposures), 2, 139},
    {offsetof(CMTR_RawLeader, m_OpticalCHOL), 4, 140},
    {offsetof(CMTR_RawLeader, m_OpticalSSU), 1, 141},
    {offsetof(CMTR_RawLeader, m_FilmstripSequenceNumber), 8, 37},
    {offsetof(CMTR_RawLeader, m_UserSelectFilmstripTitle), 16, 38},
    {offsetof(CMTR_RawLeader, m_CameraOwnerID), 62, 39},
    {offsetof(CMTR_RawLeader, m_CameraSerialNumber), 21, 40},
    {offsetof(CMTR_RawLeader, m_FTPM), 4, 42},
    {offsetof(CMTR_RawLeader, m_UserInputFilmstripTitle), 8, 44},
    {offsetof(CMTR_RawLeader, m_CameraFlagshipInputPriorList), 34, 43},
    {offsetof(CMTR_RawLeader, m_PriorityIndicator), 8, 45},
    {offsetof(CMTR_RawLeader, m_ReorderNegativeFrameNumbers), 41, 46},
    {offsetof(CMTR_RawLeader, m_VendorCode), 8, 47},
    {offsetof(CMTR_RawLeader, m_VendorDefinedDataItem), 12, 48},
    {offsetof(CMTR_RawLeader, m_LabDateAndTimeReceived), 12, 113},
    {offsetof(CMTR_RawLeader, m_CIDNumberFilmstripLength), 16, 114},
    {offsetof(CMTR_RawLeader, m_BatchTickerNumber), 8, 115},
    {offsetof(CMTR_RawLeader, m_ProcessPriorityCode), 8, 116},
    {offsetof(CMTR_RawLeader, m_LabReceptionNumber), 8, 118},
    {offsetof(CMTR_RawLeader, m_EquipmentIDAndTimeStamp), 12, 119},
    {offsetof(CMTR_RawLeader, m_PhotofinisherLabIDNumber), 8, 120},
    {offsetof(CMTR_RawLeader, m_NumberOfExposuresPrinted), 8, 121},
    {offsetof(CMTR_RawLeader, m_NumberOfRejectPrints), 8, 122},
    {offsetof(CMTR_RawLeader, m_NumberOfRemakePrints), 8, 123},
    {offsetof(CMTR_RawLeader, m_PaperMagazineID), 8, 125},
    {offsetof(CMTR_RawLeader, m_CartridgeMagazineID), 8, 124},
    {offsetof(CMTR_RawLeader, m_PrinterPaperChannelUsed), 8, 126},
    {offsetof(CMTR_RawLeader, m_PrinterFilmstripChannelUsed), 8, 127},
    {offsetof(CMTR_RawLeader, m_PrinterErrorCode), 8, 128},
    {offsetof(CMTR_RawLeader, m_RollErrorCode), 8, 129},
    {offsetof(CMTR_RawLeader, m_SystemErrorCode), 8, 130},
    {offsetof(CMTR_RawLeader, m_DealerIDNumber), 8, 107},
    {offsetof(CMTR_RawLeader, m_CustomerIDNumber), 8, 117},
    {offsetof(CMTR_RawLeader, m_DealerName), 44, 112},
    {offsetof(CMTR_RawLeader, m_CustomerNameOrID), 64, 131},
    {offsetof(CMTR_RawLeader, m_PriorityIndicator_100), 8, 100},
    {offsetof(CMTR_RawLeader, m_NumberOfPrintsEachFrame), 8, 101},
    {offsetof(CMTR_RawLeader, m_IndexPrintQuantity), 8, 102},
    {offsetof(CMTR_RawLeader, m_PrintLocation), 4, 105},
    {offsetof(CMTR_RawLeader, m_FTPMOverride), 4, 106},
    {offsetof(CMTR_RawLeader, m_EnvelopeNumber), 8, 108},
    {offsetof(CMTR_RawLeader, m_DealerCoupons), 8, 109},
    {offsetof(CMTR_RawLeader, m_FilmstripPaperSize), 4, 110},
    {offsetof(CMTR_RawLeader, m_FilmstripPaperSurface), 4, 111},
    {offsetof(CMTR_RawLeader, m_Specials), 8, 103},
    {offsetof(CMTR_RawLeader, m_ScratchPad), 12, 132},
};

} // namespace

// The memset covers the complete object, so the class must stay plain data: default initialisers
// would be undone, and the state of members that manage resources would be erased.
CMTR_RawLeader::CMTR_RawLeader()
{
    // Every value starts absent, padding included: hosts read the record as bytes.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

// Writes the slot of item 38, the same number as in the processed leader.
void CMTR_RawLeader::SetUserSelectFilmStripTitle(const UserSelectTitle& value)
{
    m_UserSelectFilmstripTitle.Set(value);
}

void CMTR_RawLeader::SetUserInputfilmStripTitle(const UserInputTitle& value)
{
    m_UserInputFilmstripTitle.Set(value);
}

// Writes the slot of item 48 and leaves the vendor code, item 47, unchanged.
void CMTR_RawLeader::SetVendorData(const VendorData& value)
{
    m_VendorDefinedDataItem.Set(value);
}

// Writes the slot of item 132, which the processed leader map does not list.
void CMTR_RawLeader::SetScratchPad(const ScratchPad& value)
{
    m_ScratchPad.Set(value);
}

// Hands out static rows that all leaders share; their offsets hold for CMTR_RawLeader only.
const MTRSlotDef* CMTR_RawLeader::ValueMap(size_t& count)
{
    count = sizeof(kRawLeaderMap) / sizeof(kRawLeaderMap[0]);
    return kRawLeaderMap;
}
