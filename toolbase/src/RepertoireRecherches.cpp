/*
 * Searches a folder tree for files or subfolders and keeps the matches in m_Fichiers or
 * m_Repertoires. A public search calls DebutOperation, empties the old results, sets
 * m_bListeFichiers to say which list is current, then starts a recursive walk from m_Chemin. The
 * walks read folders through Enumere and hand each match to AjouteElement, which inserts it at its
 * sorted place. The result getters read the list named by m_bListeFichiers. Image searches depend
 * on the extension table, so InitialiserExtensionsImages must have filled it first; with an empty
 * table no file counts as an image.
 */
#include "toolbase/Repertoire.h"

#include "MotifsFichiers.h"
#include "RepertoireEntree.h"
#include "TableExtensionsImages.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace
{

// The extension of a name with a dot ("" after a final dot); nothing without one.
bool extensionDe(const std::string& nom, std::string& extension)
{
    // The last dot decides: "a.tar.gz" gives "gz", and ".profile" gives "profile".
    const auto point = nom.rfind('.');
    if (point == std::string::npos)
        return false;
    extension = nom.substr(point + 1);
    return true;
}

bool extensionVoulue(const std::string& extensions, const std::string& extension)
{
    // FILTRE_IMAGES is a marker, not a list to split: it sends the question to the image table
    // instead of ExisteExtension.
    if (extensions == CRepertoire::FILTRE_IMAGES)
        return CRepertoire::ExisteExtensionImages(extension.c_str());
    return CRepertoire::ExisteExtension(extensions.c_str(), extension.c_str());
}

// Large sizes fold both halves into the 32-bit seed; below 4 GiB the size is the seed.
std::uint32_t graineTaille(std::uint64_t taille)
{
    // For 0x100000005 the halves are 1 and 5, so the seed is 1 ^ 5 = 4.
    return static_cast<std::uint32_t>(taille ^ (taille >> 32));
}

// Gives the index of the first element for which avant is false, or the size when there is none.
// It relies on the list already being sorted by the same key. The callers compare with <=, so a
// new element lands after its equals: 20 put into 10, 20, 20, 30 gets index 3, and ties keep the
// order in which they were met.
template <class T, class Avant> std::size_t indexInsertion(const std::vector<T>& liste, Avant avant)
{
    std::size_t i = 0;
    while (i < liste.size() && avant(*liste[i]))
        ++i;
    return i;
}

} // namespace

bool CRepertoire::RechercheFichiers(const std::string& masks, bool recursive, e_Masque_Tri order)
{
    DebutOperation();
    VideTableau();
    m_bListeFichiers = true;
    // This overload, which starts with a path, matches names against masks; the public ones
    // without a path match an extension list.
    return RechercheFichiersRecursifs(m_Chemin, recursive, masks, order);
}

bool CRepertoire::RechercheFichiersRecursifs(const std::string& extensions, e_Masque_Tri order)
{
    return RechercheFichiersRecursifs(extensions, true, order);
}

bool CRepertoire::RechercheFichiersRecursifs(const std::string& extensions, bool recursive,
                                             e_Masque_Tri order)
{
    DebutOperation();
    VideTableau();
    m_bListeFichiers = true;
    return RechercheFichiersRecursifsSelonExtension(m_Chemin, recursive, extensions, order);
}

bool CRepertoire::RechercheImages(bool recursive, e_Masque_Tri order)
{
    return RechercheFichiersRecursifs(FILTRE_IMAGES, recursive, order);
}

// Collects the subfolders at every depth, then drops those whose simple name differs. The walk's
// own result is ignored because it speaks of any folder, not of the wanted name; only the filtered
// list can answer.
bool CRepertoire::RechercheRepertoire(const std::string& name, e_Masque_Tri order)
{
    DebutOperation();
    VideTableau();
    m_bListeFichiers = false;
    RechercheRepertoiresRecursifs(m_Chemin, true, "*.*", "*.*", order);
    EnleveRepertoireNonVoulu(name);
    return !m_Repertoires.empty();
}

bool CRepertoire::RechercheRepertoires(const std::string& masks, bool recursive, e_Masque_Tri order)
{
    // With "*.*" as extensions ExisteFichiers accepts a folder without reading it, so empty
    // folders are kept too.
    return RechercheRepertoiresContenantFichiers("*.*", masks, recursive, order);
}

bool CRepertoire::RechercheRepertoiresContenantFichiers(const std::string& extensions,
                                                        const std::string& masks, bool recursive,
                                                        e_Masque_Tri order)
{
    DebutOperation();
    VideTableau();
    m_bListeFichiers = false;
    return RechercheRepertoiresRecursifs(m_Chemin, recursive, extensions, masks, order);
}

bool CRepertoire::RechercheRepertoiresImages(const std::string& masks, bool recursive, e_Masque_Tri order)
{
    return RechercheRepertoiresContenantFichiers(FILTRE_IMAGES, masks, recursive, order);
}

// Does not call VideTableau, so a question asked between two searches leaves the found lists
// alone. "*.*" is answered at once, even for an empty folder.
bool CRepertoire::ExisteFichiers(bool recursive, const std::string& extensions)
{
    if (extensions == "*.*")
        return true;
    DebutOperation();
    return ExisteFichiersRecursifs(m_Chemin, recursive, extensions);
}

std::uint64_t CRepertoire::Donne_TailleTotale(bool recursive)
{
    // This is a full search: it replaces the previous results and leaves the file list filled. The
    // sum is built up in m_TailleRecherche during the walk.
    return RechercheFichiers("*.*", recursive, e_Tri_Aucun) ? m_TailleRecherche : 0;
}

int CRepertoire::Donne_NbElementsTrouves() const
{
    return static_cast<int>(m_bListeFichiers ? m_Fichiers.size() : m_Repertoires.size());
}

// The object still belongs to m_Fichiers, so the pointer is good only until the next search
// empties the list. An index out of range, or a last search that was for folders, gives null.
CFichier* CRepertoire::Donne_pFichierTrouve(int index)
{
    if (!m_bListeFichiers || index < 0 || index >= static_cast<int>(m_Fichiers.size()))
        return nullptr;
    return m_Fichiers[static_cast<std::size_t>(index)].get();
}

CRepertoire* CRepertoire::Donne_pRepertoireTrouve(int index)
{
    if (m_bListeFichiers || index < 0 || index >= static_cast<int>(m_Repertoires.size()))
        return nullptr;
    return m_Repertoires[static_cast<std::size_t>(index)].get();
}

bool CRepertoire::RechercheFichiersRecursifs(const std::string& path, bool recursive,
                                             const std::string& masks, e_Masque_Tri order)
{
    // The checksum is built with XOR, so the order in which entries are met does not change it.
    // Folder paths enter with seed 0, file names with a seed made from their size, so a file that
    // changes size changes its term.
    m_CheckSumRecherche ^= Calcul_CheckSum(path.c_str(), 0);
    bool trouve = false;
    for (const std::string& masque : motifs_fichiers::DecoupeMasques(masks))
    {
        for (const SEntree& entree : Enumere(path, masque))
        {
            if (entree.dossier)
            {
                // The recursive call stands before the assignment, not behind a test of trouve, so
                // an earlier match never stops the rest of the tree from being visited.
                if (recursive && RechercheFichiersRecursifs(entree.chemin, recursive, masks, order))
                    trouve = true;
                continue;
            }
            trouve = true;
            auto fichier = CFichier::DepuisRecherche(entree.chemin);
            const std::uint64_t taille = fichier->Donne_Taille();
            m_TailleRecherche += taille;
            m_CheckSumRecherche ^= Calcul_CheckSum(entree.nom.c_str(), graineTaille(taille));
            AjouteElement(std::move(fichier), order);
        }
    }
    return trouve;
}

bool CRepertoire::RechercheFichiersRecursifsSelonExtension(const std::string& path, bool recursive,
                                                           const std::string& extensions, e_Masque_Tri order)
{
    // The result tells whether a file was taken, here or below.
    bool pris = false;
    // Everything is enumerated and the extension is tested afterwards, so subfolders are entered
    // whatever their names are.
    for (const SEntree& entree : Enumere(path, "*"))
    {
        if (entree.dossier)
        {
            if (recursive &&
                RechercheFichiersRecursifsSelonExtension(entree.chemin, recursive, extensions, order))
                pris = true;
            continue;
        }
        std::string extension;
        // A file without a dot is passed over here, even when the list is "*.*".
        if (!extensionDe(entree.nom, extension) || !extensionVoulue(extensions, extension))
            continue;
        auto fichier = CFichier::DepuisRecherche(entree.chemin);
        m_TailleRecherche += fichier->Donne_Taille();
        AjouteElement(std::move(fichier), order);
        pris = true;
    }
    return pris;
}

// The result is true as soon as a folder matches a mask, before its contents are tested, so true
// can come with an empty list. Callers that need the kept folders must look at the count.
bool CRepertoire::RechercheRepertoiresRecursifs(const std::string& path, bool recursive,
                                                const std::string& extensions, const std::string& masks,
                                                e_Masque_Tri order)
{
    bool trouve = false;
    for (const std::string& masque : motifs_fichiers::DecoupeMasques(masks))
    {
        for (const SEntree& entree : Enumere(path, masque))
        {
            if (!entree.dossier)
                continue;
            trouve = true;
            auto dossier = std::make_unique<CRepertoire>(entree.chemin);
            // The root must be handed over before ExisteFichiers, which starts a walk of its own
            // on the new object.
            dossier->m_RacineImposee = m_RacineParcours;
            // The test covers the whole subtree, so a folder that fails it has no descendant worth
            // keeping and the walk need not go down.
            if (!dossier->ExisteFichiers(true, extensions))
                continue;
            m_CheckSumRecherche ^= Calcul_CheckSum(entree.chemin.c_str(), 0);
            AjouteElement(std::move(dossier), order);
            // Only the mask that matched goes down, not the whole list. Passing masks would split
            // it again at each level and could add the same subfolder once per mask.
            if (recursive)
                RechercheRepertoiresRecursifs(entree.chemin, recursive, extensions, masque, order);
        }
    }
    return trouve;
}

bool CRepertoire::ExisteFichiersRecursifs(const std::string& path, bool recursive,
                                          const std::string& extensions)
{
    if (extensions == "*.*")
        return true;
    for (const SEntree& entree : Enumere(path, "*"))
    {
        if (entree.dossier)
        {
            // Stops at the first hit: one wanted file anywhere below settles the answer.
            if (recursive && ExisteFichiersRecursifs(entree.chemin, recursive, extensions))
                return true;
            continue;
        }
        std::string extension;
        if (extensionDe(entree.nom, extension) && extensionVoulue(extensions, extension))
            return true;
    }
    return false;
}

// Starts from the end position, so an unsorted or unknown order appends. The file is inserted even
// for an order not handled here, such as e_Tri_FinNomComplet; false only reports that the order
// was not applied.
bool CRepertoire::AjouteElement(std::unique_ptr<CFichier> file, e_Masque_Tri order)
{
    CFichier& f = *file;
    std::size_t index = m_Fichiers.size();
    bool connu = true;
    switch (order)
    {
    case e_Tri_Aucun:
        break;
    case e_Tri_Date:
    {
        const auto date = f.Donne_DateHeureChange();
        index = indexInsertion(m_Fichiers, [&](CFichier& x) { return x.Donne_DateHeureChange() <= date; });
        break;
    }
    case e_Tri_Nom:
    {
        const std::string nom = f.Donne_NomFichier();
        index = indexInsertion(m_Fichiers, [&](CFichier& x) { return x.Donne_NomFichier() <= nom; });
        break;
    }
    case e_Tri_NomComplet:
        index = indexInsertion(m_Fichiers,
                               [&](CFichier& x) { return x.Donne_NomComplet() <= f.Donne_NomComplet(); });
        break;
    case e_Tri_Taille:
    {
        const auto taille = f.Donne_Taille();
        index = indexInsertion(m_Fichiers, [&](CFichier& x) { return x.Donne_Taille() <= taille; });
        break;
    }
    default:
        connu = false;
        break;
    }
    // The key was read through f before this move. The list holds pointers, so shifting its slots
    // does not move the CFichier objects themselves.
    m_Fichiers.insert(m_Fichiers.begin() + static_cast<std::ptrdiff_t>(index), std::move(file));
    return connu;
}

bool CRepertoire::AjouteElement(std::unique_ptr<CRepertoire> folder, e_Masque_Tri order)
{
    const CRepertoire& d = *folder;
    std::size_t index = m_Repertoires.size();
    bool connu = true;
    // Sort key without the first four characters: "abcdef" gives "ef". The min keeps substr from
    // throwing on a shorter name, which gives "".
    auto fin = [](const std::string& s) { return s.substr(std::min<std::size_t>(4, s.size())); };
    switch (order)
    {
    case e_Tri_Aucun:
    // Folders have no size key here, so this order is accepted and simply appends.
    case e_Tri_Taille:
        break;
    case e_Tri_Date:
        index = indexInsertion(m_Repertoires, [&](CRepertoire& x)
                               { return x.Donne_DateHeureChange() <= d.Donne_DateHeureChange(); });
        break;
    case e_Tri_Nom:
    case e_Tri_NomComplet:
        index = indexInsertion(m_Repertoires,
                               [&](CRepertoire& x) { return x.Donne_NomComplet() <= d.Donne_NomComplet(); });
        break;
    case e_Tri_FinNomComplet:
        index = indexInsertion(m_Repertoires, [&](CRepertoire& x)
                               { return fin(x.Donne_NomComplet()) <= fin(d.Donne_NomComplet()); });
        break;
    default:
        connu = false;
        break;
    }
    m_Repertoires.insert(m_Repertoires.begin() + static_cast<std::ptrdiff_t>(index), std::move(folder));
    return connu;
}

void CRepertoire::EnleveRepertoireNonVoulu(const std::string& name)
{
    std::erase_if(m_Repertoires, [&](const std::unique_ptr<CRepertoire>& d)
                  { return ::strcasecmp(d->Donne_NomSimple(true).c_str(), name.c_str()) != 0; });
}

// Both lists are emptied whatever the next search looks for, which also destroys the objects
// handed out by the getters. The totals restart at 0 because the walks only add to them.
void CRepertoire::VideTableau()
{
    m_Fichiers.clear();
    m_Repertoires.clear();
    m_TailleRecherche = 0;
    m_CheckSumRecherche = 0;
}

void CRepertoire::InitialiserExtensionsImages(const char* iniFile, const char* section)
{
    table_extensions_images::Charge(iniFile, section);
}

bool CRepertoire::EstFichierImage(CFichier* file)
{
    if (!file)
        return false;
    return table_extensions_images::EstImage(file->Donne_NomExtension());
}

bool CRepertoire::ExisteExtensionImages(const char* extension)
{
    return extension && table_extensions_images::EstImage(extension);
}

bool CRepertoire::ExisteExtension(const char* extensions, const char* extension)
{
    if (!extensions || !extension)
        return false;
    const std::string liste = extensions;
    // Only the whole string is a wildcard; "*.*" inside a longer list is treated as an ordinary
    // word.
    if (liste == "*.*")
        return true;
    // Whole names only: PG is not JPG.
    std::size_t i = 0;
    // Each turn skips separators, takes one word from i to j and strips a leading "*." or ".". The
    // list "*.jpg; .png|GIF" yields "jpg", "png" and "GIF". The casts to unsigned char are needed
    // because isspace is undefined for negative values.
    while (i < liste.size())
    {
        while (i < liste.size() && (std::isspace(static_cast<unsigned char>(liste[i])) || liste[i] == ',' ||
                                    liste[i] == ';' || liste[i] == '|'))
            ++i;
        std::size_t j = i;
        while (j < liste.size() && !std::isspace(static_cast<unsigned char>(liste[j])) && liste[j] != ',' &&
               liste[j] != ';' && liste[j] != '|')
            ++j;
        std::string mot = liste.substr(i, j - i);
        if (mot.rfind("*.", 0) == 0)
            mot.erase(0, 2);
        else if (mot.rfind('.', 0) == 0)
            mot.erase(0, 1);
        // Trailing separators or a bare "*." leave an empty word, which must not match the empty
        // extension of a name ending in a dot.
        if (!mot.empty() && ::strcasecmp(mot.c_str(), extension) == 0)
            return true;
        i = j;
    }
    return false;
}
