#pragma once

#include "measure/DoubleBuffer.h"
#include "measure/MeasureVector.h"

#include "platform/Point.h"
#include "platform/Rect.h"
#include "platform/Size.h"

#include <string>

class CDib;

// A rectangle of doubles cut out of a picture by channel (row 0 at the top),
// or built empty: profiles, extrema, histograms, local contrast and grey
// pictures of the measurements. Values are read by linear index x + y × width,
// bounded by the buffer only.
class CMeasureImage
{
  public:
    explicit CMeasureImage(int width = 0, int height = 0);
    explicit CMeasureImage(CSize size);
    // The source's values inside area (the whole source when null).
    CMeasureImage(const CMeasureImage& source, const CRect* area = nullptr);
    CMeasureImage(CMeasureImage&& source) noexcept;
    // Channel 'A' blue + green + red, 'B' blue, 'G' or 'V' green, 'R' red,
    // 'L' luminance (either case) of a 24-bit picture; the byte of an 8-bit
    // one; any other depth gives an empty image.
    CMeasureImage(const CDib& dib, char channel, const CRect* area = nullptr);
    CMeasureImage& operator=(const CMeasureImage& other);
    CMeasureImage& operator=(CMeasureImage&& other) noexcept;

    // Fresh values are 0.0; false when the image is empty or could not be had.
    bool SetSize(int width, int height);
    // The same without clearing the values: for a caller that writes every one of them.
    bool SetSizeForOverwrite(int width, int height);
    void Affecte_Nom(const std::string& name) { m_Nom = name; }
    const std::string& Donne_Nom() const { return m_Nom; }

    int Donne_Largeur() const { return m_Largeur; }
    int Donne_Hauteur() const { return m_Hauteur; }
    int Donne_Nombre() const { return m_Valeurs.Donne_Nombre(); }
    CSize Donne_Taille() const { return {m_Largeur, m_Hauteur}; }
    CRect Donne_Rect() const { return {0, 0, m_Largeur, m_Hauteur}; }
    double Donne_Valeur(int x, int y) const { return m_Valeurs.Donne_Valeur(Index(x, y)); }
    double Donne_Valeur(int index) const { return m_Valeurs.Donne_Valeur(index); }
    double* Donne_pValeur(int x, int y) const { return m_Valeurs.Donne_pValeur(Index(x, y)); }
    double* Donne_pValeurIndex(int index) const { return m_Valeurs.Donne_pValeur(index); }
    void Affecte_Valeur(int x, int y, double value) { *Donne_pValeur(x, y) = value; }
    int Fill(double value) { return m_Valeurs.Fill(value); }

    double Donne_Maximum(CPoint* position = nullptr) const;
    double Donne_Minimum(CPoint* position = nullptr) const;
    double Donne_Somme() const;
    double Donne_Moyenne() const;
    int AddConstant(double constant);
    int MultiplyBy(double factor);
    int Abs();
    // [min, max] onto [low, high]; a flat image is left as it is.
    void Normalize(double low, double high);

    CMeasureVector Donne_Ligne(int y) const;
    CMeasureVector Donne_Colonne(int x) const;
    CMeasureVector Donne_MinimumParColonne() const;
    CMeasureVector Donne_MaximumParColonne() const;
    CMeasureVector Donne_SommeParColonne() const;
    CMeasureVector Donne_MoyenneParColonne() const;
    CMeasureVector Donne_MinimumParLigne() const;
    CMeasureVector Donne_MaximumParLigne() const;
    CMeasureVector Donne_SommeParLigne() const;
    CMeasureVector Donne_MoyenneParLigne() const;
    // high - low + 1 bins of the values truncated toward zero; empty when
    // high - low lies outside 0 … 65536.
    CMeasureVector Histogram(int low, int high) const;

    void Affecte_Ligne(const CMeasureVector& values, int y);
    void Affecte_Colonne(const CMeasureVector& values, int x);
    void InsertLigne(const CMeasureVector& values, int y);
    void InsertColonne(const CMeasureVector& values, int x);

    // Products with a pattern whose top-left corner lies at (x0, y0), over the overlap.
    double Correlation(const CMeasureImage& pattern, int x0, int y0) const;
    double MatchCount(const CMeasureImage& pattern, int x0, int y0) const;
    CMeasureImage Product(const CMeasureImage& pattern, int x0, int y0) const;

    // A grey 24-bit picture of the values (low 8 bits of each, truncated), the
    // caller's; null when it cannot be had.
    CDib* CreateDib() const;
    // The largest integer difference between each source value and its
    // neighbours (the sharpness figure of the measurements).
    void MaxLocalDifference(const CMeasureImage& source);
    int SearchPattern() const;

    double* Valeurs() const { return m_Valeurs.Valeurs(); }

  private:
    int Index(int x, int y) const { return x + y * m_Largeur; }
    bool Dimensionne(int width, int height, bool cleared);
    CRect Overlap(const CMeasureImage& pattern, int x0, int y0) const;
    // op(x, y from the overlap's corner, this value, pattern value) over the overlap.
    template <typename Op> void OverOverlap(const CMeasureImage& pattern, int x0, int y0, Op op) const;
    template <typename Better> double Extremum(CPoint* position, Better better) const;
    template <typename Fold> CMeasureVector ParColonne(Fold fold) const;
    template <typename Fold> CMeasureVector ParLigne(Fold fold) const;

    CDoubleBuffer m_Valeurs;
    int m_Largeur = 0;
    int m_Hauteur = 0;
    std::string m_Nom;
};
