/*
 * Maps a data type number to the pair of functions that read and write it. The two date types
 * share one codec, whose functions look at the type again to tell the long form from the short.
 * The pointers returned refer to constant objects of static lifetime, so a caller neither owns nor
 * frees them.
 */
#include "ProducerCodecs.h"

namespace mtr_producer
{

const Codec* CodecFor(uint32_t dataType)
{
    switch (dataType)
    {
    case MTR_DT_BIT_ENUM:
        return &kBitEnumCodec;
    case MTR_DT_INT:
        return &kIntCodec;
    case MTR_DT_PURE_INT:
        return &kPureIntCodec;
    case MTR_DT_APEX:
        return &kApexCodec;
    case MTR_DT_STRING:
        return &kStringCodec;
    case MTR_DT_STRING_CODE:
        return &kStringCodeCodec;
    case MTR_DT_DATE_TIME:
    case MTR_DT_SHORT_DATE_TIME:
        return &kDateTimeCodec;
    case MTR_DT_ELAPSED_TIME:
        return &kElapsedTimeCodec;
    case MTR_DT_INPUT_PRIORITY_LIST:
        return &kInputPriorityListCodec;
    case MTR_DT_EXPOSURE:
        return &kExposureCodec;
    case MTR_DT_CROP:
        return &kCropCodec;
    case MTR_DT_ROTATION:
        return &kRotationCodec;
    case MTR_DT_CID:
        return &kCidCodec;
    case MTR_DT_BYTE_ARRAY:
        return &kByteArrayCodec;
    case MTR_DT_EQUIPMENT:
        return &kEquipmentCodec;
    case MTR_DT_CAMERA_SN:
        return &kCameraSNCodec;
    case MTR_DT_FRAME_NUMBERS:
        return &kFrameNumbersCodec;
    case MTR_DT_SUBJECT_LOCATION:
        return &kSubjectLocationCodec;
    // A caller has to test for null before it goes through read or write.
    default:
        return nullptr;
    }
}

} // namespace mtr_producer
