/*
 * Checks the two carrier LEDs by comparing an acquisition made with them off to one made with them
 * on. CalculeFenetres works out where the bars and LEDs fall on the line, Profils reduces the
 * acquired lines to a red and a green profile, and AnalyseLed judges each LED from the profiles
 * inside its window. The off acquisition has to come first, since its levels are the reference for
 * the lit ones. TestCommandLeds drives the sequence, draws the curves and sets the verdict.
 */
#include "DiagnosticBanc.h"

#include "diag/BufferAcquisition.h"
#include "diag/Diagnostic.h"
#include "diag/ResultatsProcedures.h"

#include "measure/MeasureImage.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "toolbase/FonctionsChaines.h"

#include "platform/clock.h"
#include "platform/gdi_constants.h"

#include <algorithm>
#include <cstdio>

namespace
{

constexpr int RESOLUTION_TEST = 2;
constexpr int TYPE_135 = 0;
constexpr int TYPE_APS = 1;
constexpr int TYPE_120 = 2;
constexpr int FILTRE_OBTURE = 2;
constexpr std::uint8_t MODULE_PASSE_VUE = 0;
constexpr std::uint32_t REGISTRE_LEDS = 0;
constexpr std::uint32_t LEDS_ETEINTES = 0;
constexpr std::uint32_t LEDS_ALLUMEES = 255;
constexpr int LARGEUR_BARRE = 480;
constexpr int MARGE_LED = 112;
// Above its level with the LEDs off, a lit LED's colour rises by more than this.
constexpr double ECART_ALLUMEE = 4.0;

// The two barcode bars of the line and the LED windows inside them, in pixels of the test's
// acquisition (half the CCD's).
struct SFenetresLeds
{
    int barreHaut1, barreHaut2, barreBas1, barreBas2;
    int ledHaut1, ledHaut2, ledBas1, ledBas2;
};

// Positions are worked out in CCD pixels and halved at the end. For a carrier other than APS, with
// hBlankD 1200, hBlankF 4800 and no offset, the bars are 144 to 624 and 5376 to 5856, then 72 to
// 312 and 2688 to 2928 after halving; the LED windows end as 128 to 256 and 2744 to 2872.
SFenetresLeds CalculeFenetres(const TimingsCCD& timings, int decalage, bool aps)
{
    const int marge = aps ? 768 : 1056;
    const int hBlankD = static_cast<int>(timings.dwHBlankD) + decalage;
    const int hBlankF = static_cast<int>(timings.dwHBlankF) + decalage;
    // A bar that would start before the line is moved to 0 and keeps its full width.
    const int haut1 = std::max(0, hBlankD - marge);
    const int bas2 = hBlankF + marge;
    SFenetresLeds f{haut1, haut1 + LARGEUR_BARRE, bas2 - LARGEUR_BARRE, bas2, 0, 0, 0, 0};
    f.ledHaut1 = f.barreHaut1 + MARGE_LED;
    f.ledHaut2 = f.barreHaut2 - MARGE_LED;
    f.ledBas1 = f.barreBas1 + MARGE_LED;
    f.ledBas2 = f.barreBas2 - MARGE_LED;
    for (int* borne : {&f.barreHaut1, &f.barreHaut2, &f.barreBas1, &f.barreBas2, &f.ledHaut1, &f.ledHaut2,
                       &f.ledBas1, &f.ledBas2})
        *borne /= 2;
    return f;
}

// The mean over first..last, the part outside the profile left out; 0 when nothing is left.
double Moyenne(const CMeasureVector& profil, int premier, int dernier)
{
    // The window is cut to the profile, so one lying partly outside is averaged over the pixels
    // that exist, both ends included.
    premier = std::max(premier, 0);
    dernier = std::min(dernier, profil.Donne_Nombre() - 1);
    double somme = 0;
    for (int i = premier; i <= dernier; ++i)
        somme += profil.Donne_Valeur(i);
    return dernier >= premier ? somme / (dernier - premier + 1) : 0.0;
}

struct SProfils
{
    CMeasureVector rougeEteint, vertEteint, rouge, vert;
};

struct SLed
{
    bool rouge;
    bool allumee;
};

// The colour is the stronger of the two lit profiles, a tie counting as green. The LED is then lit
// if that same colour rose by more than ECART_ALLUMEE over its off level: from 10 it must exceed
// 14. An unlit LED still gets a colour, so the two fields have to be read together.
SLed AnalyseLed(const SProfils& p, int premier, int dernier)
{
    SLed led{};
    led.rouge = Moyenne(p.vert, premier, dernier) < Moyenne(p.rouge, premier, dernier);
    const CMeasureVector& eteint = led.rouge ? p.rougeEteint : p.vertEteint;
    const CMeasureVector& allume = led.rouge ? p.rouge : p.vert;
    led.allumee = Moyenne(eteint, premier, dernier) + ECART_ALLUMEE < Moyenne(allume, premier, dernier);
    return led;
}

// The red and green profiles of the record's lines, named.
void Profils(const CBufferAcquisition& acquisition, CMeasureVector& rouge, CMeasureVector& vert,
             const char* nomRouge, const char* nomVert)
{
    CMeasureImage image;
    // Both channels are decoded from the same buffer, so it must not be released before this
    // function returns.
    acquisition.Remplit(image, 'R');
    rouge = image.Donne_MoyenneParColonne();
    rouge.Affecte_Nom(nomRouge);
    acquisition.Remplit(image, 'G');
    vert = image.Donne_MoyenneParColonne();
    vert.Affecte_Nom(nomVert);
}

// A curve of the profile's length: the base value, and the raised value inside both windows.
CMeasureVector Fenetres(const char* nom, int taille, double base, double leve, int haut1, int haut2, int bas1,
                        int bas2)
{
    CMeasureVector fenetres(taille, base);
    fenetres.Affecte_Nom(nom);
    for (int i = 0; i < taille; ++i)
        if ((i >= haut1 && i <= haut2) || (i >= bas1 && i <= bas2))
            fenetres.SetValue(i, leve);
    return fenetres;
}

} // namespace

// Returns -1 when there is no scanner or a command fails, and 0 once the test has a verdict, a
// rejection included.
int CDiagnostic::TestCommandLeds()
{
    CTracer* tracer = GetTracer();
    const auto echec = [tracer](const char* texte)
    {
        TraceError(tracer, "ScanDiag", __FILE__, __LINE__, "%s", texte);
        return -1;
    };
    if (!m_pScanner || !m_pScanner->Donne_GestionDonnees())
        return echec("TestCommandLeds: no scanner");
    CGestionDonnees& gestion = *m_pScanner->Donne_GestionDonnees();
    m_pScanner->CAL_Prescan2();
    if (!m_pScanner->Donne_PasseVueCourante())
    {
        m_strResultat = resultats::PASSE_VUE_ABSENT;
        // The text is logged bare and gets its failure prefix afterwards, for the stored result.
        Log(m_strResultat, __FILE__, __LINE__);
        m_strResultat = resultats::DEVANT_Fail + m_strResultat;
        SetStateRejected(true);
        return 0;
    }

    // The condition chooses the offset and windows of the carrier; the acquisitions further down
    // use the 120 type in both cases.
    const bool aps = m_nCondition == CONDITION_PASSE_VUE_APS;
    const int type = aps ? TYPE_APS : TYPE_135;
    const int decalage = aps ? gestion.Donne_CentrageVerticalAps() : gestion.Donne_CentrageVertical135();
    const SFenetresLeds f = CalculeFenetres(gestion.Donne_TimingsCCD(RESOLUTION_TEST, type), decalage, aps);
    char ligne[128];
    std::snprintf(ligne, sizeof ligne, "Bar: T1=%d T2=%d B1=%d B2=%d", f.barreHaut1, f.barreHaut2,
                  f.barreBas1, f.barreBas2);
    Log(ligne, __FILE__, __LINE__);
    std::snprintf(ligne, sizeof ligne, "Led: T1=%d T2=%d B1=%d B2=%d", f.ledHaut1, f.ledHaut2, f.ledBas1,
                  f.ledBas2);
    Log(ligne, __FILE__, __LINE__);

    if (!m_pScanner->SPI_Control_EcritureReg(MODULE_PASSE_VUE, REGISTRE_LEDS, LEDS_ETEINTES))
        return echec("SPI_Control_EcritureReg() failed !!!");
    Log("LEDS Off", __FILE__, __LINE__);
    if (!m_pScanner->SRAM_Control_Ecriture_LutLin(1.0, 0))
        return echec("SRAM_Control_Ecriture_LutLin(1.0) failed !!!");
    if (!m_pScanner->FL_Control_Lampe(static_cast<std::uint32_t>(gestion.Donne_MillivoltsNegatif()), false,
                                      0))
        return echec("FL_Control_Lampe() Failed");
    // Both acquisitions are made in the position that FilterDetect labels CLOSED and with the same
    // lamp setting, so the LEDs are what changes between them.
    if (!m_pScanner->CTL_PositionFiltre(FILTRE_OBTURE, true, true))
        return echec("CTL_PositionFiltre() failed !!!");

    CBufferAcquisition acquisition(RESOLUTION_TEST, TYPE_120);
    acquisition.Prepare(gestion, TimingsCCD{0, 6000, 40, 5992, 12500, 12250, 12000, 7500, 13000, 13025},
                        GainsADC{0, 0, 0, 64, 64, 64});
    Sleep(1000);
    SetGraphRange(20, 2996, 0, 256);

    const auto echecAcquisition = [&acquisition, tracer]()
    {
        TraceError(tracer, "ScanDiag", __FILE__, __LINE__, "DIAG_AcquisitionBufferRGB('%s') failed)",
                   acquisition.Donne_Nom().c_str());
        return -1;
    };
    SProfils p;
    if (!AcquisitionBufferRGB(acquisition))
    {
        // The LEDs are lit again before leaving, the state in which a complete run leaves them
        // too.
        m_pScanner->SPI_Control_EcritureReg(MODULE_PASSE_VUE, REGISTRE_LEDS, LEDS_ALLUMEES);
        return echecAcquisition();
    }
    Profils(acquisition, p.rougeEteint, p.vertEteint, "RED off", "GREEN off");
    // The off profiles are already copied out, so the same record can serve for the second
    // acquisition.
    acquisition.LibereBuffer();

    if (!m_pScanner->SPI_Control_EcritureReg(MODULE_PASSE_VUE, REGISTRE_LEDS, LEDS_ALLUMEES))
        return echec("SPI_Control_EcritureReg() failed !!!");
    Log("LEDS On", __FILE__, __LINE__);
    if (!AcquisitionBufferRGB(acquisition))
        return echecAcquisition();
    Profils(acquisition, p.rouge, p.vert, "RED", "GREEN");
    acquisition.LibereBuffer();
    AddGraphCurve(&p.rouge, RGB(255, 0, 0), false);
    AddGraphCurve(&p.vert, RGB(0, 192, 0), false);

    const int taille = p.rouge.Donne_Nombre();
    // The base of -256 lies below the graph's range of 0 to 256, so the curve shows up inside the
    // bars alone.
    const CMeasureVector barres =
        Fenetres("DX  windows", taille, -256, 256, f.barreHaut1, f.barreHaut2, f.barreBas1, f.barreBas2);
    // The mean red level with the LEDs off, cut to a whole number, is the base of the drawn LED
    // windows, which stand 15 above it.
    const double noir = static_cast<int>(p.rougeEteint.Donne_Moyenne());
    const CMeasureVector leds =
        Fenetres("Led windows", taille, noir, noir + 15, f.ledHaut1, f.ledHaut2, f.ledBas1, f.ledBas2);
    AddGraphCurve(&barres, RGB(255, 255, 0), false);
    AddGraphCurve(&leds, RGB(128, 128, 128), false);

    const SLed haut = AnalyseLed(p, f.ledHaut1, f.ledHaut2);
    const SLed bas = AnalyseLed(p, f.ledBas1, f.ledBas2);
    std::string texte;
    // A red bottom LED settles the verdict by itself; the other checks are made when it is green.
    if (bas.rouge)
        texte = resultats::leds::ROUGE_BAS;
    else
    {
        // The top LED must be red for APS. For the other carrier its colour is not checked.
        if (aps && !haut.rouge)
            texte = resultats::leds::VERTE_HAUT;
        // An LED that stayed dark takes precedence: the text giving both colours and states
        // replaces the one about the top colour.
        if (!haut.allumee || !bas.allumee)
        {
            const auto couleur = [](const SLed& led) { return led.rouge ? "Red" : "Green"; };
            const auto etat = [](const SLed& led) { return led.allumee ? "ON" : "OFF"; };
            texte = FormateTexte(resultats::leds::ETATS, couleur(haut), etat(haut), couleur(bas), etat(bas));
            Log(texte, __FILE__, __LINE__);
        }
    }

    PrepareDossierResultats(*this);
    SaveGraphPicture(nullptr, nullptr);
    // No text means that no check failed.
    if (texte.empty())
    {
        m_strResultat = resultats::OK;
        SetStateAccepted(true);
    }
    else
    {
        m_strResultat = resultats::DEVANT_Fail + texte;
        SetStateRejected(true);
    }
    UpdateInterface(false);
    return 0;
}
