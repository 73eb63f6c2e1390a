#pragma once

#include "platform/win_types.h"

// Settings of a serial port, laid out as the device-control block the settings
// files describe: the flag word keeps its bit positions (CTS output flow bit 2,
// DTR control bits 4-5, XON/XOFF output bit 8, input bit 9, RTS control bits 12-13).
struct DCB
{
    static constexpr DWORD F_BINARY = 1u << 0;
    static constexpr DWORD F_PARITY = 1u << 1;
    static constexpr DWORD F_OUTX_CTS_FLOW = 1u << 2;
    static constexpr int DTR_CONTROL_SHIFT = 4;
    static constexpr DWORD F_OUTX = 1u << 8;
    static constexpr DWORD F_INX = 1u << 9;
    static constexpr int RTS_CONTROL_SHIFT = 12;

    // Parity and stop-bit codes.
    static constexpr BYTE NOPARITY = 0, ODDPARITY = 1, EVENPARITY = 2, MARKPARITY = 3, SPACEPARITY = 4;
    static constexpr BYTE ONESTOPBIT = 0, ONE5STOPBITS = 1, TWOSTOPBITS = 2;
    // DTR and RTS control modes.
    static constexpr DWORD CONTROL_DISABLE = 0, CONTROL_ENABLE = 1, CONTROL_HANDSHAKE = 2, CONTROL_TOGGLE = 3;

    DWORD BaudRate = 9600;
    DWORD Flags = F_BINARY;
    BYTE ByteSize = 8;
    BYTE Parity = NOPARITY;
    BYTE StopBits = ONESTOPBIT;
    char XonChar = 0x11;
    char XoffChar = 0x13;
    char ErrorChar = 0;

    DWORD DtrControl() const { return (Flags >> DTR_CONTROL_SHIFT) & 3u; }
    DWORD RtsControl() const { return (Flags >> RTS_CONTROL_SHIFT) & 3u; }
    // Replaces `width` bits at `shift` of the flag word, leaving the others.
    void SetFlagBits(int shift, int width, DWORD value)
    {
        const DWORD mask = ((1u << width) - 1u) << shift;
        Flags = (Flags & ~mask) | ((value << shift) & mask);
    }
};
