#pragma once

#include "platform/task_allocator.h"

#include "magtrack/MTROwnedBlock.h"
#include "magtrack/MTRTypes.h"
#include "magtrack/MTRValueLayouts.h"

#include <cstddef>
#include <cstdint>

// The film leader and trailer values as read.
// Allocated with the COM task allocator so that any module can release it:
// run the destructor, then the class release.
class CMTR_RawLeader : public CoTaskAllocated
{
  public:
    CMTR_RawLeader();

    void SetUserSelectFilmStripTitle(const UserSelectTitle& value);
    void SetUserInputfilmStripTitle(const UserInputTitle& value);
    void SetVendorData(const VendorData& value);
    void SetScratchPad(const ScratchPad& value);

    // Slot of each item: offset in the object, layout size, item identifier.
    static const MTRSlotDef* ValueMap(size_t& count);

    uint32_t m_OpticalLotNumber;                               // 135 "Optical Lot Number"
    uint8_t m_OpticalFilmProductClass;                         // 136 "Optical Film Product Class"
    uint8_t m_OpticalFilmSpecifier;                            // 137 "Optical Film Specifier"
    uint32_t m_OpticalFID;                                     // 138 "Optical FID"
    uint16_t m_OpticalNumberOfExposures;                       // 139 "Optical Number Of Exposures"
    uint32_t m_OpticalCHOL;                                    // 140 "Optical CHOL"
    uint8_t m_OpticalSSU;                                      // 141 "Optical SSU"
    MTRIntValue m_FilmstripSequenceNumber;                     // 37 "Filmstrip Sequence Number"
    MTROwnedBlock<UserSelectTitle> m_UserSelectFilmstripTitle; // 38 "User Select Filmstrip Title"
    MTRString30Value m_CameraOwnerID;                          // 39 "Camera Owner ID"
    MTRCameraSNValue m_CameraSerialNumber;                     // 40 "Camera Serial Number"
    uint32_t m_FTPM;                                           // 42 "FTPM"
    MTROwnedBlock<UserInputTitle> m_UserInputFilmstripTitle;   // 44 "User Input Filmstrip Title"
    InputPriorityList m_CameraFlagshipInputPriorList;          // 43 "Camera Flagship Input Prior. List"
    MTRIntValue m_PriorityIndicator;                           // 45 "Priority Indicator"
    MTRFrameNumbersValue m_ReorderNegativeFrameNumbers;        // 46 "Reorder Negative Frame Numbers"
    MTRIntValue m_VendorCode;                                  // 47 "Vendor Code"
    MTROwnedBlock<VendorData> m_VendorDefinedDataItem;         // 48 "Vendor Defined Data Item"
    MTRShortDateTimeValue m_LabDateAndTimeReceived;            // 113 "Lab Date and Time Received"
    MTRCIDValue m_CIDNumberFilmstripLength;                    // 114 "CID Number/Filmstrip Length"
    MTRIntValue m_BatchTickerNumber;                           // 115 "Batch Ticker Number"
    MTRIntValue m_ProcessPriorityCode;                         // 116 "Process Priority Code"
    MTRIntValue m_LabReceptionNumber;                          // 118 "Lab Reception Number"
    MTREquipmentValue m_EquipmentIDAndTimeStamp;               // 119 "Equipment ID and TimeStamp"
    MTRIntValue m_PhotofinisherLabIDNumber;                    // 120 "Photofinisher Lab ID Number"
    MTRIntValue m_NumberOfExposuresPrinted;                    // 121 "Number of exposures printed"
    MTRIntValue m_NumberOfRejectPrints;                        // 122 "Number of Reject Prints"
    MTRIntValue m_NumberOfRemakePrints;                        // 123 "Number of Remake Prints"
    MTRIntValue m_PaperMagazineID;                             // 125 "Paper Magazine ID"
    MTRIntValue m_CartridgeMagazineID;                         // 124 "Cartridge Magazine ID"
    MTRIntValue m_PrinterPaperChannelUsed;                     // 126 "Printer Paper Channel Used"
    MTRIntValue m_PrinterFilmstripChannelUsed;                 // 127 "Printer Filmstrip Channel Used"
    MTRIntValue m_PrinterErrorCode;                            // 128 "Printer Error Code"
    MTRIntValue m_RollErrorCode;                               // 129 "Roll Error Code"
    MTRIntValue m_SystemErrorCode;                             // 130 "System Error Code"
    MTRIntValue m_DealerIDNumber;                              // 107 "Dealer ID Number"
    MTRIntValue m_CustomerIDNumber;                            // 117 "Customer ID Number"
    MTRString20Value m_DealerName;                             // 112 "Dealer Name"
    MTRCodeString30Value m_CustomerNameOrID;                   // 131 "Customer Name or ID"
    MTRIntValue m_PriorityIndicator_100;                       // 100 "Priority Indicator"
    MTRIntValue m_NumberOfPrintsEachFrame;                     // 101 "Number Of Prints Each Frame"
    MTRIntValue m_IndexPrintQuantity;                          // 102 "Index Print Quantity"
    uint32_t m_PrintLocation;                                  // 105 "Print Location"
    uint32_t m_FTPMOverride;                                   // 106 "FTPM Override"
    MTRIntValue m_EnvelopeNumber;                              // 108 "Envelope Number"
    MTRIntValue m_DealerCoupons;                               // 109 "Dealer Coupons"
    uint32_t m_FilmstripPaperSize;                             // 110 "Filmstrip Paper Size"
    uint32_t m_FilmstripPaperSurface;                          // 111 "Filmstrip Paper Surface"
    MTRIntValue m_Specials;                                    // 103 "Specials"
    MTROwnedBlock<ScratchPad> m_ScratchPad;                    // 132 "Scratch Pad"
};
