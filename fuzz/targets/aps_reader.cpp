#include "fuzz_input.h"
#include "records/aps_call.h"

#include "filmmag/LectureAps.h"

#include <string>

// The two magnetic tracks the scanner delivers under one APS frame, as raw
// records, read into the frame's values and records.

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const auto call = input.take<ApsCall>();
    const auto first = input.take<SRawDataAps>();
    const auto second = input.take<SRawDataAps>();

    CLectureAps reader;
    reader.AjouterDatasTrack(first, second, call.headerOffset);
    reader.LireDatasTrack();
    reader.Donne_Cadrage();
    reader.Donne_PrintQuantity();
    CDateHeure date;
    reader.Donne_Date(date);
    reader.AffecterCodesTitres(call.language, call.titleCode);
    std::string title;
    reader.Donne_TitreUser(title);
    delete reader.Donne_pProcessedFrame();
    delete reader.Donne_pRawFrame();
    return 0;
}
