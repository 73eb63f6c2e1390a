#pragma once

#include "toolbase/Purify.h"

#include "platform/Rect.h"

// Rotation of the picture under a frame, clockwise for 90.
enum e_Angle : int
{
    e_Angle90 = 90,
    e_Angle180 = 180,
    e_Angle270 = 270,
};

// A crop frame normalised to its picture (0..1 on both axes) with its aspect
// ratio (normalised width over height).
class CCadrage : public CPurify
{
  public:
    CCadrage();
    CCadrage(const CCadrage& autre);
    CCadrage& operator=(const CCadrage& autre);
    ~CCadrage() override = default;

    void Init();
    void CopyCadrage(const CCadrage& autre);

    void Affecte(double left, double top, double right, double bottom);
    void Donne(double& left, double& top, double& right, double& bottom) const;
    double Donne_Ratio() const { return m_Ratio; }
    CRect DonneRect(const CRect& image) const;

    // Grows by d on both sides, keeping the ratio; false and unchanged when the
    // result cannot fit the picture.
    bool Inflate(double d);
    bool Offset(double dx, double dy);
    void Rotation(e_Angle angle);
    void Inverse();
    void MiroirVertical();
    void MiroirHorizontal();
    void InflateMax();
    void CadrageMaximum(int w, int h, double ratio);
    bool EstHorizontal(int w, int h) const;
    void Centre();
    bool IsFull() const;

  private:
    void CalculeRatio();

    double m_Left = 0.0;
    double m_Top = 0.0;
    double m_Right = 1.0;
    double m_Bottom = 1.0;
    double m_Ratio = 1.0;
};
