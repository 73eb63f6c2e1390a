#pragma once
// What the slide gate page's files share: its trace origins, the focus motor's registers and its
// message boxes.

#include "platform/message_box.h"

#include <cstdint>

namespace diapo
{

inline constexpr const char* ORIGINE = "ScanDiapo";
inline constexpr const char* ORIGINE_SCANNER = "ScanTq4400";
inline constexpr std::uint32_t REGISTRE_PWM = 10;
inline constexpr std::uint32_t REGISTRE_POSITION_FOCUS = 11;

inline void Erreur(const char* texte)
{
    platform::message_box(texte, "", MB_OK | MB_ICONERROR);
}

inline void Information(const char* texte)
{
    platform::message_box(texte, "", MB_OK | MB_ICONINFORMATION);
}

} // namespace diapo
