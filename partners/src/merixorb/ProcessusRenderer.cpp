/*
 * Finds, starts and ends the engine's renderer child without remembering its pid: each search
 * reads /proc afresh and keeps the direct children of this process. A living child is recognised
 * by the path of its executable, an ended one by its name. Whether it was started hanging is read
 * back from its command line, so that fact lives as long as the process does. Both the search and
 * the shutdown reap what they find ended, so no zombie renderer is left by them.
 */
#include "ProcessusRenderer.h"

#include "ControlePartenaire.h"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace renderer
{
namespace
{

constexpr const char* NOM = "Renderer";
constexpr const char* MARQUE_BLOQUE = "--hang";

// The renderer program lies beside the engine library; it is never looked up on PATH.
std::filesystem::path programme()
{
    // The address of this very function tells dladdr which loaded module holds it, and so where
    // the engine library lies.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&programme), &info) == 0 || !info.dli_fname)
        return {};
    std::error_code erreur;
    // Links are resolved because the result is compared with the target of /proc/<pid>/exe, which
    // the kernel gives resolved. On failure the path is empty, which demarre refuses.
    const auto bibliotheque = std::filesystem::canonical(info.dli_fname, erreur);
    return erreur ? std::filesystem::path() : bibliotheque.parent_path() / NOM;
}

struct Processus
{
    pid_t pid;
    char etat;
    pid_t parent;
    std::string nom;
};

std::optional<Processus> litStat(pid_t pid)
{
    std::ifstream fichier("/proc/" + std::to_string(pid) + "/stat");
    std::string texte;
    if (!std::getline(fichier, texte))
        return std::nullopt;
    // The name sits between the first '(' and the last ')' and may hold anything.
    const auto ouvre = texte.find('(');
    const auto ferme = texte.rfind(')');
    if (ouvre == std::string::npos || ferme == std::string::npos || ferme + 4 >= texte.size())
        return std::nullopt;
    // After the last ')' come a space, the state letter, a space and the parent's pid. In "12
    // (Renderer) S 7" the ')' is at 12, the state at 14 and the parent at 16.
    Processus p{pid, texte[ferme + 2], 0, texte.substr(ouvre + 1, ferme - ouvre - 1)};
    p.parent = static_cast<pid_t>(std::strtol(texte.c_str() + ferme + 4, nullptr, 10));
    return p;
}

std::vector<Processus> enfants()
{
    std::vector<Processus> liste;
    DIR* dossier = ::opendir("/proc");
    if (!dossier)
        return liste;
    while (const dirent* entree = ::readdir(dossier))
    {
        char* fin = nullptr;
        const long pid = std::strtol(entree->d_name, &fin, 10);
        // Entries such as "self" stop strtol before the end of the name and are skipped.
        if (*fin != '\0' || pid <= 0)
            continue;
        const auto p = litStat(static_cast<pid_t>(pid));
        if (p && p->parent == ::getpid())
            liste.push_back(*p);
    }
    ::closedir(dossier);
    return liste;
}

bool estNotreRenderer(pid_t pid, const std::filesystem::path& chemin)
{
    std::error_code erreur;
    const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", erreur);
    return !erreur && exe == chemin;
}

bool porteMarque(pid_t pid)
{
    std::ifstream fichier("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string argument;
    while (std::getline(fichier, argument, '\0'))
    {
        if (argument == MARQUE_BLOQUE)
            return true;
    }
    return false;
}

} // namespace

std::optional<Etat> trouve()
{
    const auto chemin = programme();
    std::optional<Etat> vivant;
    for (const Processus& p : enfants())
    {
        if (p.etat == 'Z')
        {
            // A zombie's exe link can no longer be read, so the name decides. WNOHANG keeps the
            // search from blocking, and zombies of other children are left for whoever started
            // them.
            if (p.nom == NOM && ::waitpid(p.pid, nullptr, WNOHANG) == p.pid)
                controle::journal("Renderer ended");
            continue;
        }
        if (!vivant && estNotreRenderer(p.pid, chemin))
            vivant = Etat{p.pid, porteMarque(p.pid)};
    }
    return vivant;
}

bool demarre(bool hang)
{
    const std::string chemin = programme().string();
    if (chemin.empty())
        return false;
    // The renderer ends with this process even when nobody ends it.
    std::vector<char*> arguments{const_cast<char*>(NOM), const_cast<char*>("--with-parent")};
    if (hang)
        arguments.push_back(const_cast<char*>(MARQUE_BLOQUE));
    arguments.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns an error number, not -1, so anything but 0 is a failure.
    if (::posix_spawn(&pid, chemin.c_str(), nullptr, nullptr, arguments.data(), environ) != 0)
        return false;
    controle::journal(hang ? "Renderer started hanging" : "Renderer started");
    return true;
}

void termine()
{
    const auto chemin = programme();
    for (const Processus& p : enfants())
    {
        const bool zombie = p.etat == 'Z';
        if (zombie ? p.nom != NOM : !estNotreRenderer(p.pid, chemin))
            continue;
        // SIGKILL cannot be caught or ignored, so the blocking wait below ends even for a hanging
        // renderer.
        if (!zombie)
            ::kill(p.pid, SIGKILL);
        // A signal may interrupt the wait; stopping there would leave the child unreaped.
        while (::waitpid(p.pid, nullptr, 0) < 0 && errno == EINTR)
        {
        }
        controle::journal("Renderer ended");
    }
}

} // namespace renderer
