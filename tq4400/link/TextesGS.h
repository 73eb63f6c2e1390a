#pragma once

// The English texts of the GS error and action codes, the warnings, the firmware modes and the
// front-panel lights; an unknown value gets the table's own unknown text.
const char* TexteErreurGS(int code);
const char* TexteActionGS(int action);
const char* TexteWarningGS(int warning);
const char* TexteModeScanner(int mode);
const char* TexteLed(int led);

// Symbolic codes the driver uses itself.
constexpr int GS_ERROR_NONE = 0x0000;
constexpr int GS_ERROR_HW_PC_SEND_ERROR = 0x4001;
constexpr int GS_ERROR_HW_OVERTORQUE_FORWARD = 0x4002;
constexpr int GS_ERROR_HW_OVERTORQUE_REWIND = 0x4003;
constexpr int GS_ERROR_RECOVERABLE_OVERFLOW = 0x8001;
constexpr int GS_ERROR_SW_BUG_PC = 0xC001;
constexpr int GS_ERROR_SW_COMMUNICATION = 0xC002;
constexpr int GS_ERROR_SW_HARDWARE_NOTIFICATION = 0xC003;
constexpr int GS_ERROR_SW_TIMEOUT_LAMP_STEADY = 0xC005;
constexpr int GS_ERROR_SW_IMAGE_PROCESSING = 0xC009;
constexpr int GS_ERROR_SW_PRESCAN_FAILED = 0xC00A;
constexpr int GS_ERROR_SW_COMPUTE_REDUCED_SET_FAILURE = 0xC00D;
constexpr int GS_ERROR_SW_FILM_CARRIER_MISSING = 0xC00F;
constexpr int GS_ERROR_SW_IMAGE_DATA_PROCESS_FAILURE = 0xC011;
constexpr int GS_ACTION_NONE = 0;
constexpr int GS_ACTION_HW_RUN_CANCEL_OPERATION = 5;
constexpr int GS_WARNING_SPI_FAILURE = 1;
// The value that names the pending code to the text operations.
constexpr int GS_CODE_EN_COURS = 0xFFFF;
