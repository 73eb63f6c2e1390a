#pragma once

#include <filesystem>
#include <string>

// A system-wide named lock for the user: an flock on a file in the user's
// runtime folder. Held while the object lives (or until Libere); a second
// holder of the same name, in this process or another, is refused.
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

private:
    std::string m_Nom;
    int m_fd = -1;
};
