#pragma once

#include "toolbase/Purify.h"

// The limit radius of one whole degree of the chroma plane.
class CBoundaryValue : public CPurify
{
  public:
    static constexpr float VALEUR_MAX = 150.0f;

    CBoundaryValue(bool set = false, int angle = 0, float value = 0.0f);
    CBoundaryValue(const CBoundaryValue& other);
    CBoundaryValue& operator=(const CBoundaryValue& other);
    ~CBoundaryValue() override;

    // Stores the flag, the angle modulo 360 and the value held to 0..150; returns the former value.
    float Affecte(bool set, int angle, float value);

    bool EstVrai() const { return m_bVrai; }
    int Donne_Angle() const { return m_Angle; }
    float Donne() const { return m_Valeur; }

    bool operator<(const CBoundaryValue& other) const { return m_Angle < other.m_Angle; }
    bool operator==(const CBoundaryValue& other) const { return m_Angle == other.m_Angle; }

  private:
    bool m_bVrai;
    int m_Angle;
    float m_Valeur;
};

// How far from neutral a pixel's colour may lie, for each hue angle: sparse limits
// read from the boundary file and interpolated around the circle, plus the bounds
// of the pixel weight derived from them.
class CBoundary : public CPurify
{
  public:
    static constexpr int NB_ANGLES = 360;
    static constexpr float VALEUR_ANGLE_0 = 40.0f;

    CBoundary();
    CBoundary(const CBoundary& other);
    CBoundary& operator=(const CBoundary& other);
    ~CBoundary() override;

    // Angles from -360 upwards.
    bool EstVrai(int angle) const;
    float Donne(int angle) const;
    // Angles 0 to 359; others are ignored (answer 0).
    float Affecte(bool set, int angle, float value);

    void Affecte_PCmin(float value) { m_PCmin = value; }
    void Affecte_PCmax(float value) { m_PCmax = value; }
    float Donne_PCmin() const { return m_PCmin; }
    float Donne_PCmax() const { return m_PCmax; }

    // Section name followed by number; always true. Limits set before stay set.
    bool Lecture_INI(const char* file, const char* name, int number);
    void Sauvegarde_INI(const char* file, const char* name, int number) const;
    void Calcul();

    // Chroma (offsets of r, g and b from the pixel's grey) in the plane and back.
    static void CompToXY(int r, int g, int b, double& x, double& y);
    static void CompToPol(int r, int g, int b, int& angle, double& radius);
    static int CalculAngle(int x, int y);
    static void XYToComp(double x, double y, int& r, int& g, int& b);

  private:
    static int Normalise(int angle) { return ((angle % NB_ANGLES) + NB_ANGLES) % NB_ANGLES; }

    float m_PCmin = 0.0f;
    float m_PCmax = 1.0f;
    CBoundaryValue m_Valeurs[NB_ANGLES];
};
