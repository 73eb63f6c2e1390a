/*
 * Reads one register of an SPI module in two steps: a request, then after a short wait the fetch
 * of the answer. resultat tells which step failed.
 */
#include "pages/LectureSpi.h"

#include "scanner/ScannerTq4400.h"

#include "platform/clock.h"

#include <array>
#include <cstring>

namespace
{

constexpr DWORD ATTENTE_REPONSE_MS = 10;
constexpr std::size_t OCTET_PRET = 4;
constexpr std::size_t OCTET_VALEUR = 5;

} // namespace

SLectureSpi LitRegistreSpi(CScannerTq4400* scanner, std::uint8_t module, std::uint32_t registre)
{
    SLectureSpi lecture;
    if (!scanner || !scanner->SPI_Control_LectureReg(module, registre))
        return lecture;
    Sleep(ATTENTE_REPONSE_MS);
    SRegistreSpi reponse;
    if (!scanner->SPI_Status_LectureReg(module, registre, &reponse))
    {
        lecture.resultat = SLectureSpi::ERREUR_STATUS;
        return lecture;
    }
    // Copied to bytes because the ready flag and the value are picked by position, 4 and 5.
    std::array<std::uint8_t, sizeof(SRegistreSpi)> octets{};
    std::memcpy(octets.data(), &reponse, octets.size());
    lecture.resultat = SLectureSpi::LUE;
    lecture.prete = octets[OCTET_PRET] != 0;
    lecture.valeur = octets[OCTET_VALEUR];
    return lecture;
}
