#pragma once

#include "toolbase/Purify.h"

class CDib;

// Luminance-driven sharpening and smoothing of a 24-bit bitmap in place: each
// pixel is scaled by a gain looked up from its local activity, its luminance and
// the mean of its neighbourhood (3 x 3, or 5 x 5 from 2000 pixels wide).
class CSharpness : public CPurify
{
  public:
    static constexpr int NEUTRE = 10;
    static constexpr int SEUIL_DEFAUT = 5;
    static constexpr int LARGEUR_NOYAU_5X5 = 2000;

    CSharpness();
    CSharpness(const CSharpness& other);
    CSharpness& operator=(const CSharpness& other);
    ~CSharpness() override;

    void UtiliseSharpHauteResolution() { m_bSharpHR = true; }
    bool Donne_bSharpHR() const { return m_bSharpHR; }
    void Affecte_Sharpness(int value) { m_nSharpness = value; }
    int Donne_Sharpness() const { return m_nSharpness; }
    void Affecte_Smooth(int value) { m_nSmooth = value; }
    int Donne_Smooth() const { return m_nSmooth; }
    void Affecte_Threshold(int value) { m_nThreshold = value; }
    int Donne_Threshold() const { return m_nThreshold; }

    // Multiplicative around the neutral values; the mode flag stays.
    CSharpness& operator+=(const CSharpness& other);
    bool operator==(const CSharpness& other) const;
    bool IsNull() const;

    void Lecture_INI(const char* file, const char* section);
    // SHARPNESS_HIGHRES is not written.
    void Sauvegarde_INI(const char* file, const char* section);

    // distance: the luminance difference at which the effect has faded out.
    void SmoothSharpen(CDib* dib, int distance);

  protected:
    void SmoothSharpenFlat3(CDib* dib, int distance);
    void SmoothSharpenFlat5(CDib* dib, int distance);

    bool m_bSharpHR = false;
    int m_nSharpness = NEUTRE;
    int m_nSharpnessHR = NEUTRE;
    int m_nSmooth = NEUTRE;
    int m_nThreshold = SEUIL_DEFAUT;

  private:
    int ForceCourante() const { return m_bSharpHR ? m_nSharpnessHR : m_nSharpness; }
};
