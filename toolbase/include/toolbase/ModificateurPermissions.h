#pragma once

#include "toolbase/Purify.h"

#include "platform/win_types.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum e_TypeSid : int
{
    SID_TOUT_LE_MONDE = 100,
    SID_CREATEUR_PROPRIETAIRE = 101,
    SID_GROUPE_CREATEUR = 102,
    SID_SYSTEME_LOCAL = 103,
    SID_OUVERTURE_ANONYME = 104,
    SID_AUCUN_105 = 105,
    SID_ADMINISTRATEURS = 106,
    SID_AUCUN_107 = 107,
    SID_UTILISATEURS = 108,
};

enum e_PermissionsSysteme : int
{
    PERM_LECTURE_EXECUTION = 1,
    PERM_CONTROLE_TOTAL = 2,
};

// An account identifier in the usual "S-1-authority-sub-..." form. Local users
// and groups are S-1-22-1-uid and S-1-22-2-gid; well-known identities keep
// their own identifiers.
struct CSid
{
    std::uint64_t autorite = 0;
    std::vector<std::uint32_t> sousAutorites;

    std::string Texte() const;
    bool operator==(const CSid&) const = default;
    // Equal authority and every sub-authority but the last.
    bool MemePrefixe(const CSid& other) const;
};

struct SPermissions
{
    CSid sid;
    DWORD masque = 0;
    bool parAutorite = false;
    std::string nom;
};

// Builds a list of (account, rights) and writes it as the access list (POSIX
// ACL) of a file, a folder (with the default ACL, so children inherit it) or the
// registry store. Entries not in the list get no access.
class CModificateurPermissions : public CPurify
{
  public:
    static constexpr DWORD GENERIC_ALL = 0x10000000u;
    static constexpr DWORD GENERIC_EXECUTE = 0x20000000u;
    static constexpr DWORD GENERIC_WRITE = 0x40000000u;
    static constexpr DWORD GENERIC_READ = 0x80000000u;

    CModificateurPermissions();
    CModificateurPermissions(const CModificateurPermissions& other) = default;
    CModificateurPermissions& operator=(const CModificateurPermissions& other) = default;
    ~CModificateurPermissions() override = default;

    bool AjoutePermissions(const char* account, e_PermissionsSysteme rights);
    bool AjoutePermissions(e_TypeSid identity, e_PermissionsSysteme rights);
    bool AppliquePermissions(const char* path);
    bool AppliquePermissionsBaseRegistre(const char* keyPath);
    bool RecuperePermissions(const char* path);
    // Not an access check: each entry of this list must have one in other with
    // the same identifier prefix and mask.
    bool operator==(const CModificateurPermissions& other) const;

    const std::vector<SPermissions>& Donne_Liste() const { return m_Perms; }

  protected:
    static std::optional<CSid> Donne_pSidSelonAccount(const std::string& name);
    static std::optional<CSid> Donne_pSidSelonSid(e_TypeSid identity);
    static DWORD Donne_MasqueAcces(e_PermissionsSysteme rights);
    void VideListe_Perms() { m_Perms.clear(); }

  private:
    std::vector<SPermissions> m_Perms;
    bool m_bNT = true;
};

class CExceptionAppliquePerm : public std::exception, public CPurify
{
  public:
    explicit CExceptionAppliquePerm(const char* folder) : m_Repertoire(folder ? folder : "") {}
    const char* Donne_szRepertoire() const { return m_Repertoire.c_str(); }
    const char* what() const noexcept override { return m_Repertoire.c_str(); }

  private:
    std::string m_Repertoire;
};

class CExceptionAjoutePerm : public std::exception, public CPurify
{
  public:
    explicit CExceptionAjoutePerm(const char* name) : m_Nom(name ? name : "") {}
    const char* Donne_szNom() const { return m_Nom.c_str(); }
    const char* what() const noexcept override { return m_Nom.c_str(); }

  private:
    std::string m_Nom;
};
