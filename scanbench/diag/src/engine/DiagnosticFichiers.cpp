#include "diag/Diagnostic.h"

#include "diag/DiagnosticManager.h"

#include "acquisition/ImIO.h"
#include "measure/MeasureVector.h"
#include "rasterlib/Dib.h"
#include "runtime/Tracer.h"
#include "scanner/BufferOctets.h"
#include "toolbase/CauseFichier.h"
#include "toolbase/FonctionsChaines.h"
#include "toolbase/TexteNombre.h"

#include "platform/durable_file.h"
#include "platform/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

// The files a test keeps beside its record: its pictures, curves and dumps. Each is kept whole or not at
// all, and a file that is not kept is the test's to say: a full disk must not pass for a kept picture.
namespace
{

constexpr int QUALITE_JPEG_GARDE = 95;

// Written beside the file and renamed over it under the file's lock, the temporaries a cut write left cleared
// first; a failure leaves the earlier file whole: 0, or the errno.
int Remplace(const std::string& chemin, std::string_view octets)
{
    return platform::rewrite_shared_file(chemin, octets).error;
}

// A read-only file is left as it is, as every rewrite leaves it.
bool EstFichierLectureSeule(const std::string& chemin)
{
    struct stat etat
    {
    };
    return ::stat(chemin.c_str(), &etat) == 0 && S_ISREG(etat.st_mode) && (etat.st_mode & 0222) == 0;
}

// Added at the file's end; on failure the file is cut back to its earlier end, without half a line: 0, or
// the errno.
int Ajoute(const std::string& chemin, std::string_view texte)
{
    // Under the lock of the file's rewrites, which would otherwise take the added lines away with the file
    // they replace.
    const platform::LockedRewrite verrou(chemin);
    if (!verrou.locked())
        return verrou.error();
    if (EstFichierLectureSeule(chemin))
        return EACCES;
    platform::UniqueFd fd(::open(chemin.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
    if (!fd.valid())
        return errno;
    struct stat etat
    {
    };
    const bool finConnue = ::fstat(fd.get(), &etat) == 0;
    int erreur = platform::write_all(fd.get(), texte);
    if (erreur != 0 && finConnue && S_ISREG(etat.st_mode))
        static_cast<void>(::ftruncate(fd.get(), etat.st_size));
    if (fd.close() != 0 && erreur == 0)
        erreur = errno;
    return erreur;
}

} // namespace

bool CDiagnostic::GardeTexte(const std::string& chemin, const std::string& texte, bool ajoute)
{
    const int erreur = ajoute ? Ajoute(chemin, texte) : Remplace(chemin, texte);
    if (erreur == 0)
        return FichierGarde(chemin);
    FichierNonGarde(chemin, erreur);
    return false;
}

bool CDiagnostic::GardeSerie(const std::string& chemin, const CMeasureVector& valeurs)
{
    std::string texte;
    for (int i = 0; i < valeurs.Donne_Nombre(); ++i)
        texte += texte_nombre::FormatFlottant(valeurs.Donne_Valeur(i), 3) + "\n";
    return GardeTexte(chemin, texte, false);
}

bool CDiagnostic::GardeJpeg(const std::string& chemin, const CDib& image)
{
    // A picture that cannot be encoded is the codec's failure, traced by it: no file was at stake.
    const CReserveBuffers::Buffer jpeg = CImIO::BuildBufJPG(&image, QUALITE_JPEG_GARDE, IMIO_COULEUR_BGR);
    if (!jpeg)
        return false;
    const int erreur = Remplace(
        chemin, std::string_view(reinterpret_cast<const char*>(jpeg->Donne_Donnees()), jpeg->Donne_Taille()));
    if (erreur == 0)
        return FichierGarde(chemin);
    FichierNonGarde(chemin, erreur);
    return false;
}

bool CDiagnostic::GardeBmp(const std::string& chemin, CDib& image)
{
    if (!image.GetBits())
        return false;
    // The bitmap writer opens the file by its name.
    const int erreur = platform::rewrite_shared_file_by_name(chemin,
                                                             [&](const std::filesystem::path& temporaire)
                                                             {
                                                                 errno = 0;
                                                                 if (image.WriteBMP(temporaire.c_str()))
                                                                     return 0;
                                                                 return errno != 0 ? errno : EIO;
                                                             })
                           .error;
    if (erreur == 0)
        return FichierGarde(chemin);
    FichierNonGarde(chemin, erreur);
    return false;
}

bool CDiagnostic::FichierGarde(const std::string& chemin)
{
    if (m_pManager)
        m_pManager->RetientFichierTest(m_nId, chemin);
    return true;
}

bool CDiagnostic::RetientFichierNonGarde(const std::string& defaut, const std::string& nom)
{
    auto meme = std::find_if(m_FichiersNonGardes.begin(), m_FichiersNonGardes.end(),
                             [&](const auto& perdus) { return perdus.first == defaut; });
    if (meme == m_FichiersNonGardes.end())
    {
        m_FichiersNonGardes.push_back({defaut, {nom}});
        return true;
    }
    if (std::find(meme->second.begin(), meme->second.end(), nom) == meme->second.end())
        meme->second.push_back(nom);
    return false;
}

void CDiagnostic::FichierNonGarde(const std::string& chemin, int erreur)
{
    const int cause = erreur > 0 ? cause_fichier::DepuisErrno(erreur) : cause_fichier::GENERIQUE;
    TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "CFileStatus Status failed on %s (%s)",
               chemin.c_str(), cause_fichier::Texte(cause));
    const std::string defaut = CDiagnosticManager::DefautEnClair(chemin, erreur, cause);
    const std::string nom = std::filesystem::path(chemin).filename().string();
    // A full disk costs every file after the first: the page hears of each fault once.
    if (RetientFichierNonGarde(defaut, nom))
        LogWithColour(COULEUR_ECHEC, "Not kept: " + chemin + " (" + defaut + ")", __FILE__, __LINE__);
    if (m_nBatchCourant != -1 && m_pManager)
        if (CDiagnostic* batch = m_pManager->Donne_Diagnostic(m_nBatchCourant))
            batch->RetientFichierNonGarde(defaut, nom);
    // A file lost after the verdict still reaches the result shown.
    if (m_pManager && m_pManager->Donne_TestCourant() == m_nId)
        UpdateInterface(false);
}

std::string CDiagnostic::TexteResultatAffiche() const
{
    // After a ';', as a detail of the result: the record keeps the result alone.
    std::string texte = m_strResultat;
    for (const auto& [defaut, noms] : m_FichiersNonGardes)
    {
        if (!texte.empty())
            texte += "; ";
        texte += noms.front();
        if (noms.size() > 1)
            texte += FormateTexte(" and %zu more", noms.size() - 1);
        texte += " not kept: " + defaut;
    }
    return texte;
}
