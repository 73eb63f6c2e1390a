#pragma once

#include "toolbase/Purify.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

class CRepertoire;

// One file named by its full path. Existence, size and date come from a cache
// filled on first demand and kept until Rename or CopieFichier resets it, so
// an answer stays what it was at the first query. Paths use '/'; '\' in the
// arguments is taken as a separator too.
class CFichier : public CPurify
{
  public:
    using DateFichier = std::chrono::system_clock::time_point;

    explicit CFichier(const std::string& path);
    CFichier(CRepertoire& folder, const char* name);
    CFichier(CRepertoire& folder, const char* title, const char* extension);
    CFichier(const CFichier&) = delete;
    CFichier& operator=(const CFichier&) = delete;
    ~CFichier() override;

    // A file met by a folder walk: known to exist, still read on first query.
    static std::unique_ptr<CFichier> DepuisRecherche(const std::string& path);

    const std::string& Donne_NomComplet() const { return m_Chemin; }
    bool EstValide();
    // The whole size: files over 4 GiB are not cut to their low 32 bits.
    std::uint64_t Donne_Taille();
    // Last write, UTC; the epoch when the file is missing.
    DateFichier Donne_DateHeureChange();

    std::string Donne_NomFichier() const;
    std::string Donne_NomExtension() const;
    std::string Donne_TitreFichier() const;
    // The folder holding the file, owned here; null when the path has no '/'.
    CRepertoire* Donne_pRepertoire();

    bool EffaceFichier();
    // Whole and flushed, or false with the cause in errno (EIO: the source ended short of its size or
    // changed size while copied) and the target as it was.
    bool CopieFichier(CFichier& target);
    // Fails when the target exists; this object keeps its path.
    bool Rename(CFichier& target);
    void Affecte_LectureSeule(bool readOnly);
    // The path follows the new extension unless a requested rename failed.
    bool ChangeExtension(const char* extension, bool rename);

    static bool VerifiePathRelatifVersFichier(const char* relativePath, bool create);

  protected:
    void Init(const std::string& folder, const std::string& name);
    void MaJDonnees();

  private:
    CFichier() = default;
    void Reinitialise() { m_bFrais = false; }

    std::string m_Chemin;
    bool m_bFrais = false;
    bool m_bExiste = false;
    std::unique_ptr<CRepertoire> m_pRepertoire;
    DateFichier m_DateChange{};
    std::uint64_t m_Taille = 0;
};

// Folds the last path component into a 32-bit value, character i into byte
// i mod 4 of the seed; two walks of one unchanged tree give the same value.
std::uint32_t Calcul_CheckSum(const char* path, std::uint32_t seed);
