#pragma once

#include "measure/DibMesure.h"
#include "measure/DibMesureInterface.h"

#include "platform/Rect.h"

#include <array>
#include <memory>
#include <string>

class CDib;
class CDibMark;

// A scanned sharpness target with its three measured zones (top, middle,
// bottom) framed, the figures the engine computed for them, their mean and the
// sharpness maximum expected for the film (0 when none is known).
class CDibMesureSharp : public CDibMesure
{
  public:
    CDibMesureSharp(CDib* image, const CRect& zone1, const CRect& zone2, const CRect& zone3);
    ~CDibMesureSharp() override;

    void Affecte_Nettete1(double nettete) { AffecteNettete(0, nettete); }
    void Affecte_Nettete2(double nettete) { AffecteNettete(1, nettete); }
    void Affecte_Nettete3(double nettete) { AffecteNettete(2, nettete); }
    double Donne_Nettete1() const { return m_Nettete[0]; }
    double Donne_Nettete2() const { return m_Nettete[1]; }
    double Donne_Nettete3() const { return m_Nettete[2]; }
    double Donne_NetteteMoyenne() const { return m_Moyenne; }
    double Donne_NetteteMax() const { return m_Max; }
    void Affecte_NetteteMax(double max) { m_Max = max; }
    // Zone 1 to 3; a zone with an empty rectangle is hidden.
    const CDibMark& Donne_MarqueZone(int zone) const { return *m_Zones[static_cast<std::size_t>(zone - 1)]; }

  private:
    void AffecteNettete(int zone, double nettete);

    std::array<std::unique_ptr<CDibMark>, 3> m_Zones;
    std::array<double, 3> m_Nettete{};
    double m_Moyenne = 0.0;
    double m_Max = 0.0;
};

// What the coef G model reports beyond the base slots.
class CDibMesureCoefGSharpInterface : public CDibMesureInterface
{
  public:
    virtual void SetCoefG(double) {}
    virtual void SetMeasuredDistance(double) {}
    virtual void SetExpectedDistance(double) {}
    // Declared for the tools; nothing gives them a meaning.
    virtual void Reserve3(double) {}
    virtual void Reserve4(double) {}
};

// The sharpness target with the magnification of the optics: the distance
// measured between two reference crosses over the distance expected for the
// film format. The coefficient is the model's value, which the engine reads.
class CDibMesureCoefGSharp : public CDibMesureSharp
{
  public:
    static constexpr const char* TEXTE_ATTENDUE = "Nothing set :\n1- Enter the expected distance in pixels\n";
    static constexpr const char* TEXTE_MAX = "2- Enter the sharpness Max for this film\n";

    CDibMesureCoefGSharp(CDib* image, const CRect& zone1, const CRect& zone2, const CRect& zone3,
                         CDibMesureCoefGSharpInterface* interface);
    ~CDibMesureCoefGSharp() override;

    void Affecte_InterfaceOutil(CDibMesureCoefGSharpInterface* interface);
    // The instructions, the distances and the coefficient reported again.
    void UpdateInstructions(int etat);
    void Affecte_DistanceAttendue(double distance);
    void Affecte_Distance(double distance);
    double Donne_Distance() const { return m_Distance; }
    double Donne_DistanceAttendue() const { return m_DistanceAttendue; }
    // Measured over expected, as last shown on a page; 0 without an expected distance.
    double Donne_CoefG() const { return Donne_Valeur(); }
    int Donne_Etat() const { return m_Etat; }

  private:
    // The coefficient follows both distances.
    void Recalcule();

    CDibMesureCoefGSharpInterface* m_pOutil;
    double m_Distance = 0.0;
    double m_DistanceAttendue = 0.0;
    int m_Etat = 0;
};

class CDibMesureWhiteEdgeInterface : public CDibMesureInterface
{
  public:
    virtual void SetOffset(int) {}
};

// A 120 frame: a location mark on the start of its white edge gives the edge's
// distance from the picture's nearer top or bottom side; beside it the three
// zones' sharpness figures as the engine sets them.
class CDibMesureWhiteEdge : public CDibMesureSharp
{
  public:
    static constexpr int ICONE_REPERE = 219;
    static constexpr const char* TEXTE_RIEN =
        "Nothing set :\n1- Set the location mark on starting white edge";
    static constexpr const char* TEXTE_PLACE = "Cross set :\n1- The distance is computed";

    CDibMesureWhiteEdge(CDib* image, const CRect& zone1, const CRect& zone2, const CRect& zone3,
                        CDibMesureWhiteEdgeInterface* interface);
    ~CDibMesureWhiteEdge() override;

    void Affecte_InterfaceOutil(CDibMesureWhiteEdgeInterface* interface);
    void Reinitialise();
    void Actualise(int etape);
    void Affecte_Repere(int x, int y);
    void Affecte_Mesure1(double mesure) { AffecteMesure(0, mesure); }
    void Affecte_Mesure2(double mesure) { AffecteMesure(1, mesure); }
    void Affecte_Mesure3(double mesure) { AffecteMesure(2, mesure); }
    double Donne_Mesure1() const { return m_Mesures[0]; }
    double Donne_Mesure2() const { return m_Mesures[1]; }
    double Donne_Mesure3() const { return m_Mesures[2]; }
    // The mean of the three.
    double Donne_Mesure4() const { return m_Mesures[3]; }
    int Donne_Offset() const { return m_Offset; }
    bool EstPlace() const { return m_bPlace; }
    const CDibMark& Donne_Repere() const { return *m_Repere; }
    // Four spare marks, hidden and out of the mark list: nothing draws or places them.
    static constexpr int NB_MARQUES_VIERGES = 4;
    const CDibMark& Donne_MarqueVierge(int i) const { return *m_Vierges.at(static_cast<std::size_t>(i)); }

  private:
    void AffecteMesure(int i, double mesure);

    CDibMesureWhiteEdgeInterface* m_pOutil;
    std::unique_ptr<CDibMark> m_Repere;
    std::array<std::unique_ptr<CDibMark>, NB_MARQUES_VIERGES> m_Vierges;
    int m_Offset = 0;
    bool m_bPlace = false;
    std::array<double, 4> m_Mesures{};
};

class CDibMesureCodeBarLensInterface : public CDibMesureInterface
{
  public:
    virtual void SetTopOffset(int) {}
    virtual void SetBottomOffset(int) {}
    virtual void ShowTopCross(bool) {}
    virtual void ShowBottomCross(bool) {}
};

// The DX barcode lens check: a cross on the top edge of the DX code and one on
// its bottom edge give their distances from the picture's top and bottom sides.
class CDibMesureCodeBarLens : public CDibMesure
{
  public:
    static constexpr int ICONE_HAUT = 219;
    static constexpr int ICONE_BAS = 218;
    static constexpr const char* TEXTE_RIEN =
        "Nothing set :\n1- Set the cross on the top DX Code interface (see example)\n2- Set the cross on the "
        "bottom DX Code interface (see example) ";
    static constexpr const char* TEXTE_HAUT = "Top DX Offset is computed\n";
    static constexpr const char* TEXTE_BAS = "Bottom DX Offset is computed\n";

    CDibMesureCodeBarLens(CDib* image, CDibMesureCodeBarLensInterface* interface);
    ~CDibMesureCodeBarLens() override;

    void Affecte_InterfaceOutil(CDibMesureCodeBarLensInterface* interface);
    void Reset();
    void PlaceTop(int x, int y);
    void PlaceBottom(int x, int y);
    void UpdateResults();
    bool EstComplet() const;
    // The top offset, then the bottom one.
    int Donne_Mesure1() const { return m_Haut; }
    int Donne_Mesure2() const { return m_Bas; }
    void Affecte_HauteurDX(double hauteur) { m_HauteurDX = hauteur; }
    double Donne_HauteurDX() const { return m_HauteurDX; }
    int Donne_Etat() const { return m_Etat; }
    const CDibMark& Donne_CroixHaut() const { return *m_CroixHaut; }
    const CDibMark& Donne_CroixBas() const { return *m_CroixBas; }

  private:
    CDibMesureCodeBarLensInterface* m_pOutil;
    std::unique_ptr<CDibMark> m_CroixHaut;
    std::unique_ptr<CDibMark> m_CroixBas;
    int m_Etat = 0;
    int m_Haut = 0;
    int m_Bas = 0;
    double m_HauteurDX = 0.0;
};
