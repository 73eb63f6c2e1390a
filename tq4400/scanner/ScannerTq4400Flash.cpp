// Whole files between the PC and the scanner's flash file area.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "link/Attente.h"
#include "platform/durable_file.h"
#include "runtime/Tracer.h"
#include "scanner/ScannerTq4400.h"

namespace
{

// Copies whole files to and from the scanner's flash in pieces of at most 64 KB. Each transfer
// opens a numbered file, moves its pieces and closes it again, even if a piece failed. Writes are
// slow on the device, so AttenteFinEcritureFlash polls after every piece, after the close and
// around an erase. Flash_EcritFichiers builds on this to replace the stored set: it erases first,
// then writes the files in order.
constexpr const char* ORIGINE = "ScanTq4400";
constexpr std::uint32_t TAILLE_MORCEAU = 65536;
// Replies are preset to this value before a call, so a reply that was never filled in also counts
// as a refusal.
constexpr std::uint32_t REFUS = 0xFFFFFFFFu;
constexpr std::uint8_t LECTURE = 'r';
constexpr std::uint8_t ECRITURE = 'w';
constexpr std::uint32_t ECRITURE_FINIE = 1;
constexpr std::uint32_t ECRITURE_EN_COURS = 3;
// With one second between polls, this gives up after 61 waits and 62 status reads, roughly a
// minute.
constexpr int ATTENTES_ECRITURE_MAX = 61;
// The flash file area is small; a larger size is the device talking nonsense.
constexpr std::uint32_t TAILLE_FICHIER_MAX = 16u << 20;

// A unique_ptr doesn't call its deleter on null, so a failed fopen never reaches fclose.
struct FermeFichier
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using Fichier = std::unique_ptr<std::FILE, FermeFichier>;

// The phrases are worded to stand before "failed" in the trace of Flash_LitFichier.
const char* NomEtapeReecriture(platform::RewriteStep etape)
{
    switch (etape)
    {
    case platform::RewriteStep::Lock:
        return "its lock";
    case platform::RewriteStep::Check:
        return "its check";
    case platform::RewriteStep::Create:
        return "its temporary's creation";
    case platform::RewriteStep::Write:
        return "the write";
    case platform::RewriteStep::Flush:
        return "the flush";
    case platform::RewriteStep::Close:
        return "the close";
    case platform::RewriteStep::Replace:
        return "the replace";
    case platform::RewriteStep::FlushFolder:
        return "its folder's flush";
    }
    return "the rewrite";
}

} // namespace

// Returns true only once the device reports the write finished. A state that is neither finished
// nor in progress fails at once, without using up the waits.
bool CScannerTq4400::AttenteFinEcritureFlash()
{
    for (int attentes = 0;; ++attentes)
    {
        std::uint32_t etat = 0;
        if (!Flash_Fichier_EtatEcriture(&etat))
            return false;
        if (etat == ECRITURE_FINIE)
            return true;
        if (etat != ECRITURE_EN_COURS || attentes >= ATTENTES_ECRITURE_MAX)
            return false;
        AttenteMs(1000);
    }
}

// A single poll that accepts any state but zero, so a write still in progress passes here, unlike
// in AttenteFinEcritureFlash.
bool CScannerTq4400::Flash_EtatEcritureOk()
{
    std::uint32_t etat = 0;
    return Flash_Fichier_EtatEcriture(&etat) && etat != 0;
}

// The whole file comes into memory first: the PC file, which other programs read and the driver of another
// scanner may be writing from its own flash, is replaced only by a whole copy, under its lock and flushed.
bool CScannerTq4400::Flash_LitFichier(int index, const std::string& chemin)
{
    const auto numero = static_cast<std::uint32_t>(index);
    std::uint32_t taille = REFUS;
    if (!Flash_Fichier_Ouvre(numero, LECTURE, &taille) || taille == REFUS)
        return false;
    // A refused size doesn't return at once: the flash file is open by now, so control runs on
    // with an empty buffer to the close below.
    bool ok = taille <= TAILLE_FICHIER_MAX;
    if (!ok)
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "Flash_LitFichier(%d) : size %u refused", index,
                   static_cast<unsigned>(taille));
    std::string contenu(ok ? taille : 0u, '\0');
    for (std::uint32_t lu = 0; ok && lu < taille;)
    {
        // The last piece takes what is left: 150000 bytes are read as 65536, 65536 and 18928.
        const std::uint32_t morceau = taille - lu < TAILLE_MORCEAU ? taille - lu : TAILLE_MORCEAU;
        ok = Flash_Fichier_Lit(numero, reinterpret_cast<std::uint8_t*>(contenu.data()) + lu, morceau);
        if (!ok)
            TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__,
                       "Flash_LitFichier(%d) : read failed at %u of %u", index, static_cast<unsigned>(lu),
                       static_cast<unsigned>(taille));
        lu += morceau;
    }
    std::uint32_t etat = REFUS;
    // The close is attempted after a failed read too. Its own failure is traced only if nothing
    // failed earlier, so the first cause stands alone, but it always fails the whole call and the
    // PC file is then left untouched.
    if (!Flash_Fichier_Ferme(numero, &etat) || etat == REFUS)
    {
        if (ok)
            TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "Flash_LitFichier(%d) : close failed",
                       index);
        ok = false;
    }
    if (!ok)
        return false;
    if (const platform::RewriteFault defaut = platform::rewrite_shared_file(chemin, contenu))
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__,
                   "Flash_LitFichier(%d) : %s not written, %s failed: %s", index, chemin.c_str(),
                   NomEtapeReecriture(defaut.step), std::strerror(defaut.error));
        return false;
    }
    return true;
}

// Streams the PC file piece by piece without loading it whole. A failure part way leaves the
// pieces already sent in flash; Flash_EcritFichiers answers that with a reset.
bool CScannerTq4400::Flash_EcritFichier(int index, const std::string& chemin)
{
    Fichier fichier(std::fopen(chemin.c_str(), "rb"));
    if (!fichier)
        return false;
    const auto numero = static_cast<std::uint32_t>(index);
    std::uint32_t etat = REFUS;
    const bool ouvert = Flash_Fichier_Ouvre(numero, ECRITURE, &etat) && etat != REFUS;
    bool ok = ouvert;
    std::unique_ptr<std::uint8_t[]> tampon = std::make_unique<std::uint8_t[]>(TAILLE_MORCEAU);
    while (ok)
    {
        const std::size_t lus = std::fread(tampon.get(), 1, TAILLE_MORCEAU, fichier.get());
        // A short or zero count can mean end of file or a read error, so the error is checked
        // before the count. A piece cut short by an error is not sent.
        if (std::ferror(fichier.get()))
            ok = false;
        if (!ok || lus == 0)
            break;
        // The next piece is sent only once the device has finished writing this one.
        ok = Flash_Fichier_Ecrit(numero, tampon.get(), static_cast<std::uint32_t>(lus)) &&
             AttenteFinEcritureFlash();
    }
    if (!ouvert)
        return false;
    std::uint32_t fin = REFUS;
    const bool ferme = Flash_Fichier_Ferme(numero, &fin) && fin != REFUS;
    // The wait comes first in the expression so that it runs even when the close or a piece has
    // failed. Putting ok first would skip it.
    return AttenteFinEcritureFlash() && ferme && ok;
}

bool CScannerTq4400::Flash_EffaceFichiers()
{
    Flash_Fichiers_Reset();
    // Lets a write left over from before settle ahead of the erase. Its result is ignored; only
    // the erase and the wait after it decide the outcome.
    AttenteFinEcritureFlash();
    std::uint32_t etat = REFUS;
    const bool efface = Flash_Fichiers_Efface(&etat) && etat != REFUS;
    return AttenteFinEcritureFlash() && efface;
}

// Stops at the first file that fails and then resets the flash files. An empty list just erases.
// Since the erase precedes the first write, a failure does not bring the previous files back.
bool CScannerTq4400::Flash_EcritFichiers(const std::vector<std::pair<int, std::string>>& fichiers)
{
    bool ok = Flash_EffaceFichiers();
    for (auto it = fichiers.begin(); ok && it != fichiers.end(); ++it)
        ok = Flash_EcritFichier(it->first, it->second);
    if (!ok)
        Flash_Fichiers_Reset();
    return ok;
}
