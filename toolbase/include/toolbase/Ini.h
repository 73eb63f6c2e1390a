#pragma once

#include "toolbase/DateHeure.h"
#include "toolbase/Purify.h"

#include "platform/Point.h"
#include "platform/Rect.h"

#include <cstdint>
#include <string>
#include <vector>

// Exchange mode of a CIni: one block of Echange calls loads or saves a settings object.
enum eIni : int
{
    eIniAucun = 0,
    eIniLecture = 1,
    eIniEcriture = 2,
};

// Typed access to one INI file, section and key at a time. The object remembers
// a current file and section: a non-null file or section argument replaces the
// current one for this call and every later call. Every value is text.
class CIni : public CPurify
{
  public:
    // A read Echange that finds its key missing writes the default back.
    static constexpr std::uint32_t OPTION_ECRIT_DEFAUT = 0x10;
    static constexpr std::uint32_t OPTION_BASE = 0x01;
    // The stored text that stands for a missing key.
    static constexpr const char* TEXTE_ABSENT = "@@@@@";

    CIni();
    explicit CIni(const char* file);
    CIni(const char* file, const char* section);
    CIni(const char* file, const char* section, eIni mode);
    CIni(const char* file, eIni mode);
    CIni(const CIni&) = delete;
    CIni& operator=(const CIni&) = delete;
    ~CIni() override = default;

    // The program's own settings file, used when no file is given (empty by default).
    static void Affecte_NomFicIniApplication(const std::string& file);
    static std::string Donne_NomFicIniApplication();

    void SetTypeEchange(eIni mode) { m_Mode = mode; }
    const std::string& Donne_NomFicIni() const { return m_Fichier; }

    bool Affecte(const char* value, const char* key, const char* section = nullptr,
                 const char* file = nullptr);
    bool Affecte(int value, const char* key, const char* section = nullptr, const char* file = nullptr);
    bool Affecte(double value, const char* key, const char* section = nullptr, const char* file = nullptr);
    bool Affecte(bool value, const char* key, const char* section = nullptr, const char* file = nullptr);
    bool Affecte(unsigned char value, const char* key, const char* section = nullptr,
                 const char* file = nullptr);
    bool Affecte(const CDateHeure& value, const char* key, const char* section = nullptr,
                 const char* file = nullptr);
    bool AffecteCouleur(unsigned long colour, const char* key, const char* section = nullptr,
                        const char* file = nullptr);

    // True when the text obtained (stored value, or the default) is not empty.
    bool Donne(std::string& out, const char* key, const char* defaut, const char* section = nullptr,
               const char* file = nullptr);
    static bool StaticDonne(std::string& out, const char* key, const char* defaut, const char* section,
                            const char* file);
    static bool StaticDonne(int& out, const char* key, int defaut, const char* section, const char* file);
    // Typed readers: true when the key holds text; otherwise out = default, false.
    bool Donne(int* out, const char* key, int defaut, const char* section = nullptr,
               const char* file = nullptr);
    bool Donne(double* out, const char* key, double defaut, const char* section = nullptr,
               const char* file = nullptr);
    bool Donne(float* out, const char* key, float defaut, const char* section = nullptr,
               const char* file = nullptr);
    bool Donne(long* out, const char* key, long defaut, const char* section = nullptr,
               const char* file = nullptr);
    bool Donne(unsigned long* out, const char* key, long defaut, const char* section = nullptr,
               const char* file = nullptr);
    bool Donne(bool* out, const char* key, bool defaut, const char* section = nullptr,
               const char* file = nullptr);
    bool Donne(unsigned char* out, const char* key, unsigned char defaut, const char* section = nullptr,
               const char* file = nullptr);
    bool DonneCouleur(unsigned long* out, const char* key, unsigned long defaut,
                      const char* section = nullptr, const char* file = nullptr);
    // "0x..." reads as hexadecimal, anything else as the unsigned long reader.
    bool DonneHexaDec(unsigned long* out, const char* key, int defaut, const char* section = nullptr,
                      const char* file = nullptr);
    bool Donne(CDateHeure& out, const char* key, const CDateHeure& defaut, const char* section = nullptr,
               const char* file = nullptr);

    // A null key removes the whole section.
    bool Delete(const char* key, const char* section = nullptr, const char* file = nullptr);
    bool DeleteSectionComplete(const char* section = nullptr, const char* file = nullptr);
    bool RechercheSections(const char* file = nullptr);
    bool RechercheChamps(const char* section = nullptr, const char* file = nullptr);
    int Donne_NbSection() const { return static_cast<int>(m_Sections.size()); }
    int Donne_NbChamps() const { return static_cast<int>(m_Champs.size()); }
    std::string Donne_Section(int n) const;
    std::string Donne_Champs(int n) const;

    bool Echange(std::string& value, std::string defaut, const char* key, const char* section = nullptr,
                 const char* file = nullptr);
    bool Echange(int& value, int defaut, const char* key, const char* section = nullptr,
                 const char* file = nullptr);
    bool Echange(long& value, long defaut, const char* key, const char* section = nullptr,
                 const char* file = nullptr);
    bool Echange(unsigned long& value, unsigned long defaut, const char* key, const char* section = nullptr,
                 const char* file = nullptr);
    bool Echange(unsigned char& value, unsigned char defaut, const char* key, const char* section = nullptr,
                 const char* file = nullptr);
    bool Echange(float& value, float defaut, const char* key, const char* section = nullptr,
                 const char* file = nullptr);
    bool Echange(double& value, double defaut, const char* key, const char* section = nullptr,
                 const char* file = nullptr);
    bool Echange(bool& value, bool defaut, const char* key, const char* section = nullptr,
                 const char* file = nullptr);
    // Always true: a date that cannot be read is written back.
    bool Echange(CDateHeure& value, CDateHeure defaut, const char* key, const char* section = nullptr,
                 const char* file = nullptr);
    bool Echange(CRect& value, CRect defaut, const char* key, const char* section = nullptr,
                 const char* file = nullptr);
    bool Echange(CPoint& value, CPoint defaut, const char* key, const char* section = nullptr,
                 const char* file = nullptr);
    bool EchangeRGB(unsigned long& colour, unsigned long defaut, const char* key,
                    const char* section = nullptr, const char* file = nullptr);

  protected:
    void Constructeur(const char* file, const char* section, eIni mode, std::uint32_t options);

  private:
    void Resout(const char* section, const char* file);
    // The stored text, or nothing when the key (or file) is missing.
    bool Lit(const char* key, std::string& texte) const;
    bool Ecrit(const char* key, const char* value);
    // Read mode: the text in texte (default substituted), false when present but empty.
    bool EchangeTexte(std::string& texte, const std::string& defaut, const char* key, const char* section,
                      const char* file);
    bool ModeLecture() const { return m_Mode == eIniLecture; }

    std::string m_Fichier;
    std::string m_Section;
    eIni m_Mode = eIniAucun;
    std::uint32_t m_Options = OPTION_BASE;
    std::vector<std::string> m_Sections;
    std::vector<std::string> m_Champs;
};
