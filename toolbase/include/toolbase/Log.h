#pragma once

#include "toolbase/Purify.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

// A text log with an identifier. Logs made by Nouveau are reached from
// anywhere by that identifier; each log serialises its own writers.
class CLog : public CPurify
{
  public:
    static constexpr std::uint32_t FLAG_CREE_VIDE = 0x01;
    static constexpr std::uint32_t FLAG_FERME_APRES_LIGNE = 0x02;
    static constexpr std::uint32_t FLAG_SANS_PREFIXE = 0x10;
    static constexpr std::uint32_t FLAG_SORTIE_DEBUG = 0x20;
    static constexpr std::size_t LONGUEUR_MAX_LIGNE = 16383;
    static constexpr unsigned DELAI_OUVERTURE_MS = 5000;

    // The file's folder is created when missing. Lines are written from the start.
    CLog(const char* file, std::uint32_t flags);
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;
    ~CLog() override;

    // Writes the formatted text as it comes: no line feed is added.
    void AjouteChaine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Affecte_bValide(bool valid);
    void Affecte_szPrefixe(const char* prefix);
    void Affecte_bOutputDebug(bool output);
    void Affecte_Id(std::uint32_t id) { m_Id = id; }

    static CLog* Nouveau(std::uint32_t id, const char* file, std::uint32_t flags);
    static void AjouteChaine(std::uint32_t id, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void Affecte_bValide(std::uint32_t id, bool valid);
    static void Affecte_szPrefixe(std::uint32_t id, const char* prefix);
    static void Affecte_bOutputDebug(std::uint32_t id, bool output);
    static void Destruction();

  protected:
    std::uint32_t Donne_Id() const { return m_Id; }

  private:
    void Ecrit(const std::string& texte);
    static CLog* Trouve(std::uint32_t id);

    struct FermeFichier
    {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    std::uint32_t m_Id = 0;
    std::string m_NomFichier;
    std::uint32_t m_Flags;
    std::unique_ptr<std::FILE, FermeFichier> m_pFichier;
    std::string m_Prefixe;
    bool m_bPrefixe = false;
    bool m_bValide = true;
    bool m_bOutputDebug = false;
    std::mutex m_OccupePrefixe;
    std::mutex m_OccupeValide;
    std::mutex m_OccupeEcriture;
    std::mutex m_OccupeDebug;
};
