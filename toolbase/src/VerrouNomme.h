#pragma once

#include <filesystem>
#include <string>

// A system-wide named lock for the user: an flock on a file in the user's
// runtime folder. Held while the object lives (or until Libere); a second
// holder of the same name, in this process or another, is refused.
// Looking whether a name is held goes through a second file that the holder
// keeps locked, so a look never makes a concurrent claim fail.
class VerrouNomme
{
  public:
    explicit VerrouNomme(const std::string& nom);
    ~VerrouNomme();
    VerrouNomme(const VerrouNomme&) = delete;
    VerrouNomme& operator=(const VerrouNomme&) = delete;

    // True when this object now holds the lock.
    bool Prend();
    void Libere();
    bool EstTenu() const { return m_fd >= 0; }

    // Whether someone holds the lock of that name now.
    static bool EstTenuParQuelquun(const std::string& nom);

    // $XDG_RUNTIME_DIR, else /tmp/tq4400-<uid> (made private to the user).
    static std::filesystem::path DossierExecution();
    // The lock file of a name; any character outside [A-Za-z0-9._-] is escaped,
    // so a name can never leave the folder.
    static std::filesystem::path Fichier(const std::string& nom);
    // The file a holder keeps locked while it holds the name.
    static std::filesystem::path FichierTenu(const std::string& nom);

  private:
    std::string m_Nom;
    int m_fd = -1;
    int m_fdTenu = -1;
};
