/*
 * Reads values out of the scanner, draws them as a curve and saves the picture; these tests set no
 * limits on the values, so they are accepted once the commands have succeeded. LedPolling repeats
 * the film detection measurement, Dump decodes one of two rings, and DumpIntensity reads a FIFO
 * and also writes its values to a text file. A failed command leads to the lost-scanner ending and
 * a return. Each procedure dereferences the test's scanner at once, so one must be present.
 */
#include "DiagnosticBanc.h"

#include "diag/Diagnostic.h"

#include "measure/MeasureVector.h"
#include "runtime/ScannerTq4400Dump.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "toolbase/IniLecture.h"

#include "platform/clock.h"
#include "platform/gdi_constants.h"
#include "toolbase/FonctionsChaines.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <vector>

namespace
{

// The film detection threshold of a carrier type, read and put back.
struct SSeuilPasseVue
{
    std::function<int()> donne;
    std::function<void(int)> affecte;
};

// Binds the read and write functions of one carrier type to the seuil argument; false means the
// type has none. The functions hold a reference to gestion, which must therefore outlive them.
bool SeuilPasseVue(CGestionDonnees& gestion, int type, SSeuilPasseVue& seuil)
{
    switch (type)
    {
    case 0:
        seuil = {[&gestion] { return gestion.Donne_SeuilDetectionFilm135(); },
                 [&gestion](int v) { gestion.Affecte_SeuilDetectionFilm135(v); }};
        return true;
    case 1:
        seuil = {[&gestion] { return gestion.Donne_SeuilDetectionFilmAps(); },
                 [&gestion](int v) { gestion.Affecte_SeuilDetectionFilmAps(v); }};
        return true;
    case 2:
        seuil = {[&gestion] { return gestion.Donne_SeuilDetectionFilm120(); },
                 [&gestion](int v) { gestion.Affecte_SeuilDetectionFilm120(v); }};
        return true;
    default:
        return false;
    }
}

// The curve on the graph from 0 to its count, up to a margin above its largest value; the picture.
void Trace(CDiagnostic& test, const CMeasureVector& valeurs, double xMax, double marge, COLORREF couleur)
{
    // An empty vector is not asked for its maximum; its graph simply gets a top of 0. Otherwise a
    // maximum of 200 with a margin of 1.05 gives a top of 210.
    const double plusGrande = valeurs.Donne_Nombre() > 0 ? valeurs.Donne_Maximum() : 0.0;
    test.SetGraphRange(0, xMax, 0, marge * plusGrande);
    test.AddGraphCurve(&valeurs, couleur, false);
    // The folder must exist by now because the callers save the picture after this.
    PrepareDossierResultats(test);
}

// The first name of the pattern free in its folder: the name itself, then "-2", "-3"... before the
// extension, so that runs of the same second keep each other's values.
std::string NomLibre(const std::string& chemin)
{
    namespace fs = std::filesystem;
    std::error_code erreur;
    // A lookup that fails counts as a free name, here and in the loop, so an unreadable folder
    // cannot keep the loop turning.
    if (!fs::exists(chemin, erreur))
        return chemin;
    const fs::path p(chemin);
    for (int n = 2;; ++n)
    {
        fs::path essai =
            p.parent_path() / (p.stem().string() + "-" + std::to_string(n) + p.extension().string());
        if (!fs::exists(essai, erreur))
            return essai.string();
    }
}

// Kinds 76 and 78: one ring of the scanner, decoded.
void Dump(CDiagnostic& test, bool niveauFilm)
{
    CScannerTq4400& scanner = *test.Donne_Scanner();
    // The buffer has the full dump size, whichever of the two rings is read into it.
    std::vector<std::uint8_t> tampon(CScannerTq4400BasNiveau::TAILLE_DUMP);
    const bool lu =
        niveauFilm ? scanner.Dump_FilmLevel(tampon.data()) : scanner.DUMP_Datagramme(tampon.data());
    if (!lu)
    {
        EchecCommandeBanc(test, niveauFilm ? "DUMP_FilmLevel() failed !!!" : "DUMP_Datagramme() failed !!!");
        return;
    }
    const CScannerTq4400Dump dump(tampon.data(), tampon.size());
    CMeasureVector valeurs(static_cast<int>(dump.Donne_Taille()), 0.0);
    valeurs.Affecte_Nom(niveauFilm ? "Film Level" : "Datagramme");
    for (std::uint32_t i = 0; i < dump.Donne_Taille(); ++i)
        valeurs.SetValue(static_cast<int>(i), dump.Donne_Valeur(i));
    Trace(test, valeurs, valeurs.Donne_Nombre(), 1.05, RGB(0, 0, 0));
    // The film level ring is initialised again once its values are decoded and drawn. If that
    // fails, the test ends as a lost scanner before the picture is saved.
    if (niveauFilm && !scanner.DUMP_FilmLevel_Init())
    {
        EchecCommandeBanc(test, "DUMP_FilmLevel_Init() failed !!!");
        return;
    }
    test.SaveGraphPicture(nullptr, nullptr);
    if (niveauFilm)
        test.UpdateInterface(false);
    test.SetStateAccepted(true);
}

} // namespace

void LedPolling(CDiagnostic& test)
{
    CScannerTq4400& scanner = *test.Donne_Scanner();
    int lectures = 99;
    if (test.Donne_Parametres())
        test.Donne_Parametres()->Donne(&lectures, "NB_READINGS_LED_POLLING", 99);
    // The count comes from the test's parameters and sizes the vector, so a negative one is
    // brought up to 0.
    if (lectures < 0)
        lectures = 0;
    CMeasureVector niveaux(lectures, 0.0);
    niveaux.Affecte_Nom("Led Polling");

    std::int32_t type = -1;
    SSeuilPasseVue seuil;
    CGestionDonnees* gestion = scanner.Donne_GestionDonnees();
    // A type other than the three carriers with a threshold is a scanner answering nonsense.
    if (!scanner.FC_Status_Type(&type) || !gestion || !SeuilPasseVue(*gestion, type, seuil))
    {
        EchecCommandeBanc(test, "FC_Status_Type() failed !!!");
        return;
    }
    // The threshold is kept before the first reading, so that both ways out of the loop can put it
    // back.
    const int garde = seuil.donne();
    test.Log("Start", __FILE__, __LINE__);
    for (int i = 0; i < lectures; ++i)
    {
        int niveau = 0;
        if (!scanner.MesureSeuilDetectionFilm(type, &niveau))
        {
            TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Calibration_PasseVues() failed !!!");
            // The threshold goes back before EndScannerLost, which is why this branch does not
            // call EchecCommandeBanc: that would end the test first.
            seuil.affecte(garde);
            gestion->Echange_INI(false);
            test.EndScannerLost();
            return;
        }
        niveaux.SetValue(i, niveau);
        test.Log(FormateTexte("Number %d/%d level=%d", i + 1, lectures, niveau), __FILE__, __LINE__);
    }
    // The readings leave the threshold as it was.
    seuil.affecte(garde);
    gestion->Echange_INI(false);
    // The axis ends at the last index, not at the count: 99 readings run from 0 to 98.
    Trace(test, niveaux, lectures - 1, 1.2, RGB(0, 0, 255));
    test.SaveGraphPicture(nullptr, nullptr);
    test.SetStateAccepted(true);
}

void DumpFilmLevel(CDiagnostic& test)
{
    Dump(test, true);
}

void DumpDatagramme(CDiagnostic& test)
{
    Dump(test, false);
}

void DumpIntensity(CDiagnostic& test)
{
    CScannerTq4400& scanner = *test.Donne_Scanner();
    // The time is taken before the FIFO is read, so the file name carries the start of the run.
    const std::time_t maintenant = std::chrono::system_clock::to_time_t(platform::current_clock().wallTime());
    std::tm local{};
    localtime_r(&maintenant, &local);

    std::uint32_t taille = 0;
    if (!scanner.INT_Status_TailleFifo(&taille))
    {
        EchecCommandeBanc(test, "INT_Status_TailleFifo() failed !!!");
        return;
    }
    // The size comes from the scanner: never more than the FIFO holds.
    if (taille > CScannerTq4400BasNiveau::TAILLE_FIFO_MAX)
    {
        EchecCommandeBanc(test,
                          FormateTexte("INT_Status_TailleFifo() reports %u bytes, more than the FIFO's %u",
                                       taille, CScannerTq4400BasNiveau::TAILLE_FIFO_MAX));
        return;
    }
    // The size is in bytes and the values are 4-byte words: 4096 bytes give 1024 values, and a
    // remainder below 4 is dropped.
    const std::uint32_t nombre = taille / 4;
    std::vector<std::uint32_t> mots(nombre);
    // An empty FIFO is not read and is no failure; it gives an empty curve.
    if (nombre > 0 && !scanner.INT_Status_Fifo(nombre, mots.data()))
    {
        EchecCommandeBanc(test, FormateTexte("INT_Status_Fifo(p,%d) failed !!!", static_cast<int>(nombre)));
        return;
    }
    CMeasureVector valeurs(mots.data(), static_cast<int>(nombre));
    valeurs.Affecte_Nom("Motor Intensity");
    Trace(test, valeurs, nombre, 1.05, RGB(0, 0, 0));
    test.SaveGraphPicture(nullptr, nullptr);
    test.UpdateInterface(false);

    // A second run in the same second must not overwrite the first one's values.
    const std::string chemin = NomLibre(test.GetResultFileName(
        FormateTexte("INTENSTY_%d_%d-%d-%d.TXT", local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec)));
    test.GardeSerie(chemin, valeurs);
    test.SetStateAccepted(true);
}
