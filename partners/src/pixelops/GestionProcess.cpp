/*
 * Takes a snapshot of the running processes that descend from this one and belong to the same
 * user, looks one up by image name and kills it on request. ListerProcesses must come first, since
 * the lookup and the kill work on the stored list and refuse ids that are not in it. The kill
 * checks the process again against /proc before sending the signal, then waits until it has ended.
 * Names are compared without case and without a trailing ".exe", so callers can use Windows names.
 */
#include "pixelops/GestionProcess.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace
{

// Longest time TuerProcess waits for a killed process to end before it reports failure.
constexpr auto ATTENTE_FIN = std::chrono::seconds(10);

struct Entree
{
    pid_t parent = 0;
    char etat = '?';
    uid_t utilisateur = static_cast<uid_t>(-1);
    std::string nom;
};

bool litStat(pid_t pid, Entree& entree)
{
    std::ifstream fichier("/proc/" + std::to_string(pid) + "/stat");
    std::string texte;
    if (!std::getline(fichier, texte))
        return false;
    const auto ouvre = texte.find('(');
    const auto ferme = texte.rfind(')');
    if (ouvre == std::string::npos || ferme == std::string::npos || ferme + 4 >= texte.size())
        return false;
    entree.nom = texte.substr(ouvre + 1, ferme - ouvre - 1);
    entree.etat = texte[ferme + 2];
    entree.parent = static_cast<pid_t>(std::strtol(texte.c_str() + ferme + 4, nullptr, 10));
    return true;
}

bool litUtilisateur(pid_t pid, Entree& entree)
{
    std::ifstream fichier("/proc/" + std::to_string(pid) + "/status");
    std::string ligne;
    while (std::getline(fichier, ligne))
    {
        // rfind with position 0 is a prefix test. The line lists several ids and the first one,
        // the real user id, is the one compared with getuid.
        if (ligne.rfind("Uid:", 0) == 0)
        {
            std::istringstream valeurs(ligne.substr(4));
            unsigned long reel = 0;
            if (!(valeurs >> reel))
                return false;
            entree.utilisateur = static_cast<uid_t>(reel);
            return true;
        }
    }
    return false;
}

// The executable's own name; the kernel's short name when the link cannot be read.
std::string nomImage(pid_t pid, const std::string& court)
{
    std::error_code erreur;
    const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", erreur);
    // The kernel's short name is cut to 15 characters, so the link is preferred for longer program
    // names.
    return erreur ? court : exe.filename().string();
}

std::string minuscules(std::string text)
{
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char above 127 may hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Climbs from parent to parent. With 10 started by 7 and 7 by 5, asking whether 10 descends from 5
// looks at 7, then finds 5 and answers true. A process does not count as its own descendant, and
// an ancestor absent from the table ends the climb with false.
bool descendDe(pid_t pid, pid_t ancetre, const std::map<pid_t, Entree>& table)
{
    // Bounded walk: a snapshot taken while processes come and go may hold a loop.
    for (std::size_t pas = 0; pas <= table.size() && pid > 1; ++pas)
    {
        const auto it = table.find(pid);
        if (it == table.end())
            return false;
        if (it->second.parent == ancetre)
            return true;
        pid = it->second.parent;
    }
    return false;
}

bool termine(pid_t pid)
{
    Entree entree;
    // A zombie counts as ended: it runs no more code, and its entry stays until its parent reaps
    // it, which is not done here.
    return !litStat(pid, entree) || entree.etat == 'Z' || entree.etat == 'X';
}

} // namespace

CGestionProcess::CGestionProcess() = default;

CGestionProcess::~CGestionProcess() = default;

bool CGestionProcess::ListerProcesses()
{
    m_Processus.clear();
    DIR* dossier = ::opendir("/proc");
    if (!dossier)
        return false;
    // Everything is read before anything is filtered, because a chain of parents may pass through
    // processes listed later or owned by another user.
    std::map<pid_t, Entree> table;
    while (const dirent* entree = ::readdir(dossier))
    {
        char* fin = nullptr;
        const long pid = std::strtol(entree->d_name, &fin, 10);
        if (*fin != '\0' || pid <= 0)
            continue;
        Entree e;
        if (litStat(static_cast<pid_t>(pid), e) && litUtilisateur(static_cast<pid_t>(pid), e))
            table[static_cast<pid_t>(pid)] = e;
    }
    ::closedir(dossier);
    const pid_t moi = ::getpid();
    const uid_t utilisateur = ::getuid();
    for (const auto& [pid, e] : table)
    {
        if (e.utilisateur != utilisateur || e.etat == 'Z' || !descendDe(pid, moi, table))
            continue;
        m_Processus.push_back({static_cast<unsigned long>(pid), nomImage(pid, e.nom)});
    }
    return true;
}

unsigned long CGestionProcess::Donne_IDProcess(const char* imageName) const
{
    if (!imageName || !*imageName)
        return 0;
    std::string cherche = minuscules(imageName);
    // "Renderer.exe" becomes "renderer"; the length test leaves a bare ".exe" as it is.
    if (cherche.size() > 4 && cherche.compare(cherche.size() - 4, 4, ".exe") == 0)
        cherche.resize(cherche.size() - 4);
    // The list is in ascending pid order, as it was filled from a map, so the lowest pid wins
    // among equal names.
    for (const SProcess& p : m_Processus)
    {
        if (minuscules(p.nom) == cherche)
            return p.id;
    }
    return 0;
}

bool CGestionProcess::TuerProcess(unsigned long id)
{
    const auto connu =
        std::find_if(m_Processus.begin(), m_Processus.end(), [id](const SProcess& p) { return p.id == id; });
    if (id == 0 || connu == m_Processus.end())
        return false;
    const auto pid = static_cast<pid_t>(id);
    // The id may have gone and been given to another process since the snapshot.
    Entree maintenant;
    // A reused pid passes only if its new owner has the same user and the same image name.
    if (!litStat(pid, maintenant) || !litUtilisateur(pid, maintenant) ||
        maintenant.utilisateur != ::getuid() || nomImage(pid, maintenant.nom) != connu->nom)
        return false;
    if (::kill(pid, SIGKILL) != 0)
        return false;
    // Removed before the wait, so a second call with this id is refused even when the wait runs
    // out.
    m_Processus.erase(connu);
    // Ended means gone: whoever looks next must not find it still running.
    const auto limite = std::chrono::steady_clock::now() + ATTENTE_FIN;
    while (!termine(pid))
    {
        if (std::chrono::steady_clock::now() > limite)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
