#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scanner/TableauCodeur.h"
#include "toolbase/Purify.h"

class CScannerTq4400BasNiveau;

// The film carrier's encoder records and the time stamps of the lines of one scan, and from
// them, for any RGB line, the (fractional) IR line that shows the same film point.
class CVecteurDonneesCodeur : public CPurify
{
  public:
    static constexpr int NB_POSITIONS_CODEUR = 500;
    static constexpr std::uint32_t CAPACITE_INFOS = 32768;
    static constexpr std::uint32_t CAPACITE_LIGNES = 262144;

    // One encoder record as the scanner gives it.
    struct SInfoCodeur
    {
        std::int32_t position; // 0..499
        std::int32_t horodatage;
    };
    static_assert(sizeof(SInfoCodeur) == 8, "SInfoCodeur is the scanner's 8-byte encoder record");

    explicit CVecteurDonneesCodeur(int typePasseVue);
    ~CVecteurDonneesCodeur() override;

    CVecteurDonneesCodeur(const CVecteurDonneesCodeur&) = delete;
    CVecteurDonneesCodeur& operator=(const CVecteurDonneesCodeur&) = delete;

    // Allocates the arrays and reads the carrier's calibration table, once.
    void ChargeTable();
    // Forgets the records and time stamps held.
    void Libere();
    // Fetches what the scanner recorded since the last call.
    bool AcquisitionDonnees(CScannerTq4400BasNiveau* scanner, bool avecSommes);
    // Records file, RGB and IR time stamp files, information file.
    bool SauveDebug(const std::string& fichierInfos, const std::string& fichierRGB,
                    const std::string& fichierIR, const std::string& fichierTableau) const;
    bool CalculeVecteur(int ligneRGB, double* ligneIR);
    // Whether the RGB line is stamped and the records read reach far enough past it for
    // CalculeVecteur to place it; nothing is traced.
    bool CouvreLigne(int ligneRGB);

    void Affecte_Debug(bool debug) { m_bDebug = debug; }
    TableauCodeur& Donne_Tableau() { return *m_pTableau; }
    int Donne_NbInfos() const { return m_NbInfos; }
    int Donne_NbTimeStamps(int canal) const { return canal == 0 || canal == 1 ? m_NbTimeStamps[canal] : 0; }
    float Donne_ValeurTable(int position) const;

    // The carrier's calibration file name: "Cod135.ini", "CodAPS.ini", "Cod120.ini", "CodMountedSlide.ini".
    static const char* NomFichierTable(int typePasseVue);

  private:
    // signale: a line that cannot be placed is traced as an error.
    bool Calcule(int ligneRGB, double* ligneIR, bool signale);
    bool AcquisitionCanal(CScannerTq4400BasNiveau* scanner, std::uint8_t canal, bool avecSommes);
    int PremierInfoApres(double horodatage) const;
    int PremiereLigneIRApres(double horodatage) const;
    void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));

    int m_NbInfos = 0;
    int m_NbTimeStamps[2] = {0, 0};
    std::vector<SInfoCodeur> m_Infos;
    std::vector<std::uint32_t> m_TimeStamps[2];
    std::vector<std::uint32_t> m_Sommes[2];
    std::vector<float> m_Table;
    int m_TypePasseVue;
    bool m_bDebug = false;
    bool m_bTableACharger = true;
    bool m_bTrace = false; // this object wrote to the shared trace file
    std::unique_ptr<TableauCodeur> m_pTableau;
};
