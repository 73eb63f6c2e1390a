/*
 * Records the film motor's current and judges it, in three procedures: both directions at one
 * resolution, a sweep over the resolutions, and an endless endurance cycle. A run goes through the
 * same helpers in a set order: PrepareMarche empties the FIFO, EnvoieConsignes loads resolution
 * and set-points, the motor runs, and LitFifo fetches the samples. A CMoteurAllume declared
 * outside the loops covers the early returns. The procedures return -1 when a command failed and 0
 * once a verdict stands.
 */
#include "DiagnosticMoteur.h"

#include "diag/DiagnosticManager.h"
#include "diag/ResultatsProcedures.h"

#include "carriers/PasseVue.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"

#include "platform/clock.h"
#include "platform/gdi_constants.h"
#include "toolbase/FonctionsChaines.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>

namespace
{

using moteur::Echec;

constexpr int RESOLUTION_SCAN_MR = 2;
constexpr double ECHELLE_COURANT = 250.0;

// Both directions share these set-points, so differences between the two curves do not come from
// the regulation.
ConsignesPV ConsignesFixes(int direction)
{
    return moteur::Consignes(300, direction, 800, 20000, 100, 1000, 10);
}

// The intensity record of the carrier, the FIFO emptied, the resolution and the set-points sent.
bool PrepareMarche(CDiagnostic& test, int porteur)
{
    CScannerTq4400& scanner = *test.Donne_Scanner();
    CGestionDonnees* donnees = scanner.Donne_GestionDonnees();
    // The empty record stands in when there is no data manager; the test below then fails before
    // it could be sent.
    const ParamAcqIntensite info = donnees ? donnees->Donne_ParamAcqIntensite(porteur) : ParamAcqIntensite{};
    if (!donnees || !scanner.INT_Control_InfoAcq(&info))
    {
        Echec(test, "INT_Control_InfoAcq() Failed");
        return false;
    }
    // Done before the motor starts, so that the samples read later belong to this run and not to
    // the one before.
    if (!scanner.INT_Control_Reinit(true))
    {
        Echec(test, "INT_Control_Reinit(true) Failed");
        return false;
    }
    return true;
}

// Must come before the motor is switched on, since it settles the speed regulation and the
// direction of the run.
bool EnvoieConsignes(CDiagnostic& test, int resolution, const ConsignesPV& consignes)
{
    CScannerTq4400& scanner = *test.Donne_Scanner();
    if (!scanner.GEN_Control_ResolutionScan(static_cast<std::uint8_t>(resolution)))
    {
        Echec(test, "GEN_Control_ResolutionScan(TypeResolution) Failed");
        return false;
    }
    if (!scanner.MT_Control_ConsignesPV(&consignes))
    {
        Echec(test, "MT_Control_ConsignesPV() Failed");
        return false;
    }
    return true;
}

// Adds the trace and the rejection that the guard's own Allume leaves to its caller.
bool Allume(CDiagnostic& test, moteur::CMoteurAllume& moteur)
{
    if (moteur.Allume())
        return true;
    Echec(test, "MT_Control_Allume(255) Failed");
    return false;
}

// Rejects without a trace of its own, because the guard already traces a failing switch-off.
bool Eteint(CDiagnostic& test, moteur::CMoteurAllume& moteur)
{
    if (moteur.Eteint())
        return true;
    test.SetStateRejected(true);
    return false;
}

// True means that the verdict is set and the caller must stop; callers return 0 then, as the test
// has ended with a result rather than a failed command. Other scanner states are passed over and
// give false.
bool Surcouple(CDiagnostic& test)
{
    if (test.Donne_Scanner()->GetGS_Error() != moteur::GS_SURCOUPLE)
        return false;
    const char* texte = resultats::moteur::SURCOUPLE;
    TraceError(GetTracer(), "ScanDiag", "Diagnostic", __LINE__, "Overtorque during forward");
    test.Log(texte, __FILE__, __LINE__);
    test.Affecte_Resultat(texte);
    test.SetStateRejected(true);
    return true;
}

// The count is cut to what was read, so asking for more samples than exist does not run past the
// end of the buffer.
CMeasureVector Vecteur(const std::vector<std::uint32_t>& echantillons, std::size_t nombre)
{
    return CMeasureVector(echantillons.data(), static_cast<int>(std::min(nombre, echantillons.size())));
}

// Slot 0 is the CW pass and slot 1 the CCW pass. The graph keeps pointers to these vectors, which
// is why MotorIntensity holds them in a shared object.
struct SCourbesIntensite
{
    std::array<CMeasureVector, 2> brutes;
    std::array<CMeasureVector, 2> derivees;
};

// The two ideal limits bound the mean itself, while ecartMax is a fraction of the mean: 0.2 stands
// for 20 percent.
struct SLimitesIntensite
{
    double idealMin;
    double idealMax;
    double ecartMax;
};

// The checks of one pass; each message is logged and a failing one becomes the result text.
bool VerifiePasse(CDiagnostic& test, const CMeasureVector& brute, CMeasureVector& derivee,
                  const SLimitesIntensite& limites, double min, double moyenne, double max)
{
    bool ok = true;
    // The flag says that the check failed, not that it passed. A later failure replaces the text
    // of an earlier one, but ok stays false once cleared.
    auto verifie = [&](bool echec, const std::string& message)
    {
        test.Log(message, __FILE__, __LINE__);
        if (echec)
        {
            test.Affecte_Resultat(resultats::DEVANT_Fail + message);
            ok = false;
        }
    };
    // The extremes must stay near the mean. With a mean of 100 and ecartMax 0.2 the band is 80 to
    // 120: a minimum of 75 fails, one of 85 passes.
    const double bas = (1.0 - limites.ecartMax) * moyenne;
    verifie(bas > min, bas > min ? FormateTexte(resultats::moteur::INTENSITE_MINI, min, bas)
                                 : FormateTexte("Mini: %.1f (>%.1f) close to average", min, bas));
    const double haut = (1.0 + limites.ecartMax) * moyenne;
    verifie(haut < max, haut < max ? FormateTexte(resultats::moteur::INTENSITE_MAXI, max, haut)
                                   : FormateTexte("Maxi: %.1f (<%.1lf) close to average", max, haut));
    const bool dehors = moyenne < limites.idealMin || moyenne > limites.idealMax;
    verifie(dehors, FormateTexte(dehors ? resultats::moteur::INTENSITE_MOYENNE
                                        : "Avge: %.1f inside range (%.1f-%.1f)",
                                 moyenne, limites.idealMin, limites.idealMax));
    // The derivative comes from the raw curve, as smoothing would flatten the jumps looked for
    // here. Without the absolute values, rises and falls would cancel out in the mean.
    derivee.Derive(brute);
    derivee.Abs();
    const double d = derivee.Donne_Moyenne();
    verifie(d >= 4.0, FormateTexte(resultats::moteur::INTENSITE_DERIVEE, d));
    // The threshold follows the curve's own restlessness but does not sink below 6: a mean of 2
    // gives 26, a mean of 0.3 would give 3.9 and is raised to 6. Nineteen crossings pass, twenty
    // fail.
    const double seuil = std::max(13.0 * d, 6.0);
    const int pics = derivee.CountCrossingsAbove(seuil);
    verifie(pics >= 20, FormateTexte(resultats::moteur::INTENSITE_PICS, pics, 20, seuil));
    return ok;
}

// Aborted, passed, or failed with the last failure's text.
void Verdict(CDiagnostic& test, bool interrompu, bool ok)
{
    if (interrompu)
        moteur::Conclut(test, false, resultats::moteur::ABANDON_INTENSITE);
    else
        moteur::Conclut(test, ok, ok ? std::string(resultats::OK) : test.Donne_Resultat());
}

// Takes the time from the platform clock rather than straight from the system. The text has 19
// characters, so the buffer of 32 leaves room for the terminator.
std::string HeureLocale()
{
    const std::time_t maintenant = std::chrono::system_clock::to_time_t(platform::current_clock().wallTime());
    std::tm local{};
    localtime_r(&maintenant, &local);
    char texte[32];
    std::strftime(texte, sizeof texte, "%Y-%m-%d %H:%M:%S", &local);
    return texte;
}

} // namespace

int CDiagnostic::MotorIntensity()
{
    const double ideal = moteur::Constante(*this, "AVG_IDEAL", 0.0);
    const double idealMin = moteur::Constante(*this, "AVG_IDEAL_MIN", 0.0);
    const double tolerance = moteur::Constante(*this, "AVG_TOLERANCE", 0.0);
    const double ecartMax = moteur::Constante(*this, "ECART_MAX", 0.0);
    const int duree = static_cast<int>(moteur::Constante(*this, "DURATION_SECONDS", 10));
    // Only the upper limit is derived from the tolerance; the lower one is a constant of its own.
    // An ideal of 80 with a tolerance of 0.25 gives an upper limit of 100.
    const SLimitesIntensite limites{idealMin, (1.0 + tolerance) * ideal, ecartMax};
    GetMeasure("Ideal") = ideal;
    GetMeasure("Ideal_Min") = idealMin;
    GetMeasure("Ideal_Max") = limites.idealMax;
    bool ok = true;
    bool interrompu = false;
    CScannerTq4400& scanner = *m_pScanner;
    const bool diapo = m_nCondition == CONDITION_PASSE_VUE_DIAPO;
    auto courbes = std::make_shared<SCourbesIntensite>();
    GardeObjet(courbes);
    moteur::CMoteurAllume moteur(scanner);
    for (int passe = 0; passe < 2 && !interrompu; ++passe)
    {
        const ConsignesPV consignes = ConsignesFixes(passe);
        if (!PrepareMarche(*this, scanner.Donne_TypePasseVue()))
            return -1;
        Log(FormateTexte(passe == 0 ? "RUN ScanMR CW  (%d sec.)" : "RUN ScanMR CCW (%d sec.)", duree),
            __FILE__, __LINE__);
        if (!EnvoieConsignes(*this, RESOLUTION_SCAN_MR, consignes))
            return -1;
        if (diapo)
        {
            // The slide carriage is driven by position moves, never switched on or off.
            auto* passeVue = dynamic_cast<CPasseVueDiapo*>(scanner.Donne_PasseVueCourante());
            // The zeros are looked for once, before the first pass; the second pass starts from
            // where the first one took the carriage.
            if (passe == 0 && passeVue)
            {
                passeVue->ActionInsertion();
                passeVue->RechercheZeros(false);
            }
            if (!scanner.MT_Control_Position(passe == 0 ? 12000 : 20))
            {
                Echec(*this, passe == 0 ? "MT_Control_Position(12000) Failed" : "MoveToZeroChariot Failed");
                return -1;
            }
        }
        else if (!Allume(*this, moteur))
            return -1;
        // The operator's Abort is noticed between the one-second waits, and PumpMessages is what
        // lets it arrive. A duration of 10 makes eleven waits. An abort leaves this loop but not
        // the pass: the motor is still switched off and the samples taken so far are read and
        // drawn.
        for (int j = 0; j <= duree; ++j)
        {
            if (moteur::Interrompu(*this))
            {
                interrompu = true;
                break;
            }
            PumpMessages();
            Sleep(1000);
        }
        std::vector<std::uint32_t> echantillons;
        if (!moteur::LitFifo(*this, echantillons))
            return -1;
        CMeasureVector& brute = courbes->brutes[static_cast<std::size_t>(passe)];
        // For the slide carrier just the first twelfth of the samples is kept: 2400 samples leave
        // 200.
        brute = Vecteur(echantillons, diapo ? echantillons.size() / 12 : echantillons.size());
        if (!diapo && !Eteint(*this, moteur))
            return -1;
        Sleep(100);
        if (Surcouple(*this))
            return 0;
        // The first pass fixes the axis for both, so that the two directions are drawn to the same
        // scale.
        if (passe == 0)
            SetGraphRange(0, brute.Donne_Nombre(), 0, ECHELLE_COURANT);
        const char* sens = passe == 0 ? "CW" : "CCW";
        // An empty run has no minimum or mean to judge. It fails the test, but the other direction
        // is still run.
        if (brute.Donne_Nombre() == 0)
        {
            const std::string texte = FormateTexte(resultats::moteur::SANS_ECHANTILLON, sens);
            Log(texte, __FILE__, __LINE__);
            Affecte_Resultat(texte);
            ok = false;
            continue;
        }
        // The smoothed copy gives the minimum, mean and maximum, so a single stray sample weighs
        // less; the raw curve is kept for the derivative and the graph.
        CMeasureVector lissee(brute);
        lissee.MovingAverage(10);
        const double min = lissee.Donne_Minimum();
        const double max = lissee.Donne_Maximum();
        const double moyenne = lissee.Donne_Moyenne();
        GetMeasure((std::string(sens) + "_Min").c_str()) = min;
        GetMeasure((std::string(sens) + "_Max").c_str()) = max;
        GetMeasure((std::string(sens) + "_Avg").c_str()) = moyenne;
        Log(FormateTexte("min=%.1lf avg=%.1lf max=%.1lf", min, moyenne, max), __FILE__, __LINE__);
        CMeasureVector& derivee = courbes->derivees[static_cast<std::size_t>(passe)];
        if (!VerifiePasse(*this, brute, derivee, limites, min, moyenne, max))
            ok = false;
        brute.Affecte_Nom(passe == 0 ? "CW  ScanMR" : "CCW ScanMR");
        derivee.Affecte_Nom(passe == 0 ? "CW  Derived" : "CCW Derived");
        AddGraphCurve(&brute, passe == 0 ? RGB(0, 0, 255) : RGB(255, 0, 0), false);
        AddGraphCurve(&derivee, passe == 0 ? RGB(128, 128, 255) : RGB(255, 128, 128), false);
    }
    SaveGraphPicture(nullptr, nullptr);
    Verdict(*this, interrompu, ok);
    return 0;
}

// Runs the motor forward five times for the given carrier, with a run time that depends on the
// set-point, and draws one curve per run. Missing set-points or samples fail the test without
// stopping the sweep. The carrier number must lie within 0 to 3; the checked access throws
// otherwise.
int CDiagnostic::IntensityAllRes(int porteur)
{
    struct SPorteur
    {
        const char* mot;
        const char* etiquette;
        double base;
    };
    // The position in this table is the carrier number, so the order matters. A label takes the
    // resolution first and the duration second, and its format must match those types.
    static constexpr std::array<SPorteur, 4> PORTEURS = {{
        {"135", "RUN Scan 135 Res%d  (%.0f sec.)", 1200},
        {"APS", "RUN Scan APS Res%d  (%.1f sec.)", 1500},
        {"120", "RUN Scan 120 Res%d  (%.1f sec.)", 2500},
        {"Dia", "RUN Scan Dia Res%d  (%.1f sec.)", 1200},
    }};
    const SPorteur& p = PORTEURS.at(static_cast<std::size_t>(porteur));
    CScannerTq4400& scanner = *m_pScanner;
    CGestionDonnees* donnees = scanner.Donne_GestionDonnees();
    auto courbes = std::make_shared<std::array<CMeasureVector, 5>>();
    GardeObjet(courbes);
    std::vector<std::uint32_t> echantillons;
    // These samples are not used, as the next read replaces them; a failing read ends the test
    // before the motor has turned.
    if (!moteur::LitFifo(*this, echantillons))
        return -1;
    bool interrompu = false;
    bool ok = true;
    moteur::CMoteurAllume moteur(scanner);
    for (int j = 0; j < 5 && !interrompu; ++j)
    {
        // The first four runs take resolutions 1, 2, 4 and 8 with the configured set-points. The
        // fifth repeats resolution 2 with the fixed ones, so the two curves can be compared.
        const int resolution = j < 4 ? 1 << j : RESOLUTION_SCAN_MR;
        ConsignesPV consignes = ConsignesFixes(0);
        if (j < 4 && donnees)
            consignes = donnees->Donne_ConsignesPV(resolution, porteur);
        // Configured set-points may carry a direction of their own; the sweep goes one way.
        consignes.dwDirection = 0;
        if (consignes.dwConsigne <= 0)
        {
            // The run time is the set-point's: none configured, no run.
            const std::string texte = FormateTexte(resultats::moteur::SANS_CONSIGNE, p.mot, resolution);
            Log(texte, __FILE__, __LINE__);
            m_strResultat = texte;
            ok = false;
            continue;
        }
        // The time grows with the set-point: for a base of 1200, a set-point of 600 gives 20 / 2 =
        // 10 seconds and 1200 gives 20. The test above keeps the divisor from being zero.
        const double duree = 20.0 / (p.base / consignes.dwConsigne);
        Log(FormateTexte(p.etiquette, resolution, duree), __FILE__, __LINE__);
        if (!PrepareMarche(*this, porteur) || !EnvoieConsignes(*this, resolution, consignes) ||
            !Allume(*this, moteur))
            return -1;
        Sleep(static_cast<DWORD>(duree * 1000.0));
        // The abort is just noted here, because the motor must still be switched off; this run is
        // read and drawn before the loop ends.
        if (moteur::Interrompu(*this))
            interrompu = true;
        PumpMessages();
        if (!Eteint(*this, moteur))
            return -1;
        Sleep(300);
        if (!moteur::LitFifo(*this, echantillons))
            return -1;
        CMeasureVector& courbe = (*courbes)[static_cast<std::size_t>(j)];
        courbe = Vecteur(echantillons, echantillons.size());
        if (courbe.Donne_Nombre() == 0)
        {
            const std::string texte = FormateTexte(resultats::moteur::SANS_ECHANTILLON_RES, resolution);
            Log(texte, __FILE__, __LINE__);
            m_strResultat = texte;
            ok = false;
        }
        if (j == 1)
            SetGraphRange(0, (*courbes)[0].Donne_Nombre(), 0, ECHELLE_COURANT);
        courbe.Affecte_Nom(FormateTexte("Scan%sRes%d", p.mot, resolution));
        // The colour moves from green to blue in steps of 51, from (0, 255, 0) for the first run
        // to (0, 51, 204) for the fifth.
        AddGraphCurve(&courbe, RGB(0, static_cast<BYTE>(255 - 51 * j), static_cast<BYTE>(51 * j)), false);
    }
    SaveGraphPicture(nullptr, nullptr);
    Verdict(*this, interrompu, ok);
    return 0;
}

// Has no end of its own: it runs until the operator aborts, an overtorque is found or a command
// fails. A cycle makes four runs, CW and CCW twice over, and the samples are read and saved for
// the first pair only.
int CDiagnostic::IntensityCycling()
{
    CScannerTq4400& scanner = *m_pScanner;
    std::error_code erreur;
    // With the error code the call reports a folder it cannot create there instead of throwing,
    // and the cycling goes on.
    std::filesystem::create_directories(GetResultFolder(), erreur);
    moteur::CMoteurAllume moteur(scanner);
    for (int cycle = 0;; ++cycle)
    {
        for (int passe = 1; passe <= 2; ++passe)
            for (int sens = 0; sens < 2; ++sens)
            {
                const ConsignesPV consignes = ConsignesFixes(sens);
                if (!PrepareMarche(*this, scanner.Donne_TypePasseVue()))
                    return -1;
                Log(FormateTexte(sens == 0 ? "Cycle %i.%i. MR CW %d sec" : "Cycle %i.%i. MR CCW %d sec",
                                 cycle, passe, 5),
                    __FILE__, __LINE__);
                if (!EnvoieConsignes(*this, RESOLUTION_SCAN_MR, consignes) || !Allume(*this, moteur))
                    return -1;
                Sleep(5000);
                std::vector<std::uint32_t> echantillons;
                // The second pair skips the read; its samples are discarded when the next run
                // empties the FIFO.
                if (passe == 1 && !moteur::LitFifo(*this, echantillons))
                    return -1;
                if (!Eteint(*this, moteur))
                    return -1;
                Sleep(2500);
                if (Surcouple(*this))
                    return 0;
                if (passe != 1)
                    continue;
                // An empty read is logged and nothing is saved for it, but the endurance run goes
                // on.
                if (echantillons.empty())
                {
                    Log("Fail: no motor current sample read", __FILE__, __LINE__);
                    continue;
                }
                CMeasureVector lissee = Vecteur(echantillons, echantillons.size());
                lissee.MovingAverage(10);
                Log("Saving data in file", __FILE__, __LINE__);
                const std::string chemin =
                    GetResultFolder() + (sens == 0 ? "135IntensityCW.txt" : "135IntensityCCW.txt");
                // One tab-separated line per run: the local time, then the minimum, mean and
                // maximum of the smoothed current. The two directions go to separate files.
                GardeTexte(chemin,
                           FormateTexte("%s\t\t%.1lf\t%.1lf\t%.1lf\n", HeureLocale().c_str(),
                                        lissee.Donne_Minimum(), lissee.Donne_Moyenne(),
                                        lissee.Donne_Maximum()),
                           true);
            }
        // Abort is looked at once per cycle, so it can wait for four runs of 5 seconds plus 2.5
        // seconds of rest, about 30 seconds. The motor is off at this point.
        PumpMessages();
        if (moteur::Interrompu(*this))
        {
            m_strResultat = resultats::ABANDON;
            SetStateRejected(true);
            return 0;
        }
    }
}
