#pragma once

#include "pages/RegistrePage.h"

// The register pages of the acquisition board's chips and of the firmware's debug
// variables: each sets its lists, row pitch and options and its command pair.

// The ACEX logic device's registers, first page (its reads shifted by ACEX_SHIFT).
class CAcexPage : public CRegistrePage
{
  public:
    CAcexPage(CScannerTq4400* scanner, const CListesNommees* listes, std::string fichierIni);
    bool LectureRegistre(std::uint32_t adresse, std::uint32_t& valeur) override;
    void EcritureRegistre(std::uint32_t adresse, std::uint32_t valeur) override;

  protected:
    CAcexPage(unsigned idModele, CScannerTq4400* scanner, const CListesNommees* listes,
              std::string fichierIni);
};

// The ACEX registers, second page: no shift, a display radix per row.
class CAcex2Page : public CAcexPage
{
  public:
    CAcex2Page(CScannerTq4400* scanner, const CListesNommees* listes, std::string fichierIni);
};

// One of the two analogue front ends (0 the colour one, 1 the infrared one); both pages
// share their lists and their settings section.
class CAD982XPage : public CRegistrePage
{
  public:
    bool LectureRegistre(std::uint32_t adresse, std::uint32_t& valeur) override;
    void EcritureRegistre(std::uint32_t adresse, std::uint32_t valeur) override;

  protected:
    CAD982XPage(unsigned idModele, std::uint8_t frontal, CScannerTq4400* scanner,
                const CListesNommees* listes, std::string fichierIni);

  private:
    std::uint8_t m_Frontal;
};

class CAD982XIRPage : public CAD982XPage
{
  public:
    CAD982XIRPage(CScannerTq4400* scanner, const CListesNommees* listes, std::string fichierIni);
};

class CAD982XRGBPage : public CAD982XPage
{
  public:
    CAD982XRGBPage(CScannerTq4400* scanner, const CListesNommees* listes, std::string fichierIni);
};

// The MAX7064 logic device's registers.
class CMax7064Page : public CRegistrePage
{
  public:
    CMax7064Page(CScannerTq4400* scanner, const CListesNommees* listes, std::string fichierIni);
    bool LectureRegistre(std::uint32_t adresse, std::uint32_t& valeur) override;
    void EcritureRegistre(std::uint32_t adresse, std::uint32_t valeur) override;
};

// The firmware's debug variables: a read fills every row from one block of sixteen words,
// a write sends every row's value in one block; neither masks.
class CDebugPage : public CRegistrePage
{
  public:
    static constexpr std::size_t NB_MOTS = 16;

    CDebugPage(CScannerTq4400* scanner, const CListesNommees* listes, std::string fichierIni);
    void OnLectureRegistre(int id) override;
    void OnEcritureRegistre(int id) override;
};
