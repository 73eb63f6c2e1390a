// Register, memory, CCD timing and look-up table commands.
#include <cmath>
#include <cstring>

#include "link/ScannerTq4400BasNiveau.h"
#include "runtime/Tracer.h"

namespace
{

constexpr const char* ORIGINE = "ScanScsi";

// Each value is the first of three consecutive table numbers, one per colour: the look-up tables
// go to 0, 1 and 2, the black levels to 4, 5 and 6.
constexpr std::uint8_t TABLE_LUT = 0;
constexpr std::uint8_t TABLE_NOIR = 4;
constexpr int N = CScannerTq4400BasNiveau::NB_ENTREES_LUT;

using Tables = std::uint16_t[3][N];

// The range is tested before the cast because converting an out-of-range double to a 16-bit
// integer is undefined behaviour. The fraction is dropped, not rounded: 57798.5 gives 57798, while
// 70000 gives 65535.
std::uint16_t Limite(double valeur)
{
    if (!(valeur > 0.0)) // also catches NaN
        return 0;
    if (valeur >= 65535.0)
        return 65535;
    return static_cast<std::uint16_t>(valeur);
}

// The third colour always receives its values divided by 4.
void QuartCouleur2(Tables& tables)
{
    // Works in place, so it must run once per set of tables, after they are filled: 65535 becomes
    // 16383, and a second pass would leave 4095.
    for (auto& entree : tables[2])
        entree = static_cast<std::uint16_t>(entree >> 2);
}

// Common black level of each colour: unsigned mean over the pixels' triplets.
void NiveauxCommuns(const std::uint32_t* niveauxNoir, int nbPixels, std::uint32_t communs[3])
{
    for (int c = 0; c < 3; ++c)
    {
        communs[c] = 0;
        if (!niveauxNoir || nbPixels <= 0)
            continue;
        // The sum is 64 bits wide because 32-bit levels added over many pixels can exceed 32 bits.
        // The division truncates: levels 10 and 11 give 10.
        std::uint64_t somme = 0;
        for (int k = 0; k < nbPixels; ++k)
            somme += niveauxNoir[3 * k + c];
        communs[c] = static_cast<std::uint32_t>(somme / static_cast<std::uint64_t>(nbPixels));
    }
}

// Logarithmic tables: entry 0 full scale, entry j from m = j - black level (at least 1).
template <typename Formule> void TablesLog(Tables& tables, const std::uint32_t communs[3], Formule formule)
{
    for (int c = 0; c < 3; ++c)
    {
        tables[c][0] = 65535;
        for (int j = 1; j < N; ++j)
        {
            // The subtraction is signed 64-bit, so an entry below the black level goes negative
            // instead of wrapping round. For a level of 100, entry 150 gives m = 50, while entries
            // 1 to 101 all give 1, which keeps the formulas from dividing by zero.
            const long long m = std::max(1LL, static_cast<long long>(j) - communs[c]);
            tables[c][j] = Limite(formule(c, static_cast<double>(m)));
        }
    }
    QuartCouleur2(tables);
}

} // namespace

bool CScannerTq4400BasNiveau::ACEX_Control_EcritureReg(std::uint8_t registre, std::uint32_t valeur)
{
    return Commande(eCommande::ACEX_Control_EcritureReg, registre, valeur, nullptr,
                    "ACEX_Control_EcritureReg(reg=%lX,Val=%lX)", static_cast<unsigned long>(registre),
                    static_cast<unsigned long>(valeur));
}

bool CScannerTq4400BasNiveau::ADC_Control_EcritureReg(SRegistreAdc ordre)
{
    // ordre is a by-value copy, and the register's value is passed by its address in that copy,
    // which lives until Commande returns. Only the low 8 bits of dwFrontal and dwRegistre are
    // kept.
    return Commande(eCommande::ADC_Control_EcritureReg, static_cast<std::uint8_t>(ordre.dwFrontal),
                    ordre.dwRegistre & 0xFF, &ordre.dwValeur, "ADC_Control_EcritureReg()");
}

bool CScannerTq4400BasNiveau::ADC_Control_Gains(std::uint8_t frontal, const void* gains24)
{
    return Commande(eCommande::ADC_Control_Gains, frontal, 0, gains24, "ADC_Control_Gains()");
}

// Corrects t in place, so the caller gets back the values passed on. The order of the steps
// matters, since each can move the window's end that a later one uses. With dwLenD 100, dwLenF
// 1130, dwHBlankD 100 and dwHBlankF 1120, the window shifts to 110..1130, its width of 1020 is
// rounded up to 1024, which puts the end at 1134, and dwLenF becomes 1144.
bool CScannerTq4400BasNiveau::CCD_Control_TimingRegs(TimingsCCD& t)
{
    // The useful window must start after the line start and span a multiple of 8 pixels, and
    // the line must end after it.
    std::uint32_t d = t.dwHBlankF - t.dwHBlankD;
    // d was taken before this shift, so moving the start keeps the window's width. A start equal
    // to dwLenD is moved too.
    if (t.dwHBlankD <= t.dwLenD)
    {
        t.dwHBlankD = t.dwLenD + 10;
        t.dwHBlankF = t.dwHBlankD + d;
    }
    if (d % 8 != 0)
    {
        d = (d / 8 + 1) * 8;
        t.dwHBlankF = t.dwHBlankD + d;
    }
    if (t.dwHBlankF > t.dwLenF)
        t.dwLenF = t.dwHBlankF + 10;
    return Commande(eCommande::CCD_Control_TimingRegs, 0, 0, &t, "CCD_Control_TimingRegs()");
}

bool CScannerTq4400BasNiveau::CCD_Control_ValeursTiming(const TimingsCCD& v)
{
    ERR_Status_ErreurScanner();
    EcritTrace(ORIGINE, "CCD_Control_ValeursTiming()");
    // Values: words 4-6 integration times, word 8 gate start, word 9 gate length.
    TimingsCCD t;
    t.dwLenD = v.dwLenD;
    t.dwLenF = v.dwLenF;
    t.dwHBlankD = v.dwHBlankD;
    t.dwHBlankF = v.dwHBlankF;
    t.dwTgD = v.dwTgD;
    // v.dwTgF is a length but t.dwTgF is a position, and it must be set before the three lines
    // below, which count back from it. With dwTgD 20, a length of 100 and v.dwLogR 30, the gate
    // ends at 120 and t.dwLogR becomes 90.
    t.dwTgF = v.dwTgD + v.dwTgF;
    t.dwLogR = t.dwTgF - v.dwLogR;
    t.dwLogG = t.dwTgF - v.dwLogG;
    t.dwLogB = t.dwTgF - v.dwLogB;
    t.dwLogIR = 0;
    return CCD_Control_TimingRegs(t);
}

bool CScannerTq4400BasNiveau::CPU_Control_PurgeSCSI()
{
    return Commande(eCommande::CPU_Control_PurgeSCSI, 0, 0, nullptr, "CPU_Control_PurgeSCSI()");
}

bool CScannerTq4400BasNiveau::DMA_Control_DebutTransfert()
{
    return Commande(eCommande::DMA_Control_DebutTransfert, 1, 0, nullptr, "DMA_Control_DebutTransfert()");
}

bool CScannerTq4400BasNiveau::DMA_Control_FinTransfert()
{
    return Commande(eCommande::DMA_Control_FinTransfert, 0, 0, nullptr, "DMA_Control_FinTransfert()");
}

bool CScannerTq4400BasNiveau::DMA_Control_TransfertSRAM(const void* descripteur12)
{
    return Commande(eCommande::DMA_Control_TransfertSRAM, 0, 0, descripteur12, "DMA_Control_TransfertSRAM()");
}

bool CScannerTq4400BasNiveau::FIFO_Control_EnvoiDonnees(const void* descripteur12)
{
    return Commande(eCommande::FIFO_Control_EnvoiDonnees, 0, 0, descripteur12, "FIFO_Control_EnvoiDonnees()");
}

bool CScannerTq4400BasNiveau::MAX_Control_EcritureReg(std::uint8_t registre, std::uint32_t valeur)
{
    return Commande(eCommande::MAX_Control_EcritureReg, registre, valeur, nullptr,
                    "MAX_Control_EcritureReg()");
}

bool CScannerTq4400BasNiveau::PRNU_Control_Debut(const void* parametres20)
{
    return Commande(eCommande::PRNU_Control_Debut, 0, 0, parametres20, "PRNU_Control_Debut()");
}

bool CScannerTq4400BasNiveau::SRAM_Control_Ecriture(const void* descripteur12)
{
    return Commande(eCommande::SRAM_Control_Ecriture, 0, 0, descripteur12, "SRAM_Control_Ecriture()");
}

bool CScannerTq4400BasNiveau::SRAM_Control_Ecriture_Lut(std::uint8_t table, std::uint32_t premiereEntree,
                                                        const std::uint16_t* entrees64)
{
    return Commande(eCommande::SRAM_Control_Ecriture_Lut, table, premiereEntree, entrees64, nullptr);
}

bool CScannerTq4400BasNiveau::ACEX_Status_LectureReg(std::uint8_t registre, std::uint32_t* valeur)
{
    return Commande(eCommande::ACEX_Status_LectureReg, registre, 0, valeur,
                    "ACEX_Status_LectureReg(reg=%lX,&Val)", static_cast<unsigned long>(registre));
}

bool CScannerTq4400BasNiveau::ADC_Status_LectureReg(std::uint8_t frontal, std::uint32_t registre,
                                                    std::uint32_t* valeur)
{
    return Commande(eCommande::ADC_Status_LectureReg, frontal, registre & 0xFF, valeur,
                    "ADC_Status_LectureReg()");
}

bool CScannerTq4400BasNiveau::ADC_Status_Gains(std::uint8_t frontal, void* gains24)
{
    return Commande(eCommande::ADC_Status_Gains, frontal, 0, gains24, "ADC_Status_Gains()");
}

bool CScannerTq4400BasNiveau::CCD_Status_TimingRegs(TimingsCCD* timings)
{
    return Commande(eCommande::CCD_Status_TimingRegs, 0, 0, timings, "CCD_Status_TimingRegs()");
}

bool CScannerTq4400BasNiveau::CPU_Status_LectureRegistreSCSI(std::uint8_t adresse, std::uint32_t masque,
                                                             std::uint32_t* valeur)
{
    // The mask is not part of the request: it is applied here, and only after a successful read,
    // so a failure leaves valeur as Commande left it. A register of 0xA5 read with mask 0x0F gives
    // 0x05.
    const bool ok = Commande(eCommande::CPU_Status_LectureRegistreSCSI, adresse, 0, valeur,
                             "CPU_Status_LectureRegistreSCSI(adr=%lX,Mask=%lX, &Val)",
                             static_cast<unsigned long>(adresse), static_cast<unsigned long>(masque));
    if (ok)
        *valeur &= masque;
    return ok;
}

bool CScannerTq4400BasNiveau::DMA_Status_Transfert(std::uint32_t* etat)
{
    return Commande(eCommande::DMA_Status_Transfert, 0, 0, etat, "DMA_Status_Transfert()");
}

bool CScannerTq4400BasNiveau::MAX_Status_LectureReg(std::uint8_t registre, std::uint32_t* valeur)
{
    return Commande(eCommande::MAX_Status_LectureReg, registre, 0, valeur, "MAX_Status_LectureReg()");
}

bool CScannerTq4400BasNiveau::SRAM_Status_Lecture(std::uint32_t adresse, std::uint32_t* valeur)
{
    return Commande(eCommande::SRAM_Status_Lecture, 0, adresse, valeur, "SRAM_Status_Lecture()");
}

bool CScannerTq4400BasNiveau::PRNU_Status_EnCours(std::uint32_t* enCours)
{
    return Commande(eCommande::PRNU_Status_EnCours, 0, 0, enCours, "PRNU_Status_EnCours()");
}

// Sends three tables to consecutive table numbers from premiereTable and stops at the first block
// that fails. Blocks sent before that are not undone, so after a false result the scanner's tables
// must be taken as partly rewritten.
bool CScannerTq4400BasNiveau::EnvoieTablesLut(const std::uint16_t (&tables)[3][NB_ENTREES_LUT],
                                              std::uint8_t premiereTable, bool traceEchec)
{
    const SCommande& lut = Donne_Commande(eCommande::SRAM_Control_Ecriture_Lut);
    for (int c = 0; c < 3; ++c)
    {
        const auto table = static_cast<std::uint8_t>(premiereTable + c);
        // premiere counts entries, not bytes: 0, 64, 128 and so on. The inner loop reads a full
        // block each time, so NB_ENTREES_LUT must be a multiple of ENTREES_PAR_BLOC_LUT.
        for (int premiere = 0; premiere < NB_ENTREES_LUT; premiere += ENTREES_PAR_BLOC_LUT)
        {
            // 64 entries, little-endian 16-bit words.
            std::uint8_t bloc[2 * ENTREES_PAR_BLOC_LUT];
            static_assert(sizeof bloc == 128, "one look-up table block");
            for (int k = 0; k < ENTREES_PAR_BLOC_LUT; ++k)
            {
                bloc[2 * k] = static_cast<std::uint8_t>(tables[c][premiere + k] & 0xFF);
                bloc[2 * k + 1] = static_cast<std::uint8_t>(tables[c][premiere + k] >> 8);
            }
            if (!EnvoieControlTrace(lut.numero, table, static_cast<std::uint32_t>(premiere), lut.taille,
                                    bloc))
            {
                SetGS_Error(GS_ERREUR_COMMUNICATION, 0);
                if (traceEchec)
                    TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__,
                               "CTL_SRAM_ECRITURE_LUT %d %d 128, %p\n", table, premiere,
                               static_cast<const void*>(&tables[c][premiere]));
                return false;
            }
        }
    }
    return true;
}

bool CScannerTq4400BasNiveau::SRAM_Control_Ecriture_LutLogBaseInverse()
{
    ERR_Status_ErreurScanner();
    EcritTrace(ORIGINE, "SRAM_Control_Ecriture_LutLogBaseInverse()");
    Tables tables{};
    for (int c = 0; c < 3; ++c)
    {
        tables[c][0] = 0;
        for (int i = 1; i < N; ++i)
        {
            // 6553500 / 255 is 25700 units per decade. i = 2048 gives b = 7736.5 and an entry of
            // 57798, or 14449 for the third colour once quartered. For i from 1 to 11, b exceeds
            // 65535 and Limite returns 0.
            const double b = std::log10(4096.0 / i) * 6553500.0 / 255.0;
            tables[c][i] = Limite(65535.0 - b);
        }
    }
    QuartCouleur2(tables);
    return EnvoieTablesLut(tables, TABLE_LUT, false);
}

bool CScannerTq4400BasNiveau::SRAM_Control_Ecriture_LutLog(int digitsParDO, const std::uint32_t* niveauxNoir,
                                                           int nbPixels)
{
    ERR_Status_ErreurScanner();
    EcritTrace(ORIGINE, "SRAM_Control_Ecriture_LutLog()");
    std::uint32_t communs[3];
    NiveauxCommuns(niveauxNoir, nbPixels, communs);
    Tables tables{};
    // One unit of log10 is worth 64 * digitsParDO: with digitsParDO 100, m = 2048 gives 0.30103 *
    // 6400, stored as 1926. Higher readings thus give smaller entries.
    const double echelle = 64.0 * digitsParDO;
    TablesLog(tables, communs, [&](int, double m) { return std::log10(4096.0 / m) * echelle; });
    if (!EnvoieTablesLut(tables, TABLE_LUT, false))
        return false;
    // With no data this call fills the three black level tables with zeros; the mean black level
    // has already been subtracted in the look-up tables just sent. It runs only once all of those
    // went through.
    return SRAM_Control_Ecriture_NiveauxNoir(nullptr, 0, 0, nullptr);
}

bool CScannerTq4400BasNiveau::SRAM_Control_Ecriture_LutLog_NiveauxNoir(int digitsParDO,
                                                                       const double valeurTheorique[3],
                                                                       const std::uint32_t* niveauxNoir,
                                                                       const double offsets[3], int nbPixels)
{
    // Both arrays are required and checked before anything is logged or sent. niveauxNoir may be
    // null, and the black levels then count as 0.
    if (!valeurTheorique || !offsets)
        return false;
    ERR_Status_ErreurScanner();
    EcritTrace(ORIGINE, "SRAM_Control_Ecriture_LutLog_NiveauxNoir()");
    EcritTrace(ORIGINE, "DigitPourUneDO=%d", digitsParDO);
    EcritTrace(ORIGINE, "ValTheoriqueDensiteZeroRGB12=%f %f %f", valeurTheorique[0], valeurTheorique[1],
               valeurTheorique[2]);
    if (niveauxNoir && nbPixels > 0)
        EcritTrace(ORIGINE, "NiveauxNoir=%d %d %d", static_cast<int>(niveauxNoir[0]),
                   static_cast<int>(niveauxNoir[1]), static_cast<int>(niveauxNoir[2]));
    std::uint32_t communs[3];
    NiveauxCommuns(niveauxNoir, nbPixels, communs);
    EcritTrace(ORIGINE, "NiveauxCommun Lut=%d %d %d", static_cast<int>(communs[0]),
               static_cast<int>(communs[1]), static_cast<int>(communs[2]));
    Tables tables{};
    const double echelle = 64.0 * digitsParDO;
    // With valeurTheorique 4000, offset 0.1, digitsParDO 100 and m = 400, the entry is (1 - 0.1) *
    // 6400 = 5760. Readings bright enough to make the result negative clamp to 0, as does a
    // theoretical value of 0 or less, whose logarithm is minus infinity or NaN.
    TablesLog(tables, communs,
              [&](int c, double m) { return (std::log10(valeurTheorique[c] / m) - offsets[c]) * echelle; });
    if (!EnvoieTablesLut(tables, TABLE_LUT, false))
        return false;
    return SRAM_Control_Ecriture_NiveauxNoir(nullptr, 0, 0, nullptr);
}

bool CScannerTq4400BasNiveau::SRAM_Control_Ecriture_LutLin(double pente, int debut)
{
    ERR_Status_ErreurScanner();
    EcritTrace(ORIGINE, "SRAM_Control_Ecriture_LutLin()");
    Tables tables{};
    for (int c = 0; c < 3; ++c)
    {
        // The factor 65536 / 4096 is 16: with pente 1 and debut 0, entry 100 holds 1600, or 400
        // for the third colour once quartered. With debut -50, entries 0 to 50 come out as 0.
        for (int i = 0; i < N; ++i)
            tables[c][i] = Limite((static_cast<double>(debut) + i) * pente * 65536.0 / 4096.0);
    }
    QuartCouleur2(tables);
    if (!EnvoieTablesLut(tables, TABLE_LUT, true))
        return false;
    return SRAM_Control_Ecriture_NiveauxNoir(nullptr, 0, 0, nullptr);
}

// Rebuilds and sends the three tables whole, so an entry outside the given pixels becomes 0
// instead of keeping its old value. Missing levels or references give tables full of zeros, which
// is how the look-up table commands clear them. The third colour is not quartered here.
bool CScannerTq4400BasNiveau::SRAM_Control_Ecriture_NiveauxNoir(const std::uint32_t* niveauxNoir,
                                                                int nbPixels, int premierPixel,
                                                                const std::uint32_t references[3])
{
    ERR_Status_ErreurScanner();
    EcritTrace(ORIGINE, "SRAM_Control_Ecriture_NiveauxNoir()");
    EcritTrace(ORIGINE, "    PremierPixel+nbPixels = %d %s SRAM_LUT_NB_WORD_PAR_COULEUR",
               premierPixel + nbPixels, premierPixel + nbPixels < N ? "<" : ">=");
    // Zero pixels stands for a full table, so niveauxNoir, if given with references, must then
    // hold N triplets. The trace above shows the count as passed.
    if (nbPixels == 0)
        nbPixels = N;
    Tables tables{};
    if (niveauxNoir && references && nbPixels > 0)
    {
        for (int c = 0; c < 3; ++c)
        {
            for (int k = 0; k < nbPixels; ++k)
            {
                // Entries that would fall outside the scanner's table are not written.
                const long long entree = static_cast<long long>(premierPixel) + k;
                if (entree < 0 || entree >= N)
                    continue;
                // Signed arithmetic lets a level below its reference be stored as 0: against a
                // reference of 100, level 90 gives 0 and level 130 gives 30.
                const long long valeur =
                    static_cast<long long>(niveauxNoir[3 * static_cast<std::size_t>(k) + c]) - references[c];
                tables[c][entree] = static_cast<std::uint16_t>(valeur < 0 ? 0 : valeur);
            }
        }
    }
    return EnvoieTablesLut(tables, TABLE_NOIR, false);
}
