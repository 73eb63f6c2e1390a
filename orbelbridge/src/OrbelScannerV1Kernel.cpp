/*
 * Runs the engine operations behind the module object: start, analysis, thumbnail and print
 * rendering, cleanup and stop. Engine calls go through a replaceable binding; Garde() turns an
 * exception into an empty answer, and Verifie() turns a returned code into success or failure and
 * updates the error flag. While that flag is set, IsOK() refuses analysis and renders. An analysis
 * stores the series number that later renders and MO_Cleanup send back, so it has to come first.
 * Rendered images come back as files, which are read or moved here. The shared image list is
 * locked for short copies, not during engine calls.
 */
#include "OrbelScannerV1Kernel.h"

#include "NomsErreursOrbel.h"
#include "TraceOrbel.h"

#include "pixelops/GestionProcess.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "rasterlib/Dib.h"
#include "toolbase/Fichier.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace
{

constexpr int BITS_IMAGETTE = 24;
constexpr const char* RENDERER = "Renderer.exe";

// Arguments the pattern does not use are ignored, and text beyond 255 characters is cut. With
// "%02d" and "%04d", image 3 and width 300 come out as 03 and 0300.
std::string format(const char* pattern, int a, int b = 0, int c = 0, int d = 0, int e = 0)
{
    char texte[256];
    std::snprintf(texte, sizeof texte, pattern, a, b, c, d, e);
    return texte;
}

// Tests the folder that would hold the file, not the file itself. A bare file name has no parent
// path and gives false, and a file system error gives false instead of an exception.
bool dossierExiste(const std::string& file)
{
    std::error_code erreur;
    const auto dossier = std::filesystem::path(platform::normalise_separators(file)).parent_path();
    return !dossier.empty() && std::filesystem::is_directory(dossier, erreur);
}

} // namespace

COrbelScannerV1Kernel::COrbelScannerV1Kernel(std::filesystem::path partnerFolder)
    : m_DossierPartenaire(std::move(partnerFolder))
{
    // A kernel whose engine did not load starts with the error flag set, so IsOK() answers false
    // from the beginning.
    if (!ChargerMoteur())
        m_bErreur = true;
}

COrbelScannerV1Kernel::~COrbelScannerV1Kernel()
{
    DechargerMoteur();
}

// Uses m_pChargeur without taking the lock: the binding is replaced on the engine thread, where
// these calls run too, and holding the mutex through a long call would block EstCharge() on other
// threads. The binding must exist, so callers test EstCharge() or IsOK() first.
template <class Appel> std::optional<int> COrbelScannerV1Kernel::Garde(Appel&& call)
{
    try
    {
        return call(*m_pChargeur);
    }
    catch (...)
    {
        return std::nullopt;
    }
}

bool COrbelScannerV1Kernel::Verifie(const std::optional<int>& code)
{
    // An exception is a failed call that leaves the error flag as it was.
    return code ? VerifierResultat(*code) : false;
}

void COrbelScannerV1Kernel::RemplaceChargeur(std::unique_ptr<CChargeurMoteurOrbel> binding)
{
    // Declared before the lock and so destroyed after it is released: the old binding goes away
    // outside the mutex, and other threads do not wait for that.
    std::unique_ptr<CChargeurMoteurOrbel> ancien;
    std::lock_guard verrou(m_VerrouChargeur);
    ancien = std::move(m_pChargeur);
    m_pChargeur = std::move(binding);
}

bool COrbelScannerV1Kernel::ChargerMoteur()
{
    // A binding that exists but failed to load is kept as it is; another try needs
    // DechargerMoteur() first.
    if (!m_pChargeur)
        RemplaceChargeur(std::make_unique<CChargeurMoteurOrbel>(m_DossierPartenaire));
    return m_pChargeur->EstCharge();
}

bool COrbelScannerV1Kernel::DechargerMoteur()
{
    RemplaceChargeur(nullptr);
    return true;
}

bool COrbelScannerV1Kernel::EstCharge() const
{
    std::lock_guard verrou(m_VerrouChargeur);
    return m_pChargeur && m_pChargeur->EstCharge();
}

std::optional<int> COrbelScannerV1Kernel::AffecteParametresMoteur(SParametresOrbel& parameters)
{
    // The lock is held through the engine call, because this may run on another thread and the
    // engine thread must not replace the binding in the meantime.
    std::lock_guard verrou(m_VerrouChargeur);
    if (!m_pChargeur || !m_pChargeur->EstCharge())
        return std::nullopt;
    try
    {
        return m_pChargeur->MO_Set_ORBEL_Params(&parameters, 0);
    }
    catch (...)
    {
        return std::nullopt;
    }
}

bool COrbelScannerV1Kernel::IsOK()
{
    const bool charge = EstCharge();
    if (charge && !m_bErreur)
        return true;
    if (!m_bErreur && !charge)
        TraceOrbel("***COrbel***, IsOK() FALSE: MerixOrb.dll introuvable.");
    if (m_bErreur)
        TraceOrbel("***COrbel***, IsOK() FALSE: Il y a déjà eu une erreur ORBEL sur cette Session");
    return false;
}

bool COrbelScannerV1Kernel::VerifierResultat(int code)
{
    const bool succes = DonneNomErreur(code);
    // The flag follows the latest checked code: a success after a failure clears it.
    m_bErreur = !succes;
    return succes;
}

// Does nothing when IsOK() already holds, for instance after a call that threw, since an exception
// leaves the flag alone. Otherwise true means that the sequence ran to its end, not that the
// engine works again; Demarrer() finds that out by calling MO_Init once more.
bool COrbelScannerV1Kernel::CorrigerErreurRenderer()
{
    if (IsOK())
        return true;
    try
    {
        TraceOrbel("************************CorrigerErreurRenderer()**************************");
        // The order matters: series cleanup and MO_UnInit still need the binding, so they come
        // before it is dropped. The renderer process is ended before a new binding is loaded.
        LibererRessources();
        ArreterService();
        DechargerMoteur();
        TraceOrbel("Recherche Process Renderer pour KILL...");
        CGestionProcess processus;
        processus.ListerProcesses();
        // When a renderer is found, the flag takes the outcome of the kill. When none is running,
        // it keeps what the two engine calls above left in it.
        if (const unsigned long id = processus.Donne_IDProcess(RENDERER))
            m_bErreur = !processus.TuerProcess(id);
        TraceOrbel(m_bErreur ? "*****ERREUR******* KILL Renderer a renvoyé FALSE." : "KILL Renderer OK.");
        ChargerMoteur();
        TraceOrbel(LIGNE_ETOILES);
        return true;
    }
    catch (...)
    {
        TraceOrbel("*****ERREUR******* Exception sur KILL Renderer.");
        return false;
    }
}

bool COrbelScannerV1Kernel::Demarrer()
{
    if (!EstCharge())
        return false;
    TraceOrbel("************************Demarrer()****************************************");
    TraceOrbel("Unload/Load MerixOrb.dll...");
    // ChargerMoteur() keeps an existing binding, so without the unload first there would be no
    // fresh load.
    DechargerMoteur();
    ChargerMoteur();
    TraceOrbel("OK.");
    TraceOrbel("Appek MO_Init()...");
    const auto init = [](CChargeurMoteurOrbel& m)
    { return m.MO_Init(BITS_IMAGETTE, 1, 0, BITS_IMAGETTE, 1, 0); };
    // EstCharge() is tested again because the reload may have failed, and Garde() must not run
    // without a binding.
    bool ok = EstCharge() && Verifie(Garde(init));
    if (!ok)
    {
        TraceOrbel("*****ERREUR******* MO_Init a renvoyé faux, Appel de CorrigerErreurRenderer()...");
        if (!CorrigerErreurRenderer())
            return false;
        TraceOrbel("Appel MO_Init() à Nouveau...", 2);
        // One retry only. If it succeeds, VerifierResultat() also clears the flag that the first
        // attempt may have set.
        ok = EstCharge() && Verifie(Garde(init));
    }
    if (ok)
    {
        TraceOrbel("MO_Init() OK.");
        TraceOrbel(LIGNE_ETOILES);
    }
    else
    {
        TraceOrbel("*****ERREUR******* Erreur sur MO_Init!!");
    }
    return ok;
}

bool COrbelScannerV1Kernel::LibererRessources()
{
    TraceOrbel("************************LibererRessources()*******************************");
    bool ok = true;
    // Series 0 is the initial value, before an analysis has stored one. There is then nothing to
    // clean up and the answer is true, as it is without a loaded engine.
    const std::int32_t serie = m_IdSerie.load();
    if (serie != 0 && EstCharge())
    {
        TraceOrbel("Appel MO_Cleanup()...");
        ok = Verifie(Garde([serie](CChargeurMoteurOrbel& m) { return m.MO_Cleanup(serie); }));
        TraceOrbel(ok ? "MO_Cleanup() OK." : "*****ERREUR******* sur MO_Cleanup()");
    }
    TraceOrbel(LIGNE_ETOILES);
    return ok;
}

bool COrbelScannerV1Kernel::ArreterService()
{
    TraceOrbel("************************ArreterService()**********************************");
    TraceOrbel("Appel MO_UnInit()...", 2);
    const bool ok = EstCharge() && Verifie(Garde([](CChargeurMoteurOrbel& m) { return m.MO_UnInit(); }));
    TraceOrbel(ok ? "COrbel, Fin ArreterService()." : "*****ERREUR******* sur MO_UnInit()");
    TraceOrbel(LIGNE_ETOILES);
    // A failed MO_UnInit does not stop the shutdown: it shows in the trace and, if the engine
    // returned a code, in the error flag.
    return true;
}

// Analyses the whole image list in one engine call. The list is copied under the lock, the engine
// works on the copies with the lock released, and the results are then written back by image
// number.
bool COrbelScannerV1Kernel::EffectuerAnalysePhoto()
{
    if (!IsOK() || !m_pDonnees)
        return false;
    TraceOrbel("************************EffectuerAnalysePhoto()***************************");
    TraceOrbel("Récupération des infos d'Images...");
    std::vector<SInfosImageOrbel> infos;
    std::vector<SResultatImageOrbel> resultats;
    // The converted planes stay alive as long as this analysis reads them.
    std::vector<std::shared_ptr<std::vector<std::uint16_t>>> copies;
    std::unique_ptr<SParametresLarges> parametres;
    std::uint64_t cycle = 0;
    {
        std::lock_guard verrou(m_pDonnees->Verrou);
        for (const SImageOrbel& image : m_pDonnees->Images)
        {
            infos.push_back(image.Infos);
            SResultatImageOrbel r = image.Resultat;
            // The image number is put into the result so that it can find its image again after
            // the call, even if the order of the list has changed.
            r.IdFrame = image.Infos.IdImage;
            resultats.push_back(r);
            copies.push_back(image.pCopie);
        }
        parametres = std::make_unique<SParametresLarges>(*m_pDonnees);
        // Remembers which film the copies belong to. If this reads 4 and the list has moved on to
        // 5 when the engine answers, the results are dropped.
        cycle = m_pDonnees->Cycle;
    }
    for (const SInfosImageOrbel& i : infos)
        TraceOrbel(format("Image %02d: ResPreview = %04dx%04d, ResHR = %04dx%04d.", i.IdImage,
                          i.LargeurPreview, i.HauteurPreview, i.LargeurHR, i.HauteurHR));
    if (infos.empty())
    {
        TraceOrbel("*****ERREUR******* Pas d'infos d'Images.");
        return false;
    }
    TraceOrbel("OK.");
    // The engine gets raw pointers into both vectors, so they must not grow from here on.
    SSerieImagesOrbel serie{static_cast<std::int32_t>(infos.size()), infos.data()};
    SResultatsSerieOrbel sortie{static_cast<std::int32_t>(resultats.size()), 0, resultats.data()};
    TraceOrbel("Appel MO_Analysis()...", 2);
    const bool ok = Verifie(Garde([&](CChargeurMoteurOrbel& m)
                                  { return m.MO_Analysis(&serie, &parametres->Parametres, &sortie); }));
    {
        std::lock_guard verrou(m_pDonnees->Verrou);
        // Results of a film that is no longer the current one go nowhere.
        if (m_pDonnees->Cycle == cycle)
        {
            for (const SResultatImageOrbel& r : resultats)
            {
                // An image that has left the list in the meantime is skipped.
                if (SImageOrbel* image = m_pDonnees->Image(r.IdFrame))
                    image->Resultat = r;
            }
        }
    }
    // Stored whether or not the analysis succeeded; the renders and LibererRessources() use this
    // number.
    m_IdSerie = sortie.IdSerie;
    TraceOrbel(ok ? "MO_Analysis() OK." : "*****ERREUR******* Erreur sur MO_Analysis().");
    TraceOrbel(LIGNE_ETOILES);
    return ok;
}

bool COrbelScannerV1Kernel::CorrectionImagette(std::int32_t imageId, bool lowRes, CDib* target)
{
    if (!IsOK() || !m_pDonnees)
        return false;
    TraceOrbel(lowRes ? "***************CorrectionImagette(), Rendering LowRes. ***************"
                      : "***************CorrectionImagette(), Spot. ***************************");
    TraceOrbel("Recherche infos Image choisie...");
    SCorrectionImageOrbel demande{};
    std::shared_ptr<std::vector<std::uint16_t>> copie;
    std::string fichier;
    {
        std::lock_guard verrou(m_pDonnees->Verrou);
        const SImageOrbel* image = m_pDonnees->Image(imageId);
        if (image && image->Infos.pPixels)
        {
            // The stored corrections are copied first because the assignment would overwrite the
            // pixel pointer. Holding pCopie keeps the converted planes alive through the render,
            // even if the list changes.
            demande = image->Corrections;
            demande.pPixels = image->Infos.pPixels;
            copie = image->pCopie;
            fichier = platform::join_path(m_pDonnees->DossierTravail,
                                          m_pDonnees->NomImagette + std::to_string(imageId) + ".bmp");
        }
    }
    // Covers both an unknown image number and an image without pixels, since the pointer is set
    // only when both tests above pass.
    if (!demande.pPixels)
    {
        TraceOrbel("*****ERREUR******* Aucune infos d'Image !");
        return false;
    }
    TraceOrbel(format("OK: Image %02d: ID Serie = %03d", imageId, m_IdSerie.load()));
    demande.IdSerie = m_IdSerie;
    demande.IdImage = imageId;
    demande.Sortie = 0;
    // A low resolution render shows the image without its spot corrections, so the copied values
    // are cleared. The ones stored in the list stay untouched.
    if (lowRes)
    {
        demande.bCorrection = 0;
        demande.Neutre = demande.Rouge = demande.Vert = demande.Bleu = 0;
    }
    TraceOrbel("Appel MO_Render()...", 2);
    if (!Verifie(Garde([&](CChargeurMoteurOrbel& m) { return m.MO_Render(&demande, 0); })))
    {
        TraceOrbel("*****ERREUR******* sur MO_Render.");
        if (!lowRes)
            TraceOrbel(format("Les paramètres étaient (N,R,G,B): %d,%d,%d,%d.", demande.Neutre, demande.Rouge,
                              demande.Vert, demande.Bleu));
        return false;
    }
    TraceOrbel("MO_Render() OK.");
    TraceOrbel("Lecture Dib Resultante...");
    std::error_code erreur;
    // A successful code is not enough: the thumbnail must also be on disk under the name built
    // above, which for image 7 ends in "7.bmp".
    if (!std::filesystem::is_regular_file(fichier, erreur))
        return false;
    CDib resultat;
    if (!resultat.ReadBMP(fichier.c_str()) || !resultat.IsOK())
    {
        TraceOrbel("*****ERREUR******* sur lecture Dib Resultante!");
        return false;
    }
    // The copy below takes its byte count from the target, so a bitmap of another pitch or height
    // would be read or written past its end.
    if (!target || !target->IsOK() || resultat.Pitch() != target->Pitch() ||
        resultat.Height() != target->Height())
    {
        TraceOrbel("*****ERREUR******* Mauvaise taille d'image avant copie finale!");
        return false;
    }
    // Rows of the same pitch and count: no more than both hold.
    std::memcpy(target->GetBits(), resultat.GetBits(),
                static_cast<std::size_t>(target->Pitch()) * static_cast<std::size_t>(target->Height()));
    TraceOrbel(LIGNE_ETOILES);
    return true;
}

// Renders from the caller's pixels, without looking the image up in the list. The engine writes
// into the print folder, and the file is then moved to the destination.
bool COrbelScannerV1Kernel::RenderingHiRes(std::int32_t imageId, void* pixels, const std::string& destination)
{
    if (!IsOK() || !m_pDonnees)
        return false;
    TraceOrbel("****************************Rendering HiRes()*****************************");
    // Tested before the render so that no engine time is spent on a print that has nowhere to go.
    if (!dossierExiste(destination))
    {
        // The scan is not saved: this is no success.
        TraceOrbel("Sortie Rendering HiRes OK, car dispartion du répertoire sortie.");
        return false;
    }
    // Starts zeroed, so the correction fields go to the engine as 0. Sortie is 1 for a print and 0
    // for a thumbnail.
    SCorrectionImageOrbel demande{};
    demande.IdSerie = m_IdSerie;
    demande.IdImage = imageId;
    demande.pPixels = pixels;
    demande.Sortie = 1;
    TraceOrbel("Appel MO_Render()...", 2);
    if (!Verifie(Garde([&](CChargeurMoteurOrbel& m) { return m.MO_Render(&demande, 0); })))
    {
        TraceOrbel("*****ERREUR******* sur MO_Render()!");
        return false;
    }
    TraceOrbel("MO_Render() OK.");
    TraceOrbel("Move du Fichier Resultant...");
    std::string produit;
    {
        std::lock_guard verrou(m_pDonnees->Verrou);
        produit = platform::join_path(m_pDonnees->DossierImpression,
                                      m_pDonnees->NomRendu + std::to_string(imageId) + ".jpg");
    }
    CFichier resultat(produit);
    bool ok = false;
    if (resultat.EstValide())
    {
        // The destination folder may have disappeared during the render. The print is then deleted
        // rather than left in the print folder, and the answer stays false.
        if (dossierExiste(destination))
        {
            CFichier cible(platform::normalise_separators(destination));
            // A file from an earlier print of the same name is removed to make room for the move.
            if (cible.EstValide())
                cible.EffaceFichier();
            ok = resultat.Rename(cible);
        }
        else
        {
            resultat.EffaceFichier();
        }
    }
    TraceOrbel(ok ? "Orbel,Sortie Rendering HiRes OK." : "*****ERREUR******* sur HiRes (Move File)!");
    TraceOrbel(LIGNE_ETOILES);
    return ok;
}
