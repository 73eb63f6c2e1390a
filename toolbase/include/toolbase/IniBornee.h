#pragma once

#include "toolbase/Ini.h"

#include <cstdint>
#include <functional>
#include <string>

// Numeric keys of files a user or technician edits, each read within the range its use needs.
// A value outside the range (or not a number) is refused: the member keeps its default and the
// refusal goes to the owner's warning with the file, the key and the text read. Writing is the
// plain exchange.
class CIniBornee
{
  public:
    using Avertissement =
        std::function<void(const std::string& fichier, const char* cle, const std::string& texte)>;

    // The mode is the one the CIni was made with.
    CIniBornee(CIni& ini, eIni mode, Avertissement avertir)
        : m_Ini(ini), m_Mode(mode), m_Avertir(std::move(avertir))
    {
    }

    bool Echange(int& value, int defaut, int min, int max, const char* key, const char* section = nullptr);
    // Reads as CIni::Donne does: a missing key is not written back.
    bool Donne(int& value, int defaut, int min, int max, const char* key, const char* section = nullptr);
    bool Echange(long& value, long defaut, long min, long max, const char* key,
                 const char* section = nullptr);
    bool Echange(unsigned long& value, unsigned long defaut, unsigned long min, unsigned long max,
                 const char* key, const char* section = nullptr);
    bool Echange(std::uint32_t& value, std::uint32_t defaut, std::uint32_t min, std::uint32_t max,
                 const char* key, const char* section = nullptr);
    bool Echange(float& value, float defaut, float min, float max, const char* key,
                 const char* section = nullptr);
    bool Echange(double& value, double defaut, double min, double max, const char* key,
                 const char* section = nullptr);

    CIni& Ini() { return m_Ini; }

  private:
    // Read mode: the text read (the default's when the key is missing); false when it is empty.
    bool Texte(std::string& texte, const std::string& defaut, const char* key, const char* section);
    bool EchangeEntier(long long& value, long long defaut, long long min, long long max, const char* key,
                       const char* section);
    bool Borne(long long& value, const std::string& texte, long long defaut, long long min, long long max,
               const char* key);
    bool EchangeReel(double& value, double defaut, double min, double max, const char* key,
                     const char* section);
    void Refuse(const char* key, const std::string& texte);
    // Only a reading exchange stores what it reads.
    bool Ecriture() const { return m_Mode != eIniLecture; }

    CIni& m_Ini;
    eIni m_Mode;
    Avertissement m_Avertir;
};
