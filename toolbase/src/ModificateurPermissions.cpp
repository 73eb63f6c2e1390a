/*
 * Collects accounts with their rights and writes them to files and folders as POSIX access lists.
 * AjoutePermissions turns a name or known identity into a CSid and only records it in m_Perms;
 * AppliquePermissions has Construit_pAcl map each CSid to an ACL tag and id through CibleDe, then
 * replaces the path's list as a whole. RecuperePermissions goes the other way, from ACL entries
 * through account names back to CSid. Local accounts are coded under AUTORITE_UNIX with their uid
 * or gid last. While m_bNT is false, adding and applying do nothing and report success.
 */
#include "toolbase/ModificateurPermissions.h"

#include "platform/registry_store.h"

#include <acl/libacl.h>
#include <grp.h>
#include <pwd.h>
#include <strings.h>
#include <sys/acl.h>
#include <sys/stat.h>

#include <array>
#include <map>

namespace
{

constexpr std::uint64_t AUTORITE_MONDE = 1;
constexpr std::uint64_t AUTORITE_CREATEUR = 3;
constexpr std::uint64_t AUTORITE_NT = 5;
constexpr std::uint64_t AUTORITE_UNIX = 22;
constexpr std::uint32_t UNIX_UTILISATEUR = 1;
constexpr std::uint32_t UNIX_GROUPE = 2;

struct IdentiteConnue
{
    e_TypeSid type;
    const char* nom;
    CSid sid;
};

// One table serves three lookups: by name, by type and, in CibleDe, by sid. An identity added here
// also needs a case in CibleDe, or building a list that contains it fails.
const std::array<IdentiteConnue, 7>& IdentitesConnues()
{
    static const std::array<IdentiteConnue, 7> table{{
        {SID_TOUT_LE_MONDE, "Everyone", {AUTORITE_MONDE, {0}}},
        {SID_CREATEUR_PROPRIETAIRE, "CREATOR OWNER", {AUTORITE_CREATEUR, {0}}},
        {SID_GROUPE_CREATEUR, "CREATOR GROUP", {AUTORITE_CREATEUR, {1}}},
        {SID_SYSTEME_LOCAL, "SYSTEM", {AUTORITE_NT, {18}}},
        {SID_OUVERTURE_ANONYME, "ANONYMOUS LOGON", {AUTORITE_NT, {7}}},
        {SID_ADMINISTRATEURS, "Administrators", {AUTORITE_NT, {32, 544}}},
        {SID_UTILISATEURS, "Users", {AUTORITE_NT, {32, 545}}},
    }};
    return table;
}

std::optional<gid_t> GroupeNomme(const char* name)
{
    // getgrnam returns storage that the next lookup may overwrite, so only the id is kept.
    if (const group* g = ::getgrnam(name))
        return g->gr_gid;
    return std::nullopt;
}

// The system's administrators: the first of the usual admin groups present.
gid_t GroupeAdministrateurs()
{
    for (const char* name : {"sudo", "wheel", "admin", "adm"})
        if (auto gid = GroupeNomme(name))
            return *gid;
    return 0;
}

uid_t UtilisateurAnonyme()
{
    if (const passwd* p = ::getpwnam("nobody"))
        return p->pw_uid;
    return 65534;
}

// Where one identifier lands in a POSIX ACL.
struct CibleAcl
{
    acl_tag_t tag;
    id_t id = 0;
};

std::optional<CibleAcl> CibleDe(const CSid& sid)
{
    const auto& s = sid.sousAutorites;
    // A local account carries its own id: S-1-22-1-1000 becomes ACL_USER with id 1000, S-1-22-2-50
    // becomes ACL_GROUP with id 50.
    if (sid.autorite == AUTORITE_UNIX && s.size() == 2)
    {
        if (s[0] == UNIX_UTILISATEUR)
            return CibleAcl{ACL_USER, s[1]};
        if (s[0] == UNIX_GROUPE)
            return CibleAcl{ACL_GROUP, s[1]};
        return std::nullopt;
    }
    for (const auto& connue : IdentitesConnues())
    {
        if (!(connue.sid == sid))
            continue;
        switch (connue.type)
        {
        // In a POSIX list this class covers only accounts that match no other entry, so Everyone
        // does not add to the rights of an owner or a listed account.
        case SID_TOUT_LE_MONDE:
            return CibleAcl{ACL_OTHER};
        case SID_CREATEUR_PROPRIETAIRE:
            return CibleAcl{ACL_USER_OBJ};
        case SID_GROUPE_CREATEUR:
            return CibleAcl{ACL_GROUP_OBJ};
        case SID_SYSTEME_LOCAL:
            return CibleAcl{ACL_USER, 0};
        case SID_OUVERTURE_ANONYME:
            return CibleAcl{ACL_USER, UtilisateurAnonyme()};
        case SID_ADMINISTRATEURS:
            return CibleAcl{ACL_GROUP, GroupeAdministrateurs()};
        case SID_UTILISATEURS:
            return CibleAcl{ACL_GROUP, GroupeNomme("users").value_or(100)};
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

acl_perm_t PermissionsDe(DWORD masque)
{
    acl_perm_t perms = 0;
    if (masque & (CModificateurPermissions::GENERIC_ALL | CModificateurPermissions::GENERIC_READ))
        perms |= ACL_READ;
    if (masque & (CModificateurPermissions::GENERIC_ALL | CModificateurPermissions::GENERIC_WRITE))
        perms |= ACL_WRITE;
    if (masque & (CModificateurPermissions::GENERIC_ALL | CModificateurPermissions::GENERIC_EXECUTE))
        perms |= ACL_EXECUTE;
    return perms;
}

DWORD MasqueDe(acl_permset_t permset)
{
    // acl_get_perm answers 1, 0 or -1, so an error counts as a right not granted.
    const bool r = acl_get_perm(permset, ACL_READ) == 1;
    const bool w = acl_get_perm(permset, ACL_WRITE) == 1;
    const bool x = acl_get_perm(permset, ACL_EXECUTE) == 1;
    DWORD masque = (r ? CModificateurPermissions::GENERIC_READ : 0) |
                   (w ? CModificateurPermissions::GENERIC_WRITE : 0) |
                   (x ? CModificateurPermissions::GENERIC_EXECUTE : 0);
    if (r && w && x)
        masque |= CModificateurPermissions::GENERIC_ALL;
    return masque;
}

// libacl hands out memory that must go back through acl_free, so the default delete would be wrong
// here.
struct AclLibere
{
    void operator()(void* acl) const { acl_free(acl); }
};
using AclPtr = std::unique_ptr<std::remove_pointer_t<acl_t>, AclLibere>;

// The list comes by reference because acl_create_entry may move it and update the pointer. On
// failure a half-made entry can remain, so the caller must drop the whole list.
bool AjouteEntree(acl_t& acl, acl_tag_t tag, id_t id, acl_perm_t perms)
{
    acl_entry_t entry;
    acl_permset_t permset;
    if (acl_create_entry(&acl, &entry) != 0 || acl_set_tag_type(entry, tag) != 0)
        return false;
    // Only named users and groups have a qualifier. It is read as a uid_t or gid_t, so this relies
    // on id_t having their size.
    if ((tag == ACL_USER || tag == ACL_GROUP) && acl_set_qualifier(entry, &id) != 0)
        return false;
    if (acl_get_permset(entry, &permset) != 0 || acl_clear_perms(permset) != 0)
        return false;
    for (acl_perm_t p : {ACL_READ, ACL_WRITE, ACL_EXECUTE})
        if ((perms & p) && acl_add_perm(permset, p) != 0)
            return false;
    return acl_set_permset(entry, permset) == 0;
}

// One entry per target, rights of repeated accounts added together; the three
// base entries are always present, with no rights unless listed. The access
// check never reads a named entry for the owner's own user: its rights go to
// the owner entry (proprietaire), as an entry for an owning account does elsewhere.
AclPtr Construit_pAcl(const std::vector<SPermissions>& perms, std::optional<uid_t> proprietaire)
{
    // Keyed by tag and id, so rights meet in one entry: a user listed once with read and execute
    // (5) and once with full control (7) ends with 5 | 7 = 7.
    std::map<std::pair<int, id_t>, acl_perm_t> cibles{
        {{ACL_USER_OBJ, 0}, 0}, {{ACL_GROUP_OBJ, 0}, 0}, {{ACL_OTHER, 0}, 0}};
    for (const auto& entree : perms)
    {
        auto cible = CibleDe(entree.sid);
        if (!cible)
            return nullptr;
        // If uid 1000 owns the file, an entry for uid 1000 joins the owner entry, together with
        // any rights of CREATOR OWNER.
        if (cible->tag == ACL_USER && proprietaire && cible->id == *proprietaire)
            cible = CibleAcl{ACL_USER_OBJ};
        cibles[{cible->tag, cible->id}] |= PermissionsDe(entree.masque);
    }
    // acl_create_entry and acl_calc_mask may move the list: keep it raw until done.
    acl_t acl = acl_init(static_cast<int>(cibles.size()) + 1);
    bool ok = acl != nullptr;
    for (const auto& [cle, droits] : cibles)
        ok = ok && AjouteEntree(acl, static_cast<acl_tag_t>(cle.first), cle.second, droits);
    // The mask bounds the named entries and the groups, and a list with named entries is invalid
    // without one, so it is computed before acl_valid.
    ok = ok && acl_calc_mask(&acl) == 0 && acl_valid(acl) == 0;
    if (!ok)
    {
        if (acl != nullptr)
            acl_free(acl);
        return nullptr;
    }
    return AclPtr(acl);
}

// Names the account behind an entry. The owner and owning group come from the file's own ids, so
// they read back as ordinary accounts and not as CREATOR OWNER or CREATOR GROUP. An id with no
// name gives nothing, and RecuperePermissions then fails.
std::optional<std::string> NomDe(acl_entry_t entry, const struct stat& info)
{
    acl_tag_t tag;
    if (acl_get_tag_type(entry, &tag) != 0)
        return std::nullopt;
    const auto nomUtilisateur = [](uid_t uid) -> std::optional<std::string>
    {
        if (const passwd* p = ::getpwuid(uid))
            return std::string(p->pw_name);
        return std::nullopt;
    };
    const auto nomGroupe = [](gid_t gid) -> std::optional<std::string>
    {
        if (const group* g = ::getgrgid(gid))
            return std::string(g->gr_name);
        return std::nullopt;
    };
    switch (tag)
    {
    case ACL_USER_OBJ:
        return nomUtilisateur(info.st_uid);
    case ACL_GROUP_OBJ:
        return nomGroupe(info.st_gid);
    case ACL_OTHER:
        return std::string("Everyone");
    case ACL_USER:
    case ACL_GROUP:
    {
        void* qualifier = acl_get_qualifier(entry);
        if (qualifier == nullptr)
            return std::nullopt;
        const id_t id = *static_cast<id_t*>(qualifier);
        acl_free(qualifier);
        return tag == ACL_USER ? nomUtilisateur(id) : nomGroupe(id);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::string CSid::Texte() const
{
    std::string text = "S-1-";
    text += std::to_string(autorite);
    for (auto s : sousAutorites)
    {
        text += '-';
        text += std::to_string(s);
    }
    return text;
}

bool CSid::MemePrefixe(const CSid& other) const
{
    if (autorite != other.autorite || sousAutorites.size() != other.sousAutorites.size())
        return false;
    // Written i + 1 < size because size - 1 would wrap on an empty list. The last number is left
    // out: S-1-22-1-1000 and S-1-22-1-1001 share a prefix.
    for (size_t i = 0; i + 1 < sousAutorites.size(); ++i)
        if (sousAutorites[i] != other.sousAutorites[i])
            return false;
    return true;
}

CModificateurPermissions::CModificateurPermissions() = default;

// Users come before groups and groups before the known identities, whose names alone ignore case
// here. A name shared by a user and a group gives the user.
std::optional<CSid> CModificateurPermissions::Donne_pSidSelonAccount(const std::string& name)
{
    if (const passwd* p = ::getpwnam(name.c_str()))
        return CSid{AUTORITE_UNIX, {UNIX_UTILISATEUR, p->pw_uid}};
    if (const group* g = ::getgrnam(name.c_str()))
        return CSid{AUTORITE_UNIX, {UNIX_GROUPE, g->gr_gid}};
    for (const auto& connue : IdentitesConnues())
        if (::strcasecmp(connue.nom, name.c_str()) == 0)
            return connue.sid;
    return std::nullopt;
}

std::optional<CSid> CModificateurPermissions::Donne_pSidSelonSid(e_TypeSid identity)
{
    for (const auto& connue : IdentitesConnues())
        if (connue.type == identity)
            return connue.sid;
    return std::nullopt;
}

DWORD CModificateurPermissions::Donne_MasqueAcces(e_PermissionsSysteme rights)
{
    // A value other than PERM_CONTROLE_TOTAL gets read and execute.
    return rights == PERM_CONTROLE_TOTAL ? (GENERIC_ALL | GENERIC_EXECUTE) : (GENERIC_READ | GENERIC_EXECUTE);
}

bool CModificateurPermissions::AjoutePermissions(const char* account, e_PermissionsSysteme rights)
{
    if (!m_bNT)
        return true;
    // Tested before account is turned into a std::string, which cannot be built from null.
    if (account == nullptr)
        return false;
    const auto sid = Donne_pSidSelonAccount(account);
    if (!sid)
        return false;
    m_Perms.push_back({*sid, Donne_MasqueAcces(rights), false, account});
    return true;
}

bool CModificateurPermissions::AjoutePermissions(e_TypeSid identity, e_PermissionsSysteme rights)
{
    if (!m_bNT)
        return true;
    const auto sid = Donne_pSidSelonSid(identity);
    if (!sid)
        return false;
    m_Perms.push_back({*sid, Donne_MasqueAcces(rights), true, ""});
    return true;
}

// Accounts missing from m_Perms lose their entries on the path, and an empty m_Perms leaves owner,
// group and others without rights. A failure on a folder's default list comes after its access
// list has been changed.
bool CModificateurPermissions::AppliquePermissions(const char* path)
{
    if (!m_bNT)
        return true;
    struct stat info
    {
    };
    if (path == nullptr || ::stat(path, &info) != 0)
        return false;
    AclPtr acl = Construit_pAcl(m_Perms, info.st_uid);
    if (!acl)
        return false;
    if (acl_set_file(path, ACL_TYPE_ACCESS, acl.get()) != 0)
        return false;
    if (!S_ISDIR(info.st_mode))
        return true;
    // Folders pass the list on to the files and folders made in them, whoever owns those.
    AclPtr heritee = Construit_pAcl(m_Perms, std::nullopt);
    // With no owner given, accounts keep their named entries: on a folder of uid 1000 listed with
    // full control, the default list has user 1000 with rwx, and an owner entry without rights
    // unless CREATOR OWNER is listed.
    return heritee && acl_set_file(path, ACL_TYPE_DEFAULT, heritee.get()) == 0;
}

bool CModificateurPermissions::AppliquePermissionsBaseRegistre(const char* keyPath)
{
    // Every key lives in the one registry store file: its access list guards them all.
    if (!m_bNT)
        return true;
    const auto store = platform::RegistryStore::current();
    // The key is only checked for existence; applying to a second key replaces the list set for
    // the first.
    if (keyPath == nullptr || !store.keyExists(keyPath))
        return false;
    return AppliquePermissions(store.file().c_str());
}

bool CModificateurPermissions::RecuperePermissions(const char* path)
{
    struct stat info
    {
    };
    if (path == nullptr || ::stat(path, &info) != 0)
        return false;
    AclPtr acl(acl_get_file(path, ACL_TYPE_ACCESS));
    if (!acl)
        return false;
    // Gathered apart so that a failure midway leaves m_Perms as it was. Success appends, so a
    // second call adds the entries again.
    std::vector<SPermissions> lues;
    acl_entry_t entry;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl.get(), which, &entry) == 1; which = ACL_NEXT_ENTRY)
    {
        acl_tag_t tag;
        // The mask belongs to no account, and Construit_pAcl computes a new one when the list is
        // written.
        if (acl_get_tag_type(entry, &tag) != 0 || tag == ACL_MASK)
            continue;
        const auto nom = NomDe(entry, info);
        if (!nom)
            return false;
        const auto sid = Donne_pSidSelonAccount(*nom);
        if (!sid)
            return false;
        acl_permset_t permset;
        acl_get_permset(entry, &permset);
        lues.push_back({*sid, MasqueDe(permset) & GENERIC_ALL, false, *nom});
    }
    m_Perms.insert(m_Perms.end(), lues.begin(), lues.end());
    return true;
}

bool CModificateurPermissions::operator==(const CModificateurPermissions& other) const
{
    // Each entry here needs a counterpart in other, in whatever order, with the same prefix by
    // MemePrefixe and an equal mask.
    for (const auto& mine : m_Perms)
    {
        bool trouve = false;
        for (const auto& theirs : other.m_Perms)
            if (mine.sid.MemePrefixe(theirs.sid) && mine.masque == theirs.masque)
            {
                trouve = true;
                break;
            }
        if (!trouve)
            return false;
    }
    return true;
}
