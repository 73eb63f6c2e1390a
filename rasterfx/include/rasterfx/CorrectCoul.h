#pragma once

#include "toolbase/Purify.h"

#include <cstdint>
#include <string>

class CDib;

// The seven manual corrections as exchanged with callers.
struct tagCORRECTCOUL
{
    std::int32_t nDensity = 0;
    std::int32_t nRed = 0;
    std::int32_t nGreen = 0;
    std::int32_t nBlue = 0;
    std::int32_t nContrast = 0;
    std::int32_t nSaturation = 0;
    std::int32_t nFlash = 0;
};
static_assert(sizeof(tagCORRECTCOUL) == 28);

enum e_CorrectCoul : int
{
    eCorrDensity = 0,
    eCorrRed = 1,
    eCorrGreen = 2,
    eCorrBlue = 3,
    eCorrContrast = 4,
    eCorrSaturation = 5,
    eCorrFlash = 6,
};

// Operator corrections of one picture (density, colour balance, contrast,
// saturation, flash), applied to 24-bit bitmaps as three look-up tables and an
// optional saturation change. The curve coefficients are shared by the process.
class CCorrectCoul : public CPurify
{
  public:
    static constexpr int NB_CORRECTIONS = 7;

    CCorrectCoul();
    CCorrectCoul(int density, int red, int green, int blue, int contrast, int saturation, int flash);
    explicit CCorrectCoul(const tagCORRECTCOUL* values);
    CCorrectCoul(const CCorrectCoul& other);
    CCorrectCoul& operator=(const CCorrectCoul& other);
    ~CCorrectCoul() override;

    CCorrectCoul operator+(const CCorrectCoul& other) const;
    CCorrectCoul& operator+=(const CCorrectCoul& other);

    void Affecte_Valeur(const tagCORRECTCOUL& values);
    int Density() const { return m_Correction.nDensity; }
    int Red() const { return m_Correction.nRed; }
    int Green() const { return m_Correction.nGreen; }
    int Blue() const { return m_Correction.nBlue; }
    int Contrast() const { return m_Correction.nContrast; }
    int Saturation() const { return m_Correction.nSaturation; }
    int Flash() const { return m_Correction.nFlash; }
    int Donne_Value(e_CorrectCoul which) const;
    void Affecte_Value(e_CorrectCoul which, int value);
    const tagCORRECTCOUL* Donne_Min() const { return &m_Min; }
    const tagCORRECTCOUL* Donne_Max() const { return &m_Max; }
    void Raz();
    bool IsNull() const;

    // Text form: a letter per correction followed by its signed value.
    static std::string Donne_ChaineSelonEnum(e_CorrectCoul which);
    std::string Donne_CorrectionNonNulleSelonEnum(e_CorrectCoul which) const;
    static std::string ValeurVersChaine(int value);
    std::string Donne_strValeur() const;
    std::string Donne_strCorrectionsNonNulles(bool brackets) const;
    // All seven letters must be present; otherwise nothing changes.
    bool Affecte_Valeur(const std::string& text);

    // Reads the shared curve settings; refuses LINEARISATION 101 and above.
    static bool Initialise(const char* parametersFile, const char* constantsFile);
    // True only when every key had a value; missing ones become 0.
    bool Lecture_INI(const char* file, const char* section);
    void Sauvegarde_INI(const char* file, const char* section);

    // src and dst may be the same bitmap.
    bool Apply(CDib* src, CDib* dst) const;

  protected:
    static bool DonneValIni(int& out, const char* key, int defaut, const char* section, const char* file);
    static bool AffecteValIni(int value, const char* key, const char* section, const char* file);

    bool Donne_Luts_SiNonId(unsigned char* lutRed, unsigned char* lutGreen, unsigned char* lutBlue) const;
    static void Processing(const unsigned char* src, unsigned char* dst, int count, double gain,
                           const unsigned char* lutRed, const unsigned char* lutGreen,
                           const unsigned char* lutBlue);
    static void ProcessingLut(const unsigned char* src, unsigned char* dst, int count,
                              const unsigned char* lutRed, const unsigned char* lutGreen,
                              const unsigned char* lutBlue);
    static void ProcessingSat(const unsigned char* src, unsigned char* dst, int count, double gain);

    tagCORRECTCOUL m_Correction;
    tagCORRECTCOUL m_Min;
    tagCORRECTCOUL m_Max;

    static inline int m_sLinearisation = 0;
    static inline double m_sCoefChroma = 3.0;
    static inline double m_sCoefDensity = 6.0;
    static inline double m_sCoefContrast = 5.0;
    static inline double m_sPivot = 127.5;
    static inline double m_sLPivot = 127.5;
    static inline double m_sXm = 0.0;
    static inline double m_sYm = 0.0;
    static inline double m_sXM = 0.0;
    static inline double m_sYM = 0.0;

  private:
    void InitLimites();
    double Saturation_Gain() const { return m_Correction.nSaturation / 10.0 + 1.0; }
};
