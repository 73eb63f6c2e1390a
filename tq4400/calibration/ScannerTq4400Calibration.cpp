// The calibration object: its settings, the long and short sequences, the lighting conditions,
// the acquisitions the steps share and the report.
#include "calibration/ScannerTq4400Calibration.h"

#include <cstring>

#include "calibration/ConstantesCalibration.h"
#include "calibration/FichiersDiagnostic.h"
#include "link/Attente.h"
#include "rasterlib/Dib.h"
#include "runtime/Tracer.h"
#include "scanner/BufferOctets.h"
#include "scanner/GestionDonnees.h"
#include "scanner/MoyenneLignesCCD.h"
#include "scanner/ScannerTq4400.h"

namespace
{

// Runs a calibration as a table of steps, a long or a short one, and stops at the first that
// fails. Before the steps, the entry methods record the view type and choose the current
// saturation and offset densities for the media, which the steps then rely on. Shared helpers set
// lamp and filter and wait for stable light, retry sum readings, and turn fixed acquisitions into
// mean lines. Results stay in CGestionDonnees, from which the report is traced.
constexpr const char* ORIGINE = "ScanCalib";

// The sequence of a calibration: each step with the text traced when it fails.
struct SEtape
{
    bool (CScannerTq4400Calibration::*etape)();
    const char* echec;
};

// The order carries data: CalibrationSetReduit stores the results whose timings the
// passage-density step uses, so it has to come before that step.
constexpr SEtape ETAPES_LONGUES[] = {
    {&CScannerTq4400Calibration::CalibrationNoirApproximatif, "CalibrationNoirApproximatif() échec"},
    {&CScannerTq4400Calibration::CalibrationDecalageHauteur, "CalibrationDecalageHauteur() échec"},
    {&CScannerTq4400Calibration::CalibrationSetReduit, "CalibrationSetReduit() échec"},
    {&CScannerTq4400Calibration::CalibrationDsnu, "CalibrationDsnu() échec"},
    {&CScannerTq4400Calibration::CalibrationDensitePassageSetReduitVersSets,
     "CalibrationDensitePassageSetReduitVersSets() échec"},
    {&CScannerTq4400Calibration::CalibrationPrnu, "CalibrationPrnu() échec"},
    {&CScannerTq4400Calibration::CalibrationDensiteTheorique0Virtuel,
     "CalibrationDensiteTheorique0Virtuel() échec"},
};

constexpr SEtape ETAPES_COURTES[] = {
    {&CScannerTq4400Calibration::CalibrationDsnu, "CalibrationDsnu() échec"},
    {&CScannerTq4400Calibration::CalibrationDensiteTheorique0Virtuel,
     "CalibrationDensiteTheorique0Virtuel() échec"},
};

// N is deduced from the table, so a step added to either array is run without further change here.
// The first failing step is traced and ends the sequence.
template <std::size_t N> bool Enchaine(CScannerTq4400Calibration& calibration, const SEtape (&etapes)[N])
{
    for (const SEtape& e : etapes)
        if (!(calibration.*e.etape)())
        {
            TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "%s", e.echec);
            return false;
        }
    return true;
}

// The buffer's first lignes lines as a 24-bit bitmap, the last line at the top.
void SauveBitmapLignes(const TamponAcquisition& tampon, int largeur, int lignes, const std::string& chemin)
{
    CDib dib(largeur, lignes, 24);
    for (int i = 0; i < lignes; ++i)
        for (int j = 0; j < largeur; ++j)
        {
            // Four bytes per pixel, line after line, with size_t arithmetic to avoid int overflow.
            // A pixel past the end of the buffer leaves mot at 0 and comes out black.
            const std::size_t index = 4 * (static_cast<std::size_t>(i) * static_cast<std::size_t>(largeur) +
                                           static_cast<std::size_t>(j));
            std::uint32_t mot = 0;
            if (index + 4 <= tampon.size())
                std::memcpy(&mot, tampon.data() + index, 4);
            unsigned char* pixel = dib.PixelPtr(j, lignes - 1 - i);
            // The casts keep eight bits of the shifted word: bits 2 to 9, 14 to 21 and 24 to 31. A
            // word of 0x3FC gives 255, 0, 0.
            pixel[0] = static_cast<unsigned char>(mot >> 2);
            pixel[1] = static_cast<unsigned char>(mot >> 14);
            pixel[2] = static_cast<unsigned char>(mot >> 24);
        }
    dib.WriteBMP(chemin.c_str());
}

} // namespace

// The comparison is exact and case-sensitive: another text, such as "measure", gives the
// calculated type rather than an error.
int TypeCalibration(const std::string& texte)
{
    if (texte == "MEASURE")
        return CALIBRATION_MESURE;
    if (texte == "MIXTE")
        return CALIBRATION_MIXTE;
    return CALIBRATION_CALCUL;
}

// Targets and thresholds are copied once, so a later change in CGestionDonnees is not seen by this
// object. scanner is dereferenced in the initialiser list and must not be null.
CScannerTq4400Calibration::CScannerTq4400Calibration(CScannerTq4400* scanner)
    : m_pScanner(scanner), m_pGestionDonnees(scanner->Donne_GestionDonnees())
{
    const CGestionDonnees& g = *m_pGestionDonnees;
    m_TypeCalibration = TypeCalibration(g.Donne_TypeCalibration());
    m_SeuilSetReduit = g.Donne_SeuilSetReduit();
    m_SeuilRepliSetReduit = g.Donne_SeuilRepliSetReduit();
    m_SeuilsRepliPositif = g.Donne_SeuilsRepliPositif();
    m_CibleSetReduit = g.Donne_CibleSetReduit();
    m_CibleSetReduitVOffset = g.Donne_CibleSetReduitVOffset();
    m_CibleSetNormal = g.Donne_CibleSetNormal();
    m_CibleSetOver = g.Donne_CibleSetOver();
    m_CibleNiveauNoir = g.Donne_CibleNiveauNoir();
    // The first step sets the lamp again: a failure here shows there.
    m_pScanner->CTL_LampeVoltageMedia(true);
}

CScannerTq4400Calibration::~CScannerTq4400Calibration() = default;

// PrepareDensites comes first because the steps depend on the view type and densities it sets.
// m_Chrono is stopped only after the last step succeeds, and TraceResultats reports its value.
bool CScannerTq4400Calibration::Calibre(int typePasseVue)
{
    m_Chrono.Demarre();
    PrepareDensites(typePasseVue);
    if (!Enchaine(*this, ETAPES_LONGUES))
        return false;
    m_Chrono.Arrete();
    return true;
}

bool CScannerTq4400Calibration::CalibreCourte(int typePasseVue)
{
    m_Chrono.Demarre();
    PrepareDensites(typePasseVue);
    if (!Enchaine(*this, ETAPES_COURTES))
        return false;
    m_Chrono.Arrete();
    return true;
}

// Media 1 outside acquisition mode 1 takes the negative densities, the rest the positive ones. The
// choice is written to CGestionDonnees as the current values, from where CalculeResultatSets takes
// the saturation.
void CScannerTq4400Calibration::PrepareDensites(int typePasseVue)
{
    m_TypePasseVue = typePasseVue;
    CGestionDonnees& g = *m_pGestionDonnees;
    const bool negatif = m_pScanner->Donne_Media() == 1 && m_pScanner->Donne_ModeAcquisition() != 1;
    g.Affecte_DensitesSaturationCourantes(negatif ? g.Donne_DensitesSaturationNegatif()
                                                  : g.Donne_DensitesSaturationPositif());
    g.Affecte_DensitesOffsetCourantes(negatif ? g.Donne_DensitesOffsetNegatif()
                                              : g.Donne_DensitesOffsetPositif());
}

// Sets the lamp, then the filter, then waits, so the stability test sees the final light. lampe 0
// is the media voltage and 1 the calibration voltage; filtre 0 is the media filter and 1 the
// closed position, with its own sample counts and tolerance. Another value returns false without a
// trace, and for filtre the lamp has been set by then.
bool CScannerTq4400Calibration::ConditionEclairage(int filtre, int lampe)
{
    CTracer* tracer = GetTracer();
    if (lampe == 0)
    {
        if (!m_pScanner->CTL_LampeVoltageMedia(false))
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "CTL_LampeVoltageMedia() échec");
            return false;
        }
    }
    else if (lampe == 1)
    {
        if (!m_pScanner->CTL_LampeVoltageCalibrationSetReduit())
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                       "CTL_LampeVoltageCalibrationSetReduit(%ld,%d) échec", MILLIVOLTS_SET_REDUIT, 1);
            return false;
        }
    }
    else
        return false;

    const CGestionDonnees& g = *m_pGestionDonnees;
    int reference = 0;
    int mesure = 0;
    double ecart = 0;
    if (filtre == 0)
    {
        if (!m_pScanner->CTL_PositionFiltreMedia(false, true))
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "CTL_PositionFiltreMedia() échec");
            return false;
        }
        reference = g.Donne_StabLumiereEchantillonsReference();
        mesure = g.Donne_StabLumiereEchantillonsMesure();
        ecart = g.Donne_StabLumiereEcartMax();
    }
    else if (filtre == 1)
    {
        if (!m_pScanner->CTL_PositionFiltreObture(false, true))
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "CTL_PositionFiltreObture() échec");
            return false;
        }
        reference = g.Donne_StabObscuriteEchantillonsReference();
        mesure = g.Donne_StabObscuriteEchantillonsMesure();
        ecart = g.Donne_StabObscuriteEcartMax();
    }
    else
        return false;

    if (!m_pScanner->AttenteStabilisationLampe(reference, mesure, ecart, "AttenteStabilisationLampe"))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "AttenteStabilisationAcquisition() échec");
        return false;
    }
    return true;
}

// Needs succesRequis good readings in a row within essais tries. With 3 required, good, good, bad,
// good, good, good succeeds on the sixth try, because the bad one resets the count. A sum of zero
// is refused after the loop, without another try.
bool CScannerTq4400Calibration::AcquisitionSommes12bits(int sommes[3], int resolution, std::uint32_t periode,
                                                        const TimingsCCD& valeurs, const GainsADC* gains,
                                                        int succesRequis, int essais)
{
    int succes = 0;
    bool dernier = false;
    for (int essai = 0; essai < essais && succes < succesRequis; ++essai)
    {
        dernier = m_pScanner->LectureSommes12bits(valeurs, sommes);
        if (dernier)
            ++succes;
        else
        {
            // A failed reading restarts the simulation mode before the next try; if the restart
            // fails too, the remaining tries are given up.
            succes = 0;
            if (!m_pScanner->InitModeSimulation(resolution, periode, gains))
            {
                TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__,
                           "failed to init simulation mode. Reso: %d periode %d", resolution,
                           static_cast<int>(periode));
                return false;
            }
        }
        // There is no pause after the reading that completes the count. If 100 tries fail, these
        // pauses add up to one second.
        if (succes < succesRequis)
            AttenteMs(10);
    }
    if (dernier && succes >= succesRequis && sommes[0] != 0 && sommes[1] != 0 && sommes[2] != 0)
        return true;
    TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "failed to acquire AcquisitionSommes12bits");
    return false;
}

// Set -1 is the reduced set, 0 the normal and 1 the over set. AcquisitionFixe fills in pixels, the
// line width used afterwards, and the number of lines to reject is handed to CalculeMoyenne.
bool CScannerTq4400Calibration::AcquisitionMoyenneLignesCCD(int masque, const ResultatCalibration& resultat,
                                                            int set, CMoyenneLignesCCD& moyenne,
                                                            bool sauveBitmap)
{
    const int total = m_pGestionDonnees->Donne_LignesAcquisitionTotal();
    const int rejetees = m_pGestionDonnees->Donne_LignesAcquisitionRejetees();
    int pixels = 0;
    TamponAcquisition tampon;
    if (!m_pScanner->AcquisitionFixe(0, masque, total, resultat, set, &pixels, tampon, false))
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "AcquisitionFixe(%d,%d,%d,%p,%p,%p) échec)", 0,
                   masque, total, static_cast<const void*>(&resultat), static_cast<void*>(&pixels),
                   static_cast<void*>(tampon.data()));
        return false;
    }
    if (sauveBitmap)
    {
        char nom[96];
        std::snprintf(nom, sizeof nom, "MoyenneLignes-r%d-p%d-s%d.bmp", masque, pixels, set);
        SauveBitmapLignes(tampon, pixels, total, CheminDiagnostic(nom));
    }
    // tampon outlives both buffer and the averaging, so the pointer given here stays valid until
    // the mean is done.
    CBufferOctets buffer;
    buffer.Affecte(static_cast<std::uint32_t>(tampon.size()), tampon.data());
    return moyenne.CalculeMoyenne(pixels, &buffer, rejetees);
}

// An index out of range gives 0 instead of reading outside the table. CalculeResultatSets passes
// its set number as periode, 0 for normal and 1 for over.
std::uint16_t CScannerTq4400Calibration::Donne_OffsetADC(int binning, int periode, int canal) const
{
    if (binning < 0 || binning >= NB_BINNINGS || periode < 0 || periode > 1 || canal < 0 || canal > 2)
        return 0;
    return m_OffsetsADC[binning][periode][canal];
}

TripletADC CScannerTq4400Calibration::Donne_OffsetsADC(int binning, int periode) const
{
    return {Donne_OffsetADC(binning, periode, 0), Donne_OffsetADC(binning, periode, 1),
            Donne_OffsetADC(binning, periode, 2)};
}

// The answer depends on m_TypePasseVue, so PrepareDensites must have run.
bool CScannerTq4400Calibration::EstSupportee(int masque)
{
    return m_pScanner->EstResolutionSupportee(m_TypePasseVue, masque);
}

// CalculDensiteDePassageEntreSet passes on the same LUT parameters, so the two must change
// together.
bool CScannerTq4400Calibration::LutLogNoir(const std::uint32_t* noir, int nbPixels)
{
    return m_pScanner->SRAM_Control_Ecriture_LutLog(m_pScanner->Donne_ParamLutNoir(), noir, nbPixels);
}

// The inner loop starts at -1 for the reduced set, then goes through the stored sets. A supported
// mask must have a result, as the pointer is dereferenced.
void CScannerTq4400Calibration::TraceResultats()
{
    for (int masque : m_MasquesPrescan)
    {
        if (!EstSupportee(masque))
            continue;
        const ResultatCalibration* resultat = m_pGestionDonnees->Donne_ResultatCalibration(masque);
        const char* classe = masque == 4 || masque == 1 ? "HR" : "MR";
        for (int set = -1; set < resultat->nbSets; ++set)
            TraceResultat(*resultat, classe, set);
    }
    TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__,
              "..... Calibration en %d ms ..............................",
              static_cast<int>(m_Chrono.Donne()));
}

void CScannerTq4400Calibration::TraceResultat(const ResultatCalibration& resultat, const char* classe,
                                              int set)
{
    CTracer* tracer = GetTracer();
    // The reduced set has its own timings but shows the gains and offsets of entry 0, shared with
    // the normal set.
    const TimingsCCD& t = set < 0 ? resultat.timingsSetReduit : resultat.timings[set == 1 ? 1 : 0];
    const GainsADC& g = resultat.gains[set == 1 ? 1 : 0];
    const char* nom = set < 0 ? "SET REDUIT" : (set == 0 ? "SET NORMAL" : "SET OVER  ");
    auto i = [](std::uint32_t v) { return static_cast<int>(v); };
    // dwTgD is unsigned, so a negative difference is stored as a huge value and the cast brings
    // the sign back. In CalculeResultatSets a dwTgF doubled to 60, less 80, wraps to 4294967276
    // and reads here as -20.
    if (i(t.dwTgD) < 0)
    {
        TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "%s %s INVALID (negative value) --", classe, nom);
        return;
    }
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "%s %s LenD LenF  = %4d %4d", classe, nom, i(t.dwLenD),
              i(t.dwLenF));
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "%s %s HBD  HBF   = %4d %4d", classe, nom, i(t.dwHBlankD),
              i(t.dwHBlankF));
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "%s %s TgD  TgF   = %5d %5d", classe, nom, i(t.dwTgD),
              i(t.dwTgF));
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "%s %s Log R      = %5d", classe, nom, i(t.dwLogR));
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "%s %s Log G      = %5d", classe, nom, i(t.dwLogG));
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "%s %s Log B      = %5d", classe, nom, i(t.dwLogB));
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "%s %s Log IR     = %5d", classe, nom, i(t.dwLogIR));
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "%s %s Gain   RGB = %d %d %d", classe, nom, i(g.dwGainR),
              i(g.dwGainG), i(g.dwGainB));
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "%s %s Offset RGB = %d %d %d", classe, nom, i(g.dwOffsetR),
              i(g.dwOffsetG), i(g.dwOffsetB));
}
