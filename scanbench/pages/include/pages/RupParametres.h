#pragma once

#include "carriers/ParamPasseVue.h"
#include "fseg/ParamDecoup.h"
#include "link/ConsignesPV.h"
#include "link/GainsADC.h"
#include "link/TimingsCCD.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

// The acquisition parameter panels of the scan test page: each keeps one
// record kind for the five configuration slots (0 high-resolution scan, 1
// middle-resolution scan, 2 high-resolution prescan, 3 middle-resolution
// prescan, 4 test set) and the three film types (135, APS, 120), in sections
// of the program's settings file, and exchanges the record of the slot and
// film type the page selects with its controls.
inline constexpr int NB_CONFIGURATIONS_SCAN = 5;
inline constexpr int NB_TYPES_FILM = 3;
inline constexpr int CONFIGURATION_TESTS = 4;

// Slot 0 -> 3, 1 -> 2, 2 -> 1, 3 -> 0, the test slot 4 -> 4.
int NumeroSectionScan(int configuration);
// The cutting panel's own numbering: 4 - slot.
int NumeroSectionDecoupage(int configuration);

// How a field is shown: "x%x", "%d", a check box, a decimal number, or the
// motor set-point's slider, edit and spin button.
enum class eAffichageChamp
{
    Hexa,
    Decimal,
    Case,
    Reel,
    Consigne
};

// The size panel's record: the final line and the trigger.
struct STaillePrescan
{
    std::uint32_t dwLigneFinale = 1;
    std::uint32_t dwDeclenchement = 1;
};

// The infrared panel's record, stored and shown only.
struct SCcdIr
{
    std::int32_t nLogIR = 0;
};

template <class E> struct SChampRup
{
    const char* cle;
    std::variant<std::uint32_t E::*, std::int32_t E::*, double E::*> membre;
    double defaut;
    int idControle;
    const char* libelle;
    eAffichageChamp affichage;
};

// One panel: its records, its keys in record order with their defaults and
// controls, and its section pattern ("..._%d_%d": section number, film type).
template <class E> class CRupParametres
{
  public:
    using Enregistrement = E;
    using Champ = SChampRup<E>;

    virtual ~CRupParametres() = default;
    CRupParametres(const CRupParametres&) = delete;
    CRupParametres& operator=(const CRupParametres&) = delete;

    virtual void Lecture_INI();
    virtual void Sauvegarde_INI();
    // Whether the panel window writes its sections when it is destroyed.
    virtual bool EstSauveALaDestruction() const { return true; }

    std::string Donne_Section(int configuration, int typeFilm) const;
    E& Donne_Enregistrement(int configuration, int typeFilm);
    const E& Donne_Enregistrement(int configuration, int typeFilm) const;
    // The record of the page's slot and film type.
    E& Courant() { return Donne_Enregistrement(m_nConfiguration, m_nTypeFilm); }

    std::span<const Champ> Donne_Champs() const { return m_Champs; }
    unsigned Donne_Modele() const { return m_nModele; }
    const char* Donne_Titre() const { return m_pTitre; }
    const std::string& Donne_FichierIni() const { return m_FichierIni; }

    // Written by the page before the panel is first shown.
    int m_nConfiguration = 0;
    int m_nTypeFilm = 0;

  protected:
    CRupParametres(std::string fichierIni, unsigned modele, const char* titre, const char* patron,
                   std::span<const Champ> champs, int (*numeroSection)(int) = NumeroSectionScan);

  private:
    std::string m_FichierIni;
    unsigned m_nModele;
    const char* m_pTitre;
    const char* m_pPatron;
    std::span<const Champ> m_Champs;
    int (*m_pNumeroSection)(int);
    std::array<std::array<E, NB_TYPES_FILM>, NB_CONFIGURATIONS_SCAN> m_Enregistrements{};
};

class CRupADC : public CRupParametres<GainsADC>
{
  public:
    explicit CRupADC(std::string fichierIni);
};

class CRupDma : public CRupParametres<ParamDMA>
{
  public:
    explicit CRupDma(std::string fichierIni);
};

// Nine of the ten timing words: never the infrared log value.
class CRupTimingsCCD : public CRupParametres<TimingsCCD>
{
  public:
    explicit CRupTimingsCCD(std::string fichierIni);
};

class CRupTaillePrescan : public CRupParametres<STaillePrescan>
{
  public:
    explicit CRupTaillePrescan(std::string fichierIni);
};

class CRupDecoupage : public CRupParametres<ParamDecoup>
{
  public:
    explicit CRupDecoupage(std::string fichierIni);
};

// The motor set-points, and per slot the step offset at restart. The
// set-point of the current record is kept within 100 .. 2000.
class CRupMoteur : public CRupParametres<ConsignesPV>
{
  public:
    static constexpr int CONSIGNE_MIN = 100;
    static constexpr int CONSIGNE_MAX = 2000;
    static constexpr int ID_DELTA_MOTEUR = 1414;

    // Reads nothing until the page asks.
    explicit CRupMoteur(std::string fichierIni);

    void Lecture_INI() override;
    void Sauvegarde_INI() override;

    int& DeltaMoteur(int configuration) { return m_DeltaMoteur.at(static_cast<std::size_t>(configuration)); }
    int& DeltaMoteurCourant() { return DeltaMoteur(m_nConfiguration); }

  private:
    void BorneConsigne();

    std::array<int, NB_CONFIGURATIONS_SCAN> m_DeltaMoteur{};
};

class CRupIntMax : public CRupParametres<IntMaxPrnu>
{
  public:
    explicit CRupIntMax(std::string fichierIni);
    bool EstSauveALaDestruction() const override { return false; }
};

// The "LOG_IR" values, and the one distance between the infrared and colour lines.
class CRupCcdIr : public CRupParametres<SCcdIr>
{
  public:
    static constexpr int ID_DISTANCE = 1303;

    explicit CRupCcdIr(std::string fichierIni);

    void Lecture_INI() override;
    void Sauvegarde_INI() override;
    bool EstSauveALaDestruction() const override { return false; }

    int m_nDistanceCcdIR = 0;
};
