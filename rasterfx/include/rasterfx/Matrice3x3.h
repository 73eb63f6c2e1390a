#pragma once

#include "toolbase/Purify.h"

class CDib;

// A 3 x 3 colour matrix applied to 24-bit bitmaps: row 0 gives the output red,
// row 1 green, row 2 blue; columns weight the input red, green and blue.
class CMatrice3x3 : public CPurify
{
  public:
    static constexpr const char* SECTION_PAR_DEFAUT = "MATRIX_3x3";

    CMatrice3x3();
    CMatrice3x3(const CMatrice3x3& other);
    CMatrice3x3(const char* file, const char* section);
    CMatrice3x3& operator=(const CMatrice3x3& other);
    ~CMatrice3x3() override;

    bool EstIdentite() const;
    // Indexes outside 0..2 are ignored (0 is returned).
    void AffecteCoefficient(float value, int row, int column);
    float DonneCoefficient(int row, int column) const;

    // Missing keys are written back with the identity's coefficient.
    bool Lecture_INI(const char* file, const char* section);
    void Sauvegarde_INI(const char* file, const char* section);

    // An identity matrix leaves any bitmap alone; otherwise only 24 bits are accepted.
    bool Process(CDib* dib) const;

  protected:
    void CalculeLutLignes();

    float m_Coef[3][3];
    // [row][column][v] = v x coefficient, valid whenever the matrix is not the identity.
    float m_LutLignes[3][3][256];

  private:
    void Identite();
};
