/*
 * Compares the versions found in the driver's files and in the scanner's configuration record with
 * the expected tables, traces each checked entry and returns the code of the first failure, or 0.
 * For files, the extension picks the test: libraries give their version through an ELF section or
 * their real file name, constants files through an INI key. For firmwares, ModuleChoisi first
 * decides which entries concern the call. The two checks share no state and can run in any order.
 */
#include "scanner/VerificateurVersion.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <strings.h>
#include <vector>

#include "platform/dynamic_library.h"
#include "platform/paths.h"
#include "runtime/ConfigurationTq4400.h"
#include "runtime/Tracer.h"
#include "scanner/CheminsDonnees.h"
#include "scanner/TablesVersions.h"
#include "scanner/VersionsBibliotheques.h"
#include "toolbase/IniLecture.h"

namespace
{

constexpr const char* ORIGINE = "ScanTq4400";
constexpr const char* VERSION_ABSENTE = "0.0.0.0";

namespace fs = std::filesystem;

// The ".tq_version" section the build stamps into a library ("a.b.c.d"), or nothing.
std::optional<NumeroVersion> VersionSection(const fs::path& chemin)
{
    // Section headers are read as they lie in the file, without loading the library. The header
    // test also rejects a file with no sections, since the name table index must be below their
    // count.
    std::ifstream fichier(chemin, std::ios::binary);
    Elf64_Ehdr entete{};
    if (!fichier.read(reinterpret_cast<char*>(&entete), sizeof entete) ||
        std::memcmp(entete.e_ident, ELFMAG, SELFMAG) != 0 || entete.e_ident[EI_CLASS] != ELFCLASS64 ||
        entete.e_shentsize != sizeof(Elf64_Shdr) || entete.e_shstrndx >= entete.e_shnum)
        return std::nullopt;
    std::vector<Elf64_Shdr> sections(entete.e_shnum);
    fichier.seekg(static_cast<std::streamoff>(entete.e_shoff));
    if (!fichier.read(reinterpret_cast<char*>(sections.data()),
                      static_cast<std::streamsize>(sections.size() * sizeof(Elf64_Shdr))))
        return std::nullopt;
    // The size is checked against a maximum before the buffer is allocated, so a damaged header
    // cannot ask for a huge block.
    auto lit = [&](const Elf64_Shdr& section, std::size_t maximum) -> std::optional<std::string>
    {
        if (section.sh_size > maximum)
            return std::nullopt;
        std::string octets(section.sh_size, '\0');
        fichier.seekg(static_cast<std::streamoff>(section.sh_offset));
        if (!fichier.read(octets.data(), static_cast<std::streamsize>(octets.size())))
            return std::nullopt;
        return octets;
    };
    const auto noms = lit(sections[entete.e_shstrndx], 1 << 20);
    if (!noms)
        return std::nullopt;
    // Section names are offsets into the name table. The offset is checked first, and the string's
    // own terminator stops strcmp at the table's end.
    for (const Elf64_Shdr& section : sections)
        if (section.sh_name < noms->size() &&
            std::strcmp(noms->c_str() + section.sh_name, ".tq_version") == 0)
        {
            const auto texte = lit(section, 64);
            if (!texte)
                return std::nullopt;
            // Going through c_str() cuts the text at its first null byte, so padding after the
            // version is dropped.
            return NumeroVersion::Lit(texte->c_str());
        }
    return std::nullopt;
}

// The version a library file carries: its stamped section, else the version its real file name
// ends with (libX.so -> libX.so.a.b.c, as system libraries carry it); an unversioned file has none.
std::optional<NumeroVersion> VersionFichierBibliotheque(const fs::path& chemin)
{
    std::error_code erreur;
    // Links are followed first, because the version is on the real file: libX.so pointing to
    // libX.so.1.2.3 yields 1.2.3.0.
    const fs::path reel = fs::canonical(chemin, erreur);
    if (erreur)
        return std::nullopt;
    if (const auto version = VersionSection(reel))
        return version;
    const std::string nom = reel.filename().string();
    // The last ".so." is taken, and something must follow it; otherwise the file counts as having
    // no version.
    const std::size_t so = nom.rfind(".so.");
    if (so == std::string::npos || so + 4 >= nom.size())
        return std::nullopt;
    return NumeroVersion::Lit(nom.substr(so + 4));
}

bool FinitPar(const std::string& nom, const char* extension)
{
    const std::size_t n = std::strlen(extension);
    return nom.size() >= n && strcasecmp(nom.c_str() + nom.size() - n, extension) == 0;
}

struct SResultat
{
    bool ok = false;
    NumeroVersion trouvee;
    std::string chemin;
};

SResultat TestBibliotheque(const SVersionAttendue& entree, const std::string& dossierBibliotheques)
{
    SResultat r;
    const std::string fichier = platform::DynamicLibrary::file_name_for(entree.nom).value_or(entree.nom);
    // The "ijl15.dll" entry is served by libturbojpeg.so; other entries use the platform's name
    // for the library, or the table's name if there is none.
    fs::path chemin = fs::path(dossierBibliotheques) /
                      (std::strcmp(entree.nom, "ijl15.dll") == 0 ? "libturbojpeg.so" : fichier);
    std::error_code erreur;
    // libjpeg-turbo, unless the program ships its own copy, is the system's.
    if (std::strcmp(entree.nom, "ijl15.dll") == 0 && !fs::exists(chemin, erreur) && *DOSSIER_JPEG)
        chemin = fs::path(DOSSIER_JPEG) / "libturbojpeg.so";
    r.chemin = chemin.string();
    if (!fs::exists(chemin, erreur))
    {
        r.ok = !entree.obligatoire;
        return r;
    }
    const auto version = VersionFichierBibliotheque(chemin);
    if (!version)
        return r; // a file without a version fails whatever its flag
    r.trouvee = *version;
    // An optional library passes with any version, as long as it has one.
    r.ok = r.trouvee == entree.version || !entree.obligatoire;
    return r;
}

SResultat TestConstantes(const SVersionAttendue& entree, const std::string& dossierDonnees)
{
    SResultat r;
    r.chemin = platform::join_path(dossierDonnees, entree.nom);
    std::string texte;
    CIniLecture ini(r.chemin.c_str(), "GENERAL");
    // VERSION_ABSENTE serves as the fallback text, which the test below uses to recognise that no
    // version was read.
    ini.Donne(texte, "VERSION", VERSION_ABSENTE);
    r.trouvee = NumeroVersion::Lit(texte);
    std::error_code erreur;
    // Stricter than for libraries: an optional constants file may be missing, but once present its
    // version must match.
    r.ok = r.trouvee == entree.version ||
           (texte == VERSION_ABSENTE && !entree.obligatoire && !fs::exists(r.chemin, erreur));
    return r;
}

NumeroVersion VersionModule(const SVersionConfiguration& v)
{
    // The configuration holds three numbers per module; the fourth is set to 0 and the firmware
    // check does not compare it.
    return NumeroVersion{{v.majeur, v.mineur, v.Donne_Release(), 0}};
}

// Splits the firmware table in two: with carrierSeul only the carrier whose place in CARRIERS
// equals typePasseVue, otherwise everything except the four carriers. With carrierSeul, type 2
// selects "FC_120" alone, and a type outside 0..3 selects nothing.
bool ModuleChoisi(const char* nom, bool carrierSeul, int typePasseVue)
{
    static constexpr const char* CARRIERS[4] = {"FC_135", "FC_APS", "FC_120", "FC_DIA"};
    bool estCarrier = false;
    for (int type = 0; type < 4; ++type)
        if (std::strcmp(nom, CARRIERS[type]) == 0)
        {
            estCarrier = true;
            if (carrierSeul)
                return type == typePasseVue;
        }
    return !carrierSeul && !estCarrier;
}

} // namespace

NumeroVersion NumeroVersion::Lit(const std::string& texte)
{
    NumeroVersion v;
    std::size_t debut = 0;
    // After a trailing dot, debut equals the text's length; substr then gives an empty part, which
    // atoi reads as 0. Text without digits likewise gives 0 rather than an error.
    for (int i = 0; i < 4 && debut <= texte.size(); ++i)
    {
        const std::size_t point = texte.find('.', debut);
        v.n[i] = std::atoi(
            texte.substr(debut, point == std::string::npos ? std::string::npos : point - debut).c_str());
        if (point == std::string::npos)
            break;
        debut = point + 1;
    }
    return v;
}

// Runs the check on the installed folders; the overload with explicit folders does the work.
int VerificateurVersion::VerifieVersionsFichiers()
{
    return VerifieVersionsFichiers(platform::program_folder().string(), DossierDonneesDriver());
}

int VerificateurVersion::VerifieVersionsFichiers(const std::string& dossierBibliotheques,
                                                 const std::string& dossierDonnees)
{
    CTracer* tracer = GetTracer();
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Verification des fichiers pour '%s'", VERSION_DRIVER);
    int resultat = 0;
    for (std::size_t i = 0; i < NB_VERSIONS_FICHIERS; ++i)
    {
        const SVersionAttendue& entree = VERSIONS_FICHIERS[i];
        const std::string nom = entree.nom;
        // A new result for each entry, so nothing carries over from the previous one. An entry
        // with neither extension gets only its name and is reported as failed.
        SResultat r;
        if (FinitPar(nom, ".dll"))
            r = TestBibliotheque(entree, dossierBibliotheques);
        else if (FinitPar(nom, ".cst"))
            r = TestConstantes(entree, dossierDonnees);
        else
            r.chemin = nom;
        const int* a = entree.version.n;
        if (r.ok)
        {
            TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "    %s version %d.%d.%d.%d : ok",
                       r.chemin.c_str(), a[0], a[1], a[2], a[3]);
            continue;
        }
        const int* t = r.trouvee.n;
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "    %s version %d.%d.%d.%d != %d.%d.%d.%d: FAILED",
                   r.chemin.c_str(), a[0], a[1], a[2], a[3], t[0], t[1], t[2], t[3]);
        // Only the first failing entry sets the code; the loop goes on so that the trace shows the
        // later failures too.
        if (resultat == 0)
            resultat = entree.code;
    }
    return resultat;
}

int VerificateurVersion::VerifieVersionsFirmwares(const void* configuration52, bool carrierSeul,
                                                  int typePasseVue)
{
    CTracer* tracer = GetTracer();
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Verification des firmwares pour '%s'", VERSION_DRIVER);
    // Without a configuration record there is nothing to compare, and the check counts as passed.
    if (!configuration52)
        return 0;
    SConfigurationTq4400 configuration;
    // The caller must supply at least sizeof configuration readable bytes. Copying them avoids
    // relying on the alignment of the raw pointer.
    std::memcpy(&configuration, configuration52, sizeof configuration);
    int resultat = 0;
    for (std::size_t i = 0; i < NB_VERSIONS_FIRMWARES; ++i)
    {
        const SVersionAttendue& entree = VERSIONS_FIRMWARES[i].attendue;
        if (!ModuleChoisi(entree.nom, carrierSeul, typePasseVue))
            continue;
        // Each table entry holds a pointer to the member of the configuration that carries its
        // module's version.
        const NumeroVersion trouvee = VersionModule(configuration.*VERSIONS_FIRMWARES[i].version);
        const int* a = entree.version.n;
        const int* t = trouvee.n;
        const bool egal = a[0] == t[0] && a[1] == t[1] && a[2] == t[2];
        // Version 27.0.0 of "FC_APS" is accepted whatever the table expects.
        const bool accepte = std::strcmp(entree.nom, "FC_APS") == 0 && t[0] == 27 && t[1] == 0 && t[2] == 0;
        if (egal || accepte)
            TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "    %s version %d.%d.%d : ok", entree.nom, a[0],
                       a[1], a[2]);
        else if (!entree.obligatoire)
            TraceWarning(tracer, ORIGINE, __FILE__, __LINE__,
                         "    %s version %d.%d.%d != %d.%d.%d: ok [warn]", entree.nom, a[0], a[1], a[2], t[0],
                         t[1], t[2]);
        else if (t[0] == 0 && carrierSeul)
            TraceWarning(tracer, ORIGINE, __FILE__, __LINE__, "    %s version %d.%d.%d ok [not inserted]",
                         entree.nom, a[0], a[1], a[2]);
        else
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "    %s version %d.%d.%d != %d.%d.%d: FAILED",
                       entree.nom, a[0], a[1], a[2], t[0], t[1], t[2]);
            if (resultat == 0)
                resultat = entree.code;
        }
    }
    return resultat;
}
