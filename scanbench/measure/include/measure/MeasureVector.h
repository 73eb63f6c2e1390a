#pragma once

#include "measure/DoubleBuffer.h"

#include <cstdint>
#include <cstdio>
#include <string>

// A named vector of doubles: the profiles of the measurements, smoothed,
// differentiated, thresholded and fitted. Copies take the values only; the name
// (the curve's label when plotted) stays with its object.
class CMeasureVector
{
  public:
    explicit CMeasureVector(int count = 0, double value = 0.0);
    CMeasureVector(const CMeasureVector& other);
    CMeasureVector(CMeasureVector&& other) noexcept;
    CMeasureVector(const std::uint32_t* values, int count);
    CMeasureVector& operator=(const CMeasureVector& other);
    CMeasureVector& operator=(CMeasureVector&& other) noexcept;

    // n values of 0.0 (negative taken as 0); the old values are lost.
    void SetSize(int count);
    void Affecte_Nom(const std::string& name) { m_Nom = name; }
    const std::string& Donne_Nom() const { return m_Nom; }

    int Donne_Nombre() const { return m_Valeurs.Donne_Nombre(); }
    double Donne_Valeur(int index) const { return m_Valeurs.Donne_Valeur(index); }
    double* Donne_pValeur(int index) const { return m_Valeurs.Donne_pValeur(index); }
    double* SetValue(int index, double value);
    int Fill(double value) { return m_Valeurs.Fill(value); }
    void Ajoute(double value) { InsertValue(value, Donne_Nombre()); }

    // Element-wise over the common length; values beyond it stay.
    CMeasureVector& operator+=(const CMeasureVector& other);
    CMeasureVector& operator-=(const CMeasureVector& other);
    CMeasureVector& operator*=(const CMeasureVector& other);
    CMeasureVector operator+(const CMeasureVector& other) const;
    CMeasureVector operator-(const CMeasureVector& other) const;
    bool IsAllGreaterOrEqual(const CMeasureVector& other) const;
    bool IsAllLessOrEqual(const CMeasureVector& other) const;

    // Point operations; each returns the count.
    int Negate();
    int Invert();
    int Abs();
    int AddConstant(double constant);
    int MultiplyBy(double factor);
    int ZeroWithin(double tolerance);
    int ZeroBelow(double threshold);
    int ReplaceNonZero(const CMeasureVector& other, double factor);
    int Clamp(double low, double high);

    double Donne_Somme() const;
    double Donne_Moyenne() const;
    double Donne_Minimum(int* index = nullptr) const;
    double Donne_Maximum(int* index = nullptr) const;
    double Donne_Variance() const;
    double Donne_Variance(double centre) const;
    double Donne_EcartType() const;

    int CountCrossingsAbove(double threshold) const;
    int CountPeaks(double high, double low) const;
    int FindPeak(int n, double high) const;
    int FindPeak(int n, double high, double low) const;
    void FindLevelBounds(double ratio, int& left, int& right) const;

    void MovingAverage(int n);
    void MaxFilter(int n);
    void MinFilter(int n);
    void Derive(const CMeasureVector& source);
    void InterpolateGaps();
    void Normalize(double low, double high);
    void Upsample(const CMeasureVector& source);
    void Extract(const CMeasureVector& source, int first, int last);
    void Crop(int first, int last);
    // A position past the count appends at the end.
    void InsertValue(double value, int position);
    void InsertVector(const CMeasureVector& other, int position);

    // Least squares against the indexes; returns the fitted values.
    CMeasureVector LinearRegression(double& slope, double& intercept) const;
    // Magnitude spectrum of the first 2^k values (the largest power of two not
    // above the count), unscaled, no window.
    CMeasureVector FftMagnitude(CMeasureVector* real = nullptr, CMeasureVector* imaginary = nullptr) const;

    // One "%.3lf" line per value, in the C numeric convention whatever the locale.
    bool SaveToFile(const std::string& path) const;
    bool LoadFromFile(const std::string& path);
    // The whole vector on one line, each value followed by ';'.
    void WriteToTextFile(std::FILE* file) const;

    // The values in index order, for loops over the whole vector.
    double* Valeurs() const { return m_Valeurs.Valeurs(); }

  private:
    template <typename Op> CMeasureVector& Combine(const CMeasureVector& other, Op op);
    template <typename Op> int ForEach(Op op);
    template <typename Better> double Extremum(int* index, Better better) const;
    template <typename Better> void WindowFilter(int n, Better better);
    template <typename Closes> int FindPeakWhere(int n, double high, Closes closes) const;

    CDoubleBuffer m_Valeurs;
    std::string m_Nom;
};
