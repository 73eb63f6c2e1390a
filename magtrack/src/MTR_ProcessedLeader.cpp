/*
 * Defines the storage of a processed leader: a record of value slots cleared to zero bytes on
 * construction, and a map from slot offsets to item numbers that ValueMap hands out. Callers can
 * fill or read slots through the map, while the two title setters write theirs directly through
 * Set. Its items are a subset of those in the raw leader map.
 */
#include "magtrack/MTR_ProcessedLeader.h"

#include "platform/task_allocator.h"

#include <cstring>

namespace
{

// Rows give offset, a number tied to the value layout, and item number. For a shared item the
// first number after the offset is the same as in the raw leader map, so change both maps
// together. Raw leader items such as 42, 47, 48, 110 and 132 have no row here. The order is not by
// item number: 125 comes before 124.
constexpr MTRSlotDef kProcessedLeaderMap[] = {
    {offsetof(CMTR_ProcessedLeader, m_OpticalLotNumber), 4, 135},
    {offsetof(CMTR_ProcessedLeader, m_OpticalFilmProductClass), 1, 136},
    {offsetof(CMTR_ProcessedLeader, m_OpticalFilmSpecifier), 1, 137},
    {offsetof(CMTR_ProcessedLeader, m_OpticalFID), 4, 138},
    {offsetof(CMTR_ProcessedLeader, m_OpticalNumberOfExposures), 2, 139},
    {offsetof(CMTR_ProcessedLeader, m_OpticalSSU), 1, 141},
    {offsetof(CMTR_ProcessedLeader, m_FilmstripSequenceNumber), 8, 37},
    {offsetof(CMTR_ProcessedLeader, m_UserSelectFilmstripTitle), 16, 38},
    {offsetof(CMTR_ProcessedLeader, m_CameraOwnerID), 62, 39},
    {offsetof(CMTR_ProcessedLeader, m_CameraSerialNumber), 21, 40},
    {offsetof(CMTR_ProcessedLeader, m_UserInputFilmstripTitle), 8, 44},
    {offsetof(CMTR_ProcessedLeader, m_LabDateAndTimeReceived), 12, 113},
    {offsetof(CMTR_ProcessedLeader, m_CIDNumberFilmstripLength), 16, 114},
    {offsetof(CMTR_ProcessedLeader, m_BatchTickerNumber), 8, 115},
    {offsetof(CMTR_ProcessedLeader, m_ProcessPriorityCode), 8, 116},
    {offsetof(CMTR_ProcessedLeader, m_LabReceptionNumber), 8, 118},
    {offsetof(CMTR_ProcessedLeader, m_EquipmentIDAndTimeStamp), 12, 119},
    {offsetof(CMTR_ProcessedLeader, m_PhotofinisherLabIDNumber), 8, 120},
    {offsetof(CMTR_ProcessedLeader, m_NumberOfExposuresPrinted), 8, 121},
    {offsetof(CMTR_ProcessedLeader, m_NumberOfRejectPrints), 8, 122},
    {offsetof(CMTR_ProcessedLeader, m_NumberOfRemakePrints), 8, 123},
    {offsetof(CMTR_ProcessedLeader, m_PaperMagazineID), 8, 125},
    {offsetof(CMTR_ProcessedLeader, m_CartridgeMagazineID), 8, 124},
    {offsetof(CMTR_ProcessedLeader, m_PrinterPaperChannelUsed), 8, 126},
    {offsetof(CMTR_ProcessedLeader, m_PrinterFilmstripChannelUsed), 8, 127},
    {offsetof(CMTR_ProcessedLeader, m_PrinterErrorCode), 8, 128},
    {offsetof(CMTR_ProcessedLeader, m_RollErrorCode), 8, 129},
    {offsetof(CMTR_ProcessedLeader, m_SystemErrorCode), 8, 130},
    {offsetof(CMTR_ProcessedLeader, m_DealerIDNumber), 8, 107},
    {offsetof(CMTR_ProcessedLeader, m_CustomerIDNumber), 8, 117},
    {offsetof(CMTR_ProcessedLeader, m_DealerName), 44, 112},
    {offsetof(CMTR_ProcessedLeader, m_CustomerNameOrID), 64, 131},
    {offsetof(CMTR_ProcessedLeader, m_IndexPrintQuantity), 8, 102},
    {offsetof(CMTR_ProcessedLeader, m_EnvelopeNumber), 8, 108},
    {offsetof(CMTR_ProcessedLeader, m_DealerCoupons), 8, 109},
    {offsetof(CMTR_ProcessedLeader, m_Specials), 8, 103},
};

} // namespace

// Any default member initialiser would be overwritten by this memset, and a virtual function would
// have its table pointer cleared, so the class has to remain plain data.
CMTR_ProcessedLeader::CMTR_ProcessedLeader()
{
    // Every value starts absent, padding included: hosts read the record as bytes.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

// Writes the slot listed under item 38.
void CMTR_ProcessedLeader::SetUserSelectFilmStripTitle(const UserSelectTitle& value)
{
    m_UserSelectFilmstripTitle.Set(value);
}

// Writes the slot listed under item 44.
void CMTR_ProcessedLeader::SetUserInputfilmStripTitle(const UserInputTitle& value)
{
    m_UserInputFilmstripTitle.Set(value);
}

// Returns a pointer to the shared constant table; the caller gets the row count through count and
// does not own the rows.
const MTRSlotDef* CMTR_ProcessedLeader::ValueMap(size_t& count)
{
    count = sizeof(kProcessedLeaderMap) / sizeof(kProcessedLeaderMap[0]);
    return kProcessedLeaderMap;
}
