/*
 * Finds, for a colour line, the fractional infrared line that saw the same point of the film.
 * Acquisition copies the scanner's encoder records and line time stamps in increments. The
 * computation then goes from the colour line's stamp to an encoder position, through the carrier's
 * table to the infrared position, back to a time in the encoder record, and last to an infrared
 * line index. ChargeTable must run first, as it sizes the buffers, so both paths call it. Debug
 * output from every object goes to one file guarded by a mutex.
 */
#include "scanner/VecteurDonneesCodeur.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "link/ScannerTq4400BasNiveau.h"
#include "platform/paths.h"
#include "runtime/LectureBornee.h"
#include "runtime/Tracer.h"
#include "scanner/CheminsDonnees.h"
#include "toolbase/IniLecture.h"

namespace
{

// Stride of the coarse pass in the two time stamp searches.
constexpr int SAUT = 100;
constexpr int DECALAGE_TABLE_DIAPO = 92;
constexpr int DECALAGE_TABLE = 404;
constexpr int TYPE_DIAPO = 3;
constexpr const char* FICHIER_TRACE = "VecteurDonneesCodeur.txt";

// One trace file for the whole process, opened by the first computation that asks for it.
struct STraceCodeur
{
    std::mutex verrou;
    std::FILE* fichier = nullptr;
};

STraceCodeur& TraceCodeur()
{
    // A function-local static is built on first use, and its initialisation is thread-safe.
    static STraceCodeur trace;
    return trace;
}

double Interpole(double a, double b, double f)
{
    return a * (1 - f) + b * f;
}

// (x - a) / (b - a), 0 when the two stamps or positions coincide.
double Fraction(double x, double a, double b)
{
    return b != a ? (x - a) / (b - a) : 0.0;
}

// The remainder of a negative number is negative in C++, so a turn is added and the remainder
// taken again: with 500 positions, -1 gives 499.
int Modulo500(long long v)
{
    const long long n = CVecteurDonneesCodeur::NB_POSITIONS_CODEUR;
    return static_cast<int>(((v % n) + n) % n);
}

} // namespace

CVecteurDonneesCodeur::CVecteurDonneesCodeur(int typePasseVue)
    : m_TypePasseVue(typePasseVue), m_pTableau(std::make_unique<TableauCodeur>())
{
}

// Only an object that has traced closes the shared file. The pointer is cleared under the same
// lock, so a later Trace from another object reopens the file instead of writing to a closed one.
CVecteurDonneesCodeur::~CVecteurDonneesCodeur()
{
    if (!m_bTrace)
        return;
    STraceCodeur& trace = TraceCodeur();
    std::lock_guard<std::mutex> garde(trace.verrou);
    if (trace.fichier)
        std::fclose(trace.fichier);
    trace.fichier = nullptr;
}

const char* CVecteurDonneesCodeur::NomFichierTable(int typePasseVue)
{
    switch (typePasseVue)
    {
    case 1:
        return "CodAPS.ini";
    case 2:
        return "Cod120.ini";
    case TYPE_DIAPO:
        return "CodMountedSlide.ini";
    // Any other carrier type falls back to the 135 table.
    default:
        return "Cod135.ini";
    }
}

// Does its work only while the flag is raised. It also drops the counts, so a computation that
// triggers the load itself finds no lines and fails.
void CVecteurDonneesCodeur::ChargeTable()
{
    if (!m_bTableACharger)
        return;
    m_bTableACharger = false;
    m_NbInfos = 0;
    m_NbTimeStamps[0] = m_NbTimeStamps[1] = 0;
    m_Infos.assign(CAPACITE_INFOS, SInfoCodeur{0, 0});
    for (int canal = 0; canal < 2; ++canal)
    {
        m_TimeStamps[canal].assign(CAPACITE_LIGNES, 0);
        m_Sommes[canal].assign(CAPACITE_LIGNES, 0);
    }
    m_Table.assign(NB_POSITIONS_CODEUR, 0.0f);

    const int decalage = m_TypePasseVue == TYPE_DIAPO ? DECALAGE_TABLE_DIAPO : DECALAGE_TABLE;
    const std::string chemin = CheminDonneesDriver(NomFichierTable(m_TypePasseVue));
    CIniLecture ini(chemin.c_str(), "CODEUR");
    CIniBornee bornee = LectureBornee(ini);
    // A position far off the encoder's turn, or not a number, would make every later position meaningless.
    constexpr float POSITION_MAX = 2.0f * NB_POSITIONS_CODEUR;
    for (int n = 0; n < NB_POSITIONS_CODEUR; ++n)
    {
        char cle[32];
        std::snprintf(cle, sizeof cle, "%s_%03d", "CODEUR", n);
        // The default table is a plain shift around the turn: with 500 positions, entry 100
        // becomes 192 for slides and 4 for the other carriers.
        const float defaut = static_cast<float>((n + decalage) % NB_POSITIONS_CODEUR);
        float valeur = defaut;
        bornee.Echange(valeur, defaut, -POSITION_MAX, POSITION_MAX, cle);
        m_Table[n] = valeur;
    }
}

void CVecteurDonneesCodeur::Libere()
{
    m_NbInfos = 0;
    m_NbTimeStamps[0] = m_NbTimeStamps[1] = 0;
}

float CVecteurDonneesCodeur::Donne_ValeurTable(int position) const
{
    // The table is empty until ChargeTable has run.
    if (m_Table.empty())
        return 0.0f;
    return m_Table[Modulo500(position)];
}

// Fetches only what was added since the last call: with 120 records held and 150 reported, it asks
// for 30 from index 120. Channel 0 is the colour lines and channel 1 the infrared ones; a failure
// on the first skips the second, but the encoder records already taken stay counted.
bool CVecteurDonneesCodeur::AcquisitionDonnees(CScannerTq4400BasNiveau* scanner, bool avecSommes)
{
    if (!scanner)
        return false;
    ChargeTable();
    const int ancien = m_NbInfos;
    std::uint32_t total = 0;
    if (!scanner->CDR_Status_NbInfos(&total))
        return false;
    if (total > static_cast<std::uint32_t>(ancien) &&
        !scanner->CDR_Status_TabInfos(ancien, total - ancien, m_Infos.data(), CAPACITE_INFOS))
        return false;
    // Counts are kept only once their data is here (a refused count leaves the old one).
    m_NbInfos = static_cast<int>(total);
    return AcquisitionCanal(scanner, 0, avecSommes) && AcquisitionCanal(scanner, 1, avecSommes);
}

bool CVecteurDonneesCodeur::AcquisitionCanal(CScannerTq4400BasNiveau* scanner, std::uint8_t canal,
                                             bool avecSommes)
{
    const std::uint32_t ancien = static_cast<std::uint32_t>(m_NbTimeStamps[canal]);
    std::uint32_t total = 0;
    if (!scanner->CDR_Status_NbTimeStamp(canal, &total))
        return false;
    if (total > ancien)
    {
        const std::uint32_t nb = total - ancien;
        if (!scanner->CDR_Status_TimeStamp(canal, ancien, nb, m_TimeStamps[canal].data(), CAPACITE_LIGNES))
            return false;
        // Without sums, these entries keep their earlier content, zero after a load, and
        // SauveDebug prints them as they are.
        if (avecSommes &&
            !scanner->CDR_Status_TimeStampSum(canal, ancien, nb, m_Sommes[canal].data(), CAPACITE_LIGNES))
            return false;
    }
    // Reached only when every requested read succeeded, so a failed one is asked for again from
    // the same index.
    m_NbTimeStamps[canal] = static_cast<int>(total);
    return true;
}

// A list with no entries creates no file. The first file that cannot be opened ends the save, so
// the ones after it are not written.
bool CVecteurDonneesCodeur::SauveDebug(const std::string& fichierInfos, const std::string& fichierRGB,
                                       const std::string& fichierIR, const std::string& fichierTableau) const
{
    if (m_NbInfos > 0)
    {
        std::FILE* f = std::fopen(fichierInfos.c_str(), "w");
        if (!f)
            return false;
        for (int i = 0; i < m_NbInfos; ++i)
            std::fprintf(f, "%10d\tcod:%10d\ttm:%10d\n", i, m_Infos[i].position, m_Infos[i].horodatage);
        std::fclose(f);
    }
    const std::string* fichiers[2] = {&fichierRGB, &fichierIR};
    for (int canal = 0; canal < 2; ++canal)
    {
        if (m_NbTimeStamps[canal] == 0)
            continue;
        std::FILE* f = std::fopen(fichiers[canal]->c_str(), "w");
        if (!f)
            return false;
        for (int i = 0; i < m_NbTimeStamps[canal]; ++i)
            std::fprintf(f, "%10d\tts:%10d\tsum:%10d\n", i, static_cast<int>(m_TimeStamps[canal][i]),
                         static_cast<int>(m_Sommes[canal][i]));
        std::fclose(f);
    }
    return m_pTableau->Sauve(fichierTableau);
}

// Returns the first record stamped at or after the given time, or m_NbInfos when there is none.
// The stamps must be ascending. For an answer of 345 among 1000 records, the strides stop at 300
// and single steps do the rest.
int CVecteurDonneesCodeur::PremierInfoApres(double horodatage) const
{
    int i = 0;
    while (i + SAUT < m_NbInfos - 1 && m_Infos[i + SAUT].horodatage < horodatage)
        i += SAUT;
    while (i < m_NbInfos && m_Infos[i].horodatage < horodatage)
        ++i;
    return i;
}

// Same search over the infrared stamps; returns their count when all are earlier.
int CVecteurDonneesCodeur::PremiereLigneIRApres(double horodatage) const
{
    const int n = m_NbTimeStamps[1];
    const auto& ts = m_TimeStamps[1];
    int k = 0;
    while (k + SAUT < n - 1 && ts[k + SAUT] < horodatage)
        k += SAUT;
    while (k < n && ts[k] < horodatage)
        ++k;
    return k;
}

bool CVecteurDonneesCodeur::CalculeVecteur(int ligneRGB, double* ligneIR)
{
    return Calcule(ligneRGB, ligneIR, true);
}

// Tells whether the data acquired so far is enough to place this line, without tracing an error
// when it is not. The range test is needed because Calcule clamps the line and would answer for
// its neighbour.
bool CVecteurDonneesCodeur::CouvreLigne(int ligneRGB)
{
    double ligneIR = 0;
    return ligneRGB >= 0 && ligneRGB < m_NbTimeStamps[0] && Calcule(ligneRGB, &ligneIR, false);
}

bool CVecteurDonneesCodeur::Calcule(int ligneRGB, double* ligneIR, bool signale)
{
    if (!ligneIR)
        return false;
    *ligneIR = 0;
    ChargeTable();
    CTracer* tracer = signale ? GetTracer() : nullptr;
    const int nbRGB = m_NbTimeStamps[0];
    // Interpolation needs two encoder records around the line.
    if (nbRGB == 0 || m_NbInfos < 2)
    {
        if (tracer)
            TraceError(tracer, "", __FILE__, __LINE__,
                       "Erreur d'index sur 'indexTCrgb': probablement une erreur codeur à ce point");
        return false;
    }
    const auto pos = [&](int i) { return static_cast<float>(m_Infos[i].position); };
    const auto tc = [&](int i) { return static_cast<double>(m_Infos[i].horodatage); };

    // The film's direction comes from the first neighbouring pair without a zero position, so 499
    // followed by 0 is not taken for a backward move. With no such pair, forward is kept.
    bool avant = true;
    for (int i = 0; i + 1 < m_NbInfos; ++i)
        if (m_Infos[i].position != 0 && m_Infos[i + 1].position != 0)
        {
            avant = m_Infos[i].position < m_Infos[i + 1].position;
            break;
        }

    const int ligne = std::clamp(ligneRGB, 0, nbRGB - 1);
    const double T = m_TimeStamps[0][ligne];
    if (m_bDebug)
        Trace("colRGB\t%d\tiTSrgb\t%d\tTSrgb\t%.2f\t", ligneRGB, ligne, T);

    const int i = PremierInfoApres(T);
    // Records j and i enclose the line's time. The test below fails when the line is not later
    // than the first record or is later than the last one.
    int j = i - 1;
    if (j < 0 || j > m_NbInfos - 2)
    {
        if (tracer)
            TraceError(tracer, "", __FILE__, __LINE__,
                       "Erreur d'index sur 'indexTCrgb': probablement une erreur codeur à ce point");
        // Flushes the unfinished debug line so that it can be read after the failure.
        Trace(nullptr);
        return false;
    }

    float p0 = pos(j);
    float p1 = pos(i);
    // Unwraps a pair that crosses the end of the turn: forward from 498 to 2 becomes 498 to 502,
    // and halfway gives 500 instead of 250. Backward, the earlier position is raised instead.
    if (avant && p1 < p0)
        p1 += NB_POSITIONS_CODEUR;
    if (!avant && p0 < p1)
        p0 += NB_POSITIONS_CODEUR;
    const double f = Fraction(T, tc(j), tc(i));
    const double P = Interpole(p0, p1, f);
    if (m_bDebug)
        Trace("indexTCrgb\t%d\ts0\t%.2f\ts1\t%.2f\ti0\t%d\ti1\t%d\tfTCrgb\t%.2f\tpos\t%.2f\t", j, tc(j),
              tc(i), m_Infos[j].position, m_Infos[i].position, f, P);

    // Reads the table between two whole positions. With the default offset of 404 and 500
    // positions, P = 95.25 reads 499 and 0; the 0 is raised to 500, so Q is 499.25 and C is 499.
    const double v = std::floor(P);
    const float w0 = m_Table[Modulo500(static_cast<long long>(v))];
    float w1 = m_Table[Modulo500(static_cast<long long>(v) + 1)];
    if (w1 < w0)
        w1 += NB_POSITIONS_CODEUR;
    double Q = std::fmod(Interpole(w0, w1, P - v), static_cast<double>(NB_POSITIONS_CODEUR));
    // fmod keeps the sign of its argument, and table values may be negative.
    if (Q < 0)
        Q += NB_POSITIONS_CODEUR;
    const int C = static_cast<int>(std::floor(Q));
    if (m_bDebug)
        Trace("iTCrgb\t%d\tpCod[x]\t%.2f\tpCod[x+1]\t%.2f\tfTCir\t%.2f\tiTCir\t%d\t", static_cast<int>(v), w0,
              w1, Q, C);

    // The IR line sees the point later: search the encoder record at C in the film's direction.
    const bool diapo = m_TypePasseVue == TYPE_DIAPO;
    // Steps to higher indices for a forward slide or another carrier moving backward, and to lower
    // ones in the two other cases.
    const int pas = (avant == diapo) ? 1 : -1;
    // The limits keep a neighbour for the interpolation below, which reads j + 1 going forward and
    // j - 1 going backward.
    const int bas = avant ? 0 : 1;
    const int haut = avant ? m_NbInfos - 2 : m_NbInfos - 1;
    // The match is exact, so a position the encoder record does not hold in that direction ends in
    // failure.
    while (j >= bas && j <= haut && m_Infos[j].position != C)
        j += pas;
    if (j < bas || j > haut)
    {
        if (tracer)
            TraceError(tracer, "", __FILE__, __LINE__,
                       "Erreur d'index sur 'indexTCir' : probablement une erreur codeur à ce point");
        Trace(nullptr);
        return false;
    }
    double S = 0;
    if (avant)
    {
        const float q0 = pos(j);
        float q1 = pos(j + 1);
        if (q1 < q0)
            q1 += NB_POSITIONS_CODEUR;
        // Record j sits at C, the floor of Q. With C = 499, Q = 499.25 and a next position of 0
        // raised to 500, S lies a quarter of the way to the next stamp.
        const double poids = Fraction(Q, q0, q1);
        S = Interpole(tc(j), tc(j + 1), poids);
        if (m_bDebug)
            Trace("DC[i]\t%d\tDC[i+1]\t%d\ts0\t%.2f\ts1\t%.2f\tpoids\t%.2f\tfTSir\t%.2f\t",
                  m_Infos[j].position, m_Infos[j + 1].position, tc(j), tc(j + 1), poids, S);
    }
    else
    {
        // Going backward, C is the later end of the pair. From 500 (a raised 0) down to 499, Q =
        // 499.25 gives a weight of 0.75 towards record j.
        float q0 = pos(j - 1);
        const float q1 = pos(j);
        if (q0 < q1)
            q0 += NB_POSITIONS_CODEUR;
        const double poids = Fraction(Q, q0, q1);
        S = Interpole(tc(j - 1), tc(j), poids);
        if (m_bDebug)
            Trace("DC[i-1] %d DC[i] %d s0 %.2f s1 %.2f poids %.2f fTSir %.2f\t", m_Infos[j - 1].position,
                  m_Infos[j].position, tc(j - 1), tc(j), poids, S);
    }
    if (m_bDebug)
        Trace("indexTCir\t%d\ts0\t%.2f\ts1\t%.2f\tfTSir\t%.2f\t", j, tc(j), tc(avant ? j + 1 : j - 1), S);

    const auto& ts = m_TimeStamps[1];
    const int nbIR = m_NbTimeStamps[1];
    const int k = PremiereLigneIRApres(S);
    const int h = k - 1;
    double resultat = 0;
    if (h >= 0 && k < nbIR)
        resultat = h + Fraction(S, ts[h], ts[k]);
    else if (h >= 0)
        resultat = h; // after the last IR line: the last one
    if (resultat < 0)
        resultat = 0;
    if (m_bDebug)
    {
        // There is no stamp to print before the first line, and reading index -1 would be out of
        // bounds.
        if (h < 0)
            Trace("icolIR\t%d\ts0\t--\ts1\t--\tfcolIR\t%.2f\n", h, 0.0);
        else
            Trace("icolIR\t%d\ts0\t%.2f\ts1\t%.2f\tfcolIR\t%.2f\n", h, static_cast<double>(ts[h]),
                  static_cast<double>(k < nbIR ? ts[k] : ts[h]), resultat);
    }
    *ligneIR = resultat;
    return true;
}

// Appends to the shared trace file (debug output only); a null format flushes it.
void CVecteurDonneesCodeur::Trace(const char* format, ...)
{
    if (!m_bDebug)
        return;
    STraceCodeur& trace = TraceCodeur();
    std::lock_guard<std::mutex> garde(trace.verrou);
    if (!trace.fichier)
    {
        const std::string dossier = platform::join_path(platform::data_root().string(), "Logs");
        std::error_code erreur;
        // The error_code form does not throw; if the folder is missing, the open below fails and
        // this output is dropped.
        std::filesystem::create_directories(dossier, erreur);
        trace.fichier = std::fopen(platform::join_path(dossier, FICHIER_TRACE).c_str(), "w");
        if (!trace.fichier)
            return;
    }
    // Marks this object as a user of the file, which makes its destructor close it.
    m_bTrace = true;
    if (!format)
    {
        std::fflush(trace.fichier);
        return;
    }
    va_list args;
    va_start(args, format);
    std::vfprintf(trace.fichier, format, args);
    va_end(args);
}
