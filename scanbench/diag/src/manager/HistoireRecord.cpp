/*
 * Keeps a record file's write history, so that a copy met later can be recognised as one the
 * record already holds. Lit parses the history out of a file's text, Contient tests a copy's
 * history against it, Reprend notes a copy as taken in, and Lignes turns the state back into text.
 * NouvelleEcriture has to run before Lignes for each write, since the token it draws is what names
 * that write.
 */
#include "diag/HistoireRecord.h"

#include "shell/FichierTexte.h"
#include "shell/ScannerIdentity.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>
#include <unistd.h>

namespace
{

// One to 32 hex digits, in either case. Keeping out spaces, ';' and ':' is what lets ids be joined
// into lists and id:count pairs and split again.
bool EstId(const std::string& texte)
{
    return !texte.empty() && texte.size() <= 32 &&
           std::all_of(texte.begin(), texte.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// A count that does not read is 0: the copy is then never taken for one the record holds.
long long Nombre(const std::string& texte)
{
    long long nombre = 0;
    const auto [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), nombre);
    // The whole text must be one positive number: "12" gives 12, while "12x", "-3", an empty value
    // and one too large for long long give 0.
    return erreur == std::errc() && fin == texte.data() + texte.size() && nombre > 0 ? nombre : 0;
}

// 64-bit FNV-1a: enough to tell two files apart, not a defence against a forged one.
std::string Empreinte(const std::string& contenu)
{
    std::uint64_t empreinte = 14695981039346656037ull;
    for (const unsigned char octet : contenu)
    {
        empreinte ^= octet;
        empreinte *= 1099511628211ull;
    }
    char texte[17];
    std::snprintf(texte, sizeof texte, "%016llx", static_cast<unsigned long long>(empreinte));
    return texte;
}

std::set<std::string> Ids(const std::string& valeur)
{
    std::set<std::string> ids;
    std::istringstream liste(valeur);
    for (std::string id; liste >> id;)
        if (EstId(id))
            ids.insert(id);
    return ids;
}

std::string Liste(const std::set<std::string>& ids)
{
    std::string liste;
    for (const std::string& id : ids)
        liste += (liste.empty() ? "" : " ") + id;
    return liste;
}

} // namespace

SHistoireRecord SHistoireRecord::Lit(const std::string& contenu)
{
    std::stringstream flux(contenu);
    CFichierTexte fichier(flux, "record");
    // Read by key, as every value of the file is.
    const auto valeur = [&](const char* cle) { return CScannerIdentity::Lecture_Valeur(fichier, cle); };
    SHistoireRecord histoire;
    histoire.empreinte = Empreinte(contenu);
    const std::string id = valeur(CLE_ID);
    // Without a valid id the other fields keep their defaults, and only the fingerprint is left
    // for Contient to match by.
    if (!EstId(id))
        return histoire;
    histoire.id = id;
    histoire.ecritures = Nombre(valeur(CLE_ECRITURES));
    if (const std::string jeton = valeur(CLE_JETON); EstId(jeton))
        histoire.jeton = jeton;
    histoire.copiees = Ids(valeur(CLE_COPIEES));
    histoire.prises = Ids(valeur(CLE_PRISES));
    std::istringstream reprises(valeur(CLE_REPRISES));
    for (std::string reprise; reprises >> reprise;)
    {
        const std::size_t deuxPoints = reprise.find(':');
        if (deuxPoints == std::string::npos)
            continue;
        const std::string autre = reprise.substr(0, deuxPoints);
        const long long compte = Nombre(reprise.substr(deuxPoints + 1));
        // The record's own id is dropped, since ecritures already counts it, and a repeated id
        // keeps its highest count: "ab:7 ab:9" gives 9.
        if (EstId(autre) && autre != id && compte > 0)
            histoire.reprises[autre] = std::max(histoire.reprises[autre], compte);
    }
    return histoire;
}

std::string SHistoireRecord::NouvelId()
{
    // Two PCs, or two programs on one, never draw the same one: the system's entropy, the time and the
    // process.
    std::random_device entropie;
    const auto maintenant = std::chrono::system_clock::now().time_since_epoch().count();
    std::seed_seq graine{entropie(), entropie(), static_cast<unsigned>(maintenant),
                         static_cast<unsigned>(maintenant >> 32), static_cast<unsigned>(::getpid())};
    std::mt19937_64 tirage(graine);
    char texte[17];
    std::snprintf(texte, sizeof texte, "%016llx", static_cast<unsigned long long>(tirage()));
    return texte;
}

// An empty id writes nothing at all, even when prises is filled.
std::string SHistoireRecord::Lignes() const
{
    if (id.empty())
        return {};
    std::string lignes =
        std::string(CLE_ID) + ";" + id + "\n" + CLE_ECRITURES + ";" + std::to_string(ecritures) + "\n";
    if (!jeton.empty())
        lignes += std::string(CLE_JETON) + ";" + jeton + "\n";
    if (!copiees.empty())
        lignes += std::string(CLE_COPIEES) + ";" + Liste(copiees) + "\n";
    if (!prises.empty())
        lignes += std::string(CLE_PRISES) + ";" + Liste(prises) + "\n";
    if (!reprises.empty())
    {
        lignes += std::string(CLE_REPRISES) + ";";
        for (const auto& [autre, compte] : reprises)
            lignes += (lignes.back() == ';' ? "" : " ") + autre + ":" + std::to_string(compte);
        lignes += "\n";
    }
    return lignes;
}

bool SHistoireRecord::Contient(const SHistoireRecord& copie) const
{
    // A copy with a token is judged by that token alone: sharing the id and having a lower count
    // does not make it held.
    if (!copie.jeton.empty())
        return copie.jeton == jeton || copiees.count(copie.jeton) != 0 || prises.count(copie.jeton) != 0;
    if (!copie.empreinte.empty() && prises.count(copie.empreinte) != 0)
        return true;
    // A copy the version before tokens made: ordered by its count, as that version did.
    if (copie.id.empty() || id.empty())
        return false;
    if (copie.id == id)
        return copie.ecritures <= ecritures;
    const auto reprise = reprises.find(copie.id);
    // With ab:7 in reprises, a copy of ab at count 5 or 7 is held and one at 8 is not.
    return reprise != reprises.end() && copie.ecritures <= reprise->second;
}

void SHistoireRecord::Reprend(const SHistoireRecord& copie)
{
    // Stores the same name Contient looks up for such a copy, so the copy counts as held from here
    // on.
    if (const std::string& nom = copie.jeton.empty() ? copie.empreinte : copie.jeton; !nom.empty())
        prises.insert(nom);
}

void SHistoireRecord::NouvelleEcriture()
{
    // The id is drawn once and then kept, whereas the count and the token change at each write.
    if (id.empty())
        id = NouvelId();
    ++ecritures;
    jeton = NouvelId();
}
