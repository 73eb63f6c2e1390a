/*
 * Loads the login definitions from a profile file and selects the current one. The constructor
 * puts a default login at index 0, then reads numbered sections until one has no keys.
 * SelectionneLogin tries the command line first, then the setting, which may ask the operator
 * through a dialog. Names are put in upper case on both sides before they are compared, and index
 * 0 stands for "no match". One shared instance is made on first request and lives until Libere.
 */
#include "shell/LoginManager.h"

#include "shell/DialoguesDemarrage.h"
#include "shell/TablePages.h"

#include "platform/paths.h"
#include "platform/profile.h"

#include <memory>

namespace
{

// Donne_Instance and Libere share this one holder, which owns the manager.
std::unique_ptr<CLoginManager>& Instance()
{
    static std::unique_ptr<CLoginManager> instance;
    return instance;
}

std::string LitTexte(const std::string& file, const std::string& section, const char* key)
{
    return platform::profile_read(file, section, key).value_or("");
}

// A flag is set only by exactly 1; a value that is no number reads as 0.
bool LitDrapeau(const std::string& file, const std::string& section, const char* key)
{
    // A missing key gives an empty text, on which stoi throws, so the flag reads as false.
    const std::string texte = LitTexte(file, section, key);
    try
    {
        std::size_t fin = 0;
        return std::stoi(texte, &fin) == 1;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

CLogin LitLogin(const std::string& file, const std::string& definition, const std::string& pages)
{
    CLogin login;
    // Stored in upper case because Cherche compares with a plain equality.
    login.m_strLoginName = EnMajuscules(LitTexte(file, definition, "LoginName"));
    login.m_strDisplayName = LitTexte(file, definition, "DisplayName");
    login.m_strInternalName = LitTexte(file, definition, "InternalName");
    login.m_bAutoBoot = LitDrapeau(file, definition, "AutoBoot");
    login.m_bSuperUser = LitDrapeau(file, definition, "SuperUser");
    login.m_bMiddleResForAspkDiag = LitDrapeau(file, definition, "MiddleResForAspkDiag");
    login.m_bAdvanceScanUser = LitDrapeau(file, definition, "AdvanceScanUser");
    login.m_bNoBatchInDiagTitle = LitDrapeau(file, definition, "NoBatchInDiagTitle");
    login.m_bAdvanceDiagnostic = LitDrapeau(file, definition, "AdvanceDiagnostic");
    login.m_bDiagTopicFiltering = LitDrapeau(file, definition, "DiagTopicFiltering");
    // The page names are the keys of the section, not their values. A name that TablePages does
    // not know is dropped.
    for (const std::string& nom : platform::profile_keys(file, pages))
    {
        const int code = CLoginManager::Donne_CodePage(nom);
        if (code != -1)
            login.m_vPages.push_back(code);
    }
    return login;
}

} // namespace

std::string EnMajuscules(std::string texte)
{
    for (char& c : texte)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return texte;
}

CLoginManager::CLoginManager(const std::string& file)
{
    // Index 0 is the default login, so LOGIN_0 of the file lands at index 1. The numbering must
    // have no gap: if LOGIN_1 has no keys, LOGIN_2 is not read.
    m_vLogins.emplace_back();
    for (int n = 0;; ++n)
    {
        const std::string definition = "LOGIN_" + std::to_string(n) + "_DEFINITION";
        if (platform::profile_keys(file, definition).empty())
            break;
        m_vLogins.push_back(LitLogin(file, definition, "LOGIN_" + std::to_string(n) + "_PAGES"));
    }
}

std::string CLoginManager::CheminFichier()
{
    return platform::join_path(platform::data_root().string(), "Constantes/Logins/Login.cst");
}

// The static holder keeps ownership: callers must not delete the pointer nor use it after Libere.
// A call after Libere reads the file again.
CLoginManager* CLoginManager::Donne_Instance()
{
    auto& instance = Instance();
    if (!instance)
        instance = std::make_unique<CLoginManager>(CheminFichier());
    return instance.get();
}

void CLoginManager::Libere()
{
    Instance().reset();
}

// An empty name matches nothing: a cancelled identification never lands on a
// login whose file entry lacks its name.
int CLoginManager::Cherche(const std::string& nom) const
{
    if (nom.empty())
        return 0;
    // Starts at 1 so that a result of 0 always means not found. With duplicate names the first
    // entry wins.
    for (std::size_t i = 1; i < m_vLogins.size(); ++i)
        if (m_vLogins[i].m_strLoginName == nom)
            return static_cast<int>(i);
    return 0;
}

int CLoginManager::SelectionneLogin(const std::string& ligneCommande, const std::string& reglage,
                                    CDialoguesDemarrage& dialogues)
{
    std::string nom = EnMajuscules(ligneCommande);
    if (Cherche(nom) == 0)
    {
        nom = reglage;
        // A leading '?' asks the operator, and the rest of the setting goes to the dialog: "?ABC"
        // calls DemandeLogin with "ABC". Without an answer the name is empty and the default login
        // is selected.
        if (!nom.empty() && nom.front() == '?')
            nom = dialogues.DemandeLogin(nom.substr(1)).value_or("");
        nom = EnMajuscules(nom);
    }
    m_nCourant = Cherche(nom);
    return m_nCourant;
}

// The comparison is case-sensitive, unlike that of login names; -1 means an unknown page.
int CLoginManager::Donne_CodePage(const std::string& nomPage)
{
    for (const SDescriptionPage& page : TablePages())
        if (page.strNom == nomPage)
            return page.nCode;
    return -1;
}
