/*
 * Applies seven integer corrections (density, red, green, blue, contrast, saturation, flash) to
 * 24-bit bitmaps, and reads or writes them as text and in INI files. Apply drives the picture
 * path: Donne_Luts_SiNonId turns every correction but saturation into three 256-entry tables, then
 * each row goes through the tables, the fixed-point saturation, or both in that order. The shape
 * of the curves comes from settings that Initialise loads, so it has to run before Apply for a
 * file's settings to count. Loops over the corrections reach the fields through champ, and the
 * letters of the text form follow the same numbering.
 */
#include "rasterfx/CorrectCoul.h"

#include "Bitmap24.h"
#include "ClonesSimd.h"
#include "CorrectCoulLettres.h"

#include "rasterlib/Dib.h"
#include "toolbase/Ini.h"

#include "platform/profile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr double PI_SUR_400 = 0.007853981633974483;
constexpr double PI_SUR_4 = 0.7853981633974483;

// Fixed-point gain (1024 = 1.0) of a saturation gain. The limits -9..9 give 102 to 1945.
// Any gain up to GAIN_FIXE_MAX keeps h + G d inside 32 bits (|h| <= 255 x 2^20,
// |d| <= 170 x 1024), so values beyond the limits still follow the formula; only
// larger ones are held there.
constexpr std::int32_t GAIN_FIXE_MAX = 10800;
static_assert(255LL * (1 << 20) + static_cast<long long>(GAIN_FIXE_MAX) * 170 * 1024 <= INT32_MAX);

std::int32_t gainFixe(double gain)
{
    const double g = gain * 1024;
    // Written as a negated comparison so that a NaN gain also lands here instead of reaching the
    // integer conversion, which would be undefined.
    if (!(g > -GAIN_FIXE_MAX))
        return -GAIN_FIXE_MAX;
    if (g > GAIN_FIXE_MAX)
        return GAIN_FIXE_MAX;
    return static_cast<std::int32_t>(g);
}

// The C library's integer reading, kept inside int.
int lectureEntier(const char* texte)
{
    // strtol skips leading blanks, stops at the first character that is not a digit and gives 0
    // when there is no number, so "+5 R0" reads as 5. It works in long, which may be wider than
    // int, hence the clamp before narrowing.
    const long v = std::strtol(texte, nullptr, 10);
    return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
}

// Maps a correction number to its field, or to null for a number outside the enumeration. Loops up
// to NB_CORRECTIONS dereference the result unchecked, so a new correction needs its case here as
// well as a letter in LETTRES and its limits in InitLimites.
int* champ(tagCORRECTCOUL& c, int which)
{
    switch (which)
    {
    case eCorrDensity:
        return &c.nDensity;
    case eCorrRed:
        return &c.nRed;
    case eCorrGreen:
        return &c.nGreen;
    case eCorrBlue:
        return &c.nBlue;
    case eCorrContrast:
        return &c.nContrast;
    case eCorrSaturation:
        return &c.nSaturation;
    case eCorrFlash:
        return &c.nFlash;
    default:
        return nullptr;
    }
}

// Borrows the switch above; the cast opens no write access, since the pointer goes back out as
// const.
const int* champ(const tagCORRECTCOUL& c, int which)
{
    return champ(const_cast<tagCORRECTCOUL&>(c), which);
}

// One side of the two-sided power curve, from the end point (X, Y) to the pivot (P, Q).
double courbe(double i, double P, double Q, double X, double Y, double slope)
{
    // A level on the end point (or a pivot on it) makes that side flat at the level.
    if (Q == Y || P == X)
        return Q;
    // Gives Q at i = P and, for a positive exponent, Y at i = X. The exponent is chosen so that
    // the derivative at the pivot, (Q - Y) / (P - X) times the exponent, is exactly slope: the two
    // sides meet at the pivot with the same level and the same steepness.
    return Y + (Q - Y) * std::pow((i - X) / (P - X), slope * (P - X) / (Q - Y));
}

unsigned char arrondiTable(double u)
{
    // NaN from settings outside the curve's domain falls to 0 instead of an undefined conversion.
    if (!(u > 0.0))
        return 0;
    if (u > 255.0)
        u = 255.0;
    // Rounds on the first decimal: 12.49 becomes 124, so 12, and 12.5 becomes 125, so 13. Holding
    // u at 255.0 beforehand keeps the sum from reaching 256, which would wrap to 0 in a byte.
    const int t = static_cast<int>(10.0 * u);
    return static_cast<unsigned char>(t / 10 + (t % 10 >= 5 ? 1 : 0));
}

unsigned char octet(int v)
{
    return static_cast<unsigned char>(std::clamp(v, 0, 255));
}

// Mean-preserving saturation change of one pixel in 20-bit fixed point. A channel
// equal to the mean (d = 0) comes out of the formula unchanged, so no test is needed.
inline void saturerPixel(int bleu, int vert, int rouge, unsigned char* out, std::int32_t G)
{
    // The mean m is in 1/1024 of a level and h in 1/2^20. The gain is in 1/1024 too, so G times a
    // difference lands on the scale of h, and the shift by 20 returns to whole levels.
    const std::int32_t m = (bleu + vert + rouge) * 1024 / 3;
    const std::int32_t h = m * 1024;
    const std::int32_t db = bleu * 1024 - m;
    const std::int32_t dv = vert * 1024 - m;
    const std::int32_t dr = rouge * 1024 - m;
    std::int32_t b = (h + G * db) >> 20;
    std::int32_t v = (h + G * dv) >> 20;
    std::int32_t r = (h + G * dr) >> 20;
    // One comparison tests all three channels: a negative value turns into a huge unsigned one,
    // and a value of 256 or more has a bit set above the low eight.
    if ((static_cast<std::uint32_t>(b) | static_cast<std::uint32_t>(v) | static_cast<std::uint32_t>(r)) >
        255u)
    {
        // Reduce the gain just enough for the channel that leaves the range first: hue is kept.
        std::int32_t A = G;
        // Example with blue 50, green 100, red 150 and G = 3072 (gain 3): the plain formula gives
        // -50, 100, 250. Blue reaches 0 at a gain of 2048 and red reaches 255 at 3174, so A = 2048
        // and the pixel becomes 0, 100, 200. One common gain for the three differences keeps their
        // proportions; clamping blue alone would not.
        for (const std::int32_t d : {db, dv, dr})
        {
            if (d > 0)
                A = std::min(A, (255 * (1 << 20) - h) / d);
            else if (d < 0)
                A = std::min(A, -h / d);
        }
        b = (h + A * db) >> 20;
        v = (h + A * dv) >> 20;
        r = (h + A * dr) >> 20;
    }
    // The limits computed above are never negative, so a negative G passes through the reduction
    // unchanged and this clamp is what bounds the result.
    out[0] = octet(b);
    out[1] = octet(v);
    out[2] = octet(r);
}

// One row of saturation, optionally after the tables. The pixels go through a small
// block of separate planes so that the fixed-point formula runs on whole vectors;
// only the few pixels that leave the range take the per-pixel gain reduction.
CLONES_SIMD void saturerLigne(const unsigned char* src, unsigned char* dst, int count, std::int32_t G,
                              const unsigned char* lutRed, const unsigned char* lutGreen,
                              const unsigned char* lutBlue)
{
    // A block is read whole into canal before its output is written, so src and dst may be the
    // same row. Plane 0 is blue, 1 green and 2 red, as in the bytes of a pixel.
    constexpr int BLOC = 256;
    alignas(16) std::int32_t canal[3][BLOC];
    alignas(16) std::int32_t sortie[3][BLOC];
    alignas(16) std::int32_t dehors[BLOC];
    for (int debut = 0; debut < count; debut += BLOC)
    {
        const int n = std::min(BLOC, count - debut);
        const unsigned char* s = src + 3 * debut;
        // Only lutRed is tested: the three tables must come together or not at all.
        if (lutRed)
            for (int i = 0; i < n; ++i)
            {
                canal[0][i] = lutBlue[s[3 * i]];
                canal[1][i] = lutGreen[s[3 * i + 1]];
                canal[2][i] = lutRed[s[3 * i + 2]];
            }
        else
            for (int i = 0; i < n; ++i)
            {
                canal[0][i] = s[3 * i];
                canal[1][i] = s[3 * i + 1];
                canal[2][i] = s[3 * i + 2];
            }
        for (int i = 0; i < n; ++i)
        {
            // sum * 1024 / 3 for sums up to 765, exactly, without a division.
            const std::int32_t m = static_cast<std::int32_t>(
                (static_cast<std::uint32_t>(canal[0][i] + canal[1][i] + canal[2][i]) * 699051u) >> 11);
            const std::int32_t h = m * 1024;
            const std::int32_t b = (h + G * (canal[0][i] * 1024 - m)) >> 20;
            const std::int32_t v = (h + G * (canal[1][i] * 1024 - m)) >> 20;
            const std::int32_t r = (h + G * (canal[2][i] * 1024 - m)) >> 20;
            sortie[0][i] = b;
            sortie[1][i] = v;
            sortie[2][i] = r;
            dehors[i] = (static_cast<std::uint32_t>(b) | static_cast<std::uint32_t>(v) |
                         static_cast<std::uint32_t>(r)) > 255u;
        }
        unsigned char* d = dst + 3 * debut;
        for (int i = 0; i < n; ++i, d += 3)
        {
            if (dehors[i])
            {
                // Starts again from canal, which already holds the levels after the tables, so the
                // reduction works on the same input as the loop above.
                saturerPixel(canal[0][i], canal[1][i], canal[2][i], d, G);
                continue;
            }
            d[0] = static_cast<unsigned char>(sortie[0][i]);
            d[1] = static_cast<unsigned char>(sortie[1][i]);
            d[2] = static_cast<unsigned char>(sortie[2][i]);
        }
    }
}

} // namespace

CCorrectCoul::CCorrectCoul()
{
    InitLimites();
}

CCorrectCoul::CCorrectCoul(int density, int red, int green, int blue, int contrast, int saturation, int flash)
{
    InitLimites();
    // The braces follow the field order of the structure: reordering tagCORRECTCOUL would silently
    // swap corrections here, and limits in InitLimites.
    m_Correction = {density, red, green, blue, contrast, saturation, flash};
}

// A null pointer keeps the initial corrections; the limits are set either way.
CCorrectCoul::CCorrectCoul(const tagCORRECTCOUL* values)
{
    InitLimites();
    if (values)
        m_Correction = *values;
}

CCorrectCoul::CCorrectCoul(const CCorrectCoul& other)
    : CPurify(other), m_Correction(other.m_Correction), m_Min(other.m_Min), m_Max(other.m_Max)
{
}

CCorrectCoul& CCorrectCoul::operator=(const CCorrectCoul& other)
{
    if (this != &other)
    {
        CPurify::operator=(other);
        m_Correction = other.m_Correction;
        m_Min = other.m_Min;
        m_Max = other.m_Max;
    }
    return *this;
}

CCorrectCoul::~CCorrectCoul() = default;

void CCorrectCoul::InitLimites()
{
    m_Min = {-19, -19, -19, -19, -9, -9, -9};
    m_Max = {19, 19, 19, 19, 9, 9, 9};
}

// The copy brings the left operand's limits along, so they are reset: a sum carries the default
// limits whatever its operands had.
CCorrectCoul CCorrectCoul::operator+(const CCorrectCoul& other) const
{
    CCorrectCoul somme(*this);
    somme.InitLimites();
    somme += other;
    return somme;
}

// Adds field by field. The sums are not held to m_Min and m_Max, and the limits themselves stay as
// they are.
CCorrectCoul& CCorrectCoul::operator+=(const CCorrectCoul& other)
{
    for (int i = 0; i < NB_CORRECTIONS; ++i)
        *champ(m_Correction, i) += *champ(other.m_Correction, i);
    return *this;
}

void CCorrectCoul::Affecte_Valeur(const tagCORRECTCOUL& values)
{
    m_Correction = values;
}

// A number outside the enumeration reads as 0 here and is ignored by Affecte_Value, because champ
// returns null for it.
int CCorrectCoul::Donne_Value(e_CorrectCoul which) const
{
    const int* p = champ(m_Correction, which);
    return p ? *p : 0;
}

void CCorrectCoul::Affecte_Value(e_CorrectCoul which, int value)
{
    if (int* p = champ(m_Correction, which))
        *p = value;
}

void CCorrectCoul::Raz()
{
    m_Correction = {};
}

bool CCorrectCoul::IsNull() const
{
    for (int i = 0; i < NB_CORRECTIONS; ++i)
        if (*champ(m_Correction, i) != 0)
            return false;
    return true;
}

std::string CCorrectCoul::Donne_ChaineSelonEnum(e_CorrectCoul which)
{
    // LETTRES is indexed directly below, so the number has to be checked first.
    if (which < 0 || which >= NB_CORRECTIONS)
        return "";
    return correct_coul::LETTRES[which];
}

std::string CCorrectCoul::Donne_CorrectionNonNulleSelonEnum(e_CorrectCoul which) const
{
    return Donne_Value(which) != 0 ? Donne_ChaineSelonEnum(which) : std::string();
}

// Pads to at least three characters so that small values line up: 0 gives "0  ", 5 gives "+5 " and
// -12 gives "-12". A longer number such as +100 is not cut.
std::string CCorrectCoul::ValeurVersChaine(int value)
{
    char texte[16];
    if (value == 0)
        std::snprintf(texte, sizeof texte, "0  ");
    else if (value > 0)
        std::snprintf(texte, sizeof texte, "+%d", value);
    else
        std::snprintf(texte, sizeof texte, "%d", value);
    std::string resultat(texte);
    if (resultat.size() < 3)
        resultat.append(3 - resultat.size(), ' ');
    return resultat;
}

// Writes all the corrections, zeros included, with one more space after blue to set the first four
// apart. As every letter is present, Affecte_Valeur can read the text back.
std::string CCorrectCoul::Donne_strValeur() const
{
    std::string texte;
    for (int i = 0; i < NB_CORRECTIONS; ++i)
    {
        const auto which = static_cast<e_CorrectCoul>(i);
        texte += Donne_ChaineSelonEnum(which) + ValeurVersChaine(Donne_Value(which));
        if (which == eCorrBlue)
            texte += ' ';
    }
    return texte;
}

std::string CCorrectCoul::Donne_strCorrectionsNonNulles(bool brackets) const
{
    std::string texte;
    for (int i = 0; i < NB_CORRECTIONS; ++i)
    {
        const auto which = static_cast<e_CorrectCoul>(i);
        const int v = Donne_Value(which);
        if (v == 0)
            continue;
        texte += Donne_ChaineSelonEnum(which);
        if (brackets)
            texte += '[';
        texte += ValeurVersChaine(v);
        // Drops the padding added by ValeurVersChaine. Red at 5 gives "R+5 ", or "R[+5]  " with
        // brackets, where the closing bracket and the common separator each bring a space.
        texte.erase(texte.find_last_not_of(' ') + 1);
        if (brackets)
            texte += "] ";
        texte += ' ';
    }
    return texte;
}

// Looks for each letter from the start of the text, so the corrections may come in any order, and
// reads the number right after it. Values gather in a local and are committed only once every
// letter has been found: a missing one returns false and leaves m_Correction as it was.
bool CCorrectCoul::Affecte_Valeur(const std::string& text)
{
    if (text.empty())
        return false;
    tagCORRECTCOUL lu;
    for (int i = 0; i < NB_CORRECTIONS; ++i)
    {
        const auto pos = text.find(correct_coul::LETTRES[i]);
        if (pos == std::string::npos)
            return false;
        *champ(lu, i) = lectureEntier(text.c_str() + pos + 1);
    }
    m_Correction = lu;
    return true;
}

// The curve's coefficients come from the parameters file and its pivot from the constants file.
// Readings go into locals and are committed together after the check on LINEARISATION, so a
// refusal leaves the earlier settings in force.
bool CCorrectCoul::Initialise(const char* parametersFile, const char* constantsFile)
{
    CIni parametres(parametersFile ? parametersFile : "", correct_coul::SECTION_REGLAGES, eIniLecture);
    CIni constantes(constantsFile ? constantsFile : "", correct_coul::SECTION_REGLAGES, eIniLecture);

    int linearisation = m_sLinearisation;
    double chroma = m_sCoefChroma;
    double density = m_sCoefDensity;
    double contrast = m_sCoefContrast;
    double pivot = m_sPivot;
    double lPivot = m_sLPivot;
    parametres.Donne(&linearisation, "LINEARISATION", m_sLinearisation);
    parametres.Donne(&chroma, "COEFF_CHROMA", m_sCoefChroma);
    parametres.Donne(&density, "COEFF_DENSITY", m_sCoefDensity);
    parametres.Donne(&contrast, "COEFF_CONTRAST", m_sCoefContrast);
    constantes.Donne(&pivot, "PIVOT", m_sPivot);
    constantes.Donne(&lPivot, "L_PIVOT", m_sLPivot);

    // 101 would divide by zero below and larger values fold the end points back inside.
    if (linearisation >= 101)
        return false;

    m_sLinearisation = linearisation;
    m_sCoefChroma = chroma;
    m_sCoefDensity = density;
    m_sCoefContrast = contrast;
    m_sPivot = pivot;
    m_sLPivot = lPivot;
    // The end points lie 100 k beyond the range 0..255: a setting of 0 puts them at 0 and 255, and
    // 50 gives k = 50 / 51, so about -98 and 353. The closer to 100, the farther they go and the
    // straighter the curve. 100 itself selects a true straight line in Donne_Luts_SiNonId, which
    // then has no use for them.
    if (m_sLinearisation != 100)
    {
        const double k = m_sLinearisation / static_cast<double>(101 - m_sLinearisation);
        m_sXm = m_sYm = -100.0 * k;
        m_sXM = m_sYM = 255.0 + 100.0 * k;
    }
    return true;
}

// An absent key and an empty value look the same here: both put defaut in out and return false.
bool CCorrectCoul::DonneValIni(int& out, const char* key, int defaut, const char* section, const char* file)
{
    char texte[256] = {};
    GetPrivateProfileStringA(section, key, "", texte, sizeof texte - 1, file);
    if (texte[0] == '\0')
    {
        out = defaut;
        return false;
    }
    out = lectureEntier(texte);
    return true;
}

bool CCorrectCoul::AffecteValIni(int value, const char* key, const char* section, const char* file)
{
    const std::string texte = std::to_string(value);
    const bool ok = WritePrivateProfileStringA(section, key, texte.c_str(), file) != 0;
    // A call with null section, key and value asks the profile functions to flush their cached
    // copy of the file. Its result is ignored: ok reports the write of the key alone.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, file);
    return ok;
}

bool CCorrectCoul::Lecture_INI(const char* file, const char* section)
{
    if (!file)
        return false;
    const char* s = section ? section : correct_coul::SECTION_PAR_DEFAUT;
    bool tout = true;
    // Unlike &&, the &= form still makes each call after one has failed. A false result therefore
    // means that at least one key was missing and set to 0, while the others were loaded.
    tout &= DonneValIni(m_Correction.nRed, "RED", 0, s, file);
    tout &= DonneValIni(m_Correction.nGreen, "GREEN", 0, s, file);
    tout &= DonneValIni(m_Correction.nBlue, "BLUE", 0, s, file);
    tout &= DonneValIni(m_Correction.nDensity, "DENSITY", 0, s, file);
    tout &= DonneValIni(m_Correction.nContrast, "CONTRAST", 0, s, file);
    tout &= DonneValIni(m_Correction.nFlash, "FLASH", 0, s, file);
    tout &= DonneValIni(m_Correction.nSaturation, "SATURATION", 0, s, file);
    return tout;
}

void CCorrectCoul::Sauvegarde_INI(const char* file, const char* section)
{
    if (!file)
        return;
    const char* s = section ? section : correct_coul::SECTION_PAR_DEFAUT;
    AffecteValIni(m_Correction.nRed, "RED", s, file);
    AffecteValIni(m_Correction.nGreen, "GREEN", s, file);
    AffecteValIni(m_Correction.nBlue, "BLUE", s, file);
    AffecteValIni(m_Correction.nContrast, "CONTRAST", s, file);
    AffecteValIni(m_Correction.nDensity, "DENSITY", s, file);
    AffecteValIni(m_Correction.nFlash, "FLASH", s, file);
    AffecteValIni(m_Correction.nSaturation, "SATURATION", s, file);
}

bool CCorrectCoul::Donne_Luts_SiNonId(unsigned char* lutRed, unsigned char* lutGreen,
                                      unsigned char* lutBlue) const
{
    const tagCORRECTCOUL& c = m_Correction;
    // With each colour at twice the density, Q below shifts by density x (2 m_sCoefChroma -
    // m_sCoefDensity), which is zero when the density coefficient is twice the chroma one. Density
    // 3 with red, green and blue at 6 therefore counts as no change. 64 bits keep the doubling
    // from overflowing.
    const std::int64_t deuxD = 2 * static_cast<std::int64_t>(c.nDensity);
    if (c.nRed == deuxD && c.nGreen == deuxD && c.nBlue == deuxD && c.nContrast == 0 && c.nFlash == 0)
        return false;
    // False covers a missing table as well as an identity. Nothing has been written in either
    // case, so the caller must not read the tables.
    if (!lutRed || !lutGreen || !lutBlue)
        return false;

    // Contrast 0 gives tan(pi / 4) = 1, the unchanged steepness. When coefficient times contrast
    // is 50 the slope is tan(3 pi / 8), about 2.41, and at -100 it is 0. At 100 the angle would
    // reach pi / 2, where the tangent has no finite value.
    const double slope = std::tan(m_sCoefContrast * c.nContrast * PI_SUR_400 + PI_SUR_4);
    const double base = m_sLPivot - c.nDensity * m_sCoefDensity;
    const int valeurs[3] = {c.nRed, c.nGreen, c.nBlue};
    unsigned char* luts[3] = {lutRed, lutGreen, lutBlue};
    const double P = m_sPivot;
    for (int canal = 0; canal < 3; ++canal)
    {
        // Output level at the pivot. With positive coefficients, density lowers it for the three
        // channels alike and each channel's own correction raises it.
        const double Q = base + valeurs[canal] * m_sCoefChroma;
        for (int i = 0; i < 256; ++i)
        {
            double u;
            if (m_sLinearisation == 100)
                u = slope * (i - P) + Q;
            else if (i < P)
                u = courbe(i, P, Q, m_sXm, m_sYm, slope);
            else
                u = courbe(i, P, Q, m_sXM, m_sYM, slope);
            // Each step of flash takes 5% off the level: at 2, 200 becomes 180, and a negative
            // value brightens. It acts on the real number, before the rounding and the hold at
            // 255.
            u = u - u * c.nFlash * 5 / 100;
            luts[canal][i] = arrondiTable(u);
        }
    }
    return true;
}

void CCorrectCoul::Processing(const unsigned char* src, unsigned char* dst, int count, double gain,
                              const unsigned char* lutRed, const unsigned char* lutGreen,
                              const unsigned char* lutBlue)
{
    saturerLigne(src, dst, count, gainFixe(gain), lutRed, lutGreen, lutBlue);
}

void CCorrectCoul::ProcessingLut(const unsigned char* src, unsigned char* dst, int count,
                                 const unsigned char* lutRed, const unsigned char* lutGreen,
                                 const unsigned char* lutBlue)
{
    for (int x = 0; x < count; ++x, src += 3, dst += 3)
    {
        // Pixels are stored blue, green, red, the reverse of the parameter order. Each byte is
        // read before its own place is written, so src may be dst.
        dst[0] = lutBlue[src[0]];
        dst[1] = lutGreen[src[1]];
        dst[2] = lutRed[src[2]];
    }
}

void CCorrectCoul::ProcessingSat(const unsigned char* src, unsigned char* dst, int count, double gain)
{
    saturerLigne(src, dst, count, gainFixe(gain), nullptr, nullptr, nullptr);
}

bool CCorrectCoul::Apply(CDib* src, CDib* dst) const
{
    // Rows are walked as 24-bit pixels: any other depth would be read past its row.
    if (!bitmap24(src) || !bitmap24(dst))
        return false;
    if (src->Width() != dst->Width() || src->Height() != dst->Height())
        return false;

    const int largeur = src->Width();
    const int hauteur = src->Height();
    const bool saturation = m_Correction.nSaturation != 0;
    const double gain = Saturation_Gain();
    unsigned char lutR[256];
    unsigned char lutG[256];
    unsigned char lutB[256];
    // A false result leaves only saturation to run, if it is not 0. With neither, no row is
    // written and the method still returns true.
    if (Donne_Luts_SiNonId(lutR, lutG, lutB))
    {
        for (int i = 0; i < hauteur; ++i)
        {
            if (saturation)
                Processing(src->PixelPtr(0, i), dst->PixelPtr(0, i), largeur, gain, lutR, lutG, lutB);
            else
                ProcessingLut(src->PixelPtr(0, i), dst->PixelPtr(0, i), largeur, lutR, lutG, lutB);
        }
    }
    else if (saturation)
    {
        for (int i = 0; i < hauteur; ++i)
            ProcessingSat(src->PixelPtr(0, i), dst->PixelPtr(0, i), largeur, gain);
    }
    return true;
}
