#pragma once

#include "measure/DibMesure.h"
#include "measure/DibMesureInterface.h"

#include "platform/Point.h"
#include "platform/Rect.h"

#include <memory>
#include <string>

class CDib;
class CDibMark;

// What the LED/CCD model reports beyond the base slots.
class CDibMesureOffsetLedCcdInterface : public CDibMesureInterface
{
  public:
    virtual void SetOffset(int) {}
    // No caller gives these a meaning.
    virtual void Reserve14(int) {}
    virtual void Reserve15(int) {}
};

// The two LED bands of a calibration picture shifted sideways over its CCD
// band until they line up; the engine reads the shift with the opposite sign.
// The model's image (the caller's) shows the composition; the bands are always
// cut from a copy of the picture taken at construction.
class CDibMesureOffsetLedCcd : public CDibMesure
{
  public:
    CDibMesureOffsetLedCcd(CDib* image, const CRect& led1, const CRect& ccd, const CRect& led2,
                           CDibMesureOffsetLedCcdInterface* interface);
    ~CDibMesureOffsetLedCcd() override;

    void Affecte_InterfaceOutil(CDibMesureOffsetLedCcdInterface* interface);
    void Compose();
    void Actualise() { Compose(); }
    void Decale(int dx, int dy);
    void DecaleDroite(int n) { Decale(n, 0); }
    void DecaleGauche(int n) { Decale(-n, 0); }
    int Donne_Decalage() const { return -m_Decalage.x; }
    bool EstDecale() const { return m_Decalage.x != 0; }
    CPoint Donne_DecalageBrut() const { return m_Decalage; }

  private:
    CDibMesureOffsetLedCcdInterface* m_pOutil;
    std::unique_ptr<CDib> m_Source;
    CRect m_Led1;
    CRect m_Ccd;
    CRect m_Led2;
    CPoint m_Decalage{0, 0};
};

class CDibMesureOffsetPerfoInterface : public CDibMesureInterface
{
  public:
    virtual void SetOffset(int) {}
    virtual void ShowFirstCross(bool) {}
    virtual void ShowSecondCross(bool) {}
};

// The distance in rows between the bottom of an APS frame (first cross) and
// the top of its perforation (second cross).
class CDibMesureOffsetPerfo : public CDibMesure
{
  public:
    static constexpr int ICONE_CROIX1 = 219;
    static constexpr int ICONE_CROIX2 = 218;

    CDibMesureOffsetPerfo(CDib* image, CDibMesureOffsetPerfoInterface* interface);
    ~CDibMesureOffsetPerfo() override;

    void Affecte_InterfaceOutil(CDibMesureOffsetPerfoInterface* interface);
    void Reinitialise();
    void Actualise(int etape);
    void Affecte_Croix1(int x, int y);
    void Affecte_Croix2(int x, int y);
    int Donne_Distance() const { return m_Distance; }
    bool SontCroixPlacees() const;
    CDibMark& Donne_Croix1() { return *m_Croix1; }
    CDibMark& Donne_Croix2() { return *m_Croix2; }

  private:
    CDibMesureOffsetPerfoInterface* m_pOutil;
    std::unique_ptr<CDibMark> m_Croix1;
    std::unique_ptr<CDibMark> m_Croix2;
    int m_Distance = 0;
    int m_Etape = 0;
};

class CDibMesurePrescanScanInterface : public CDibMesureInterface
{
  public:
    virtual void SetShiftX(int) {}
    virtual void SetShiftY(int) {}
};

// A prescan moved over its scan, blended at an opacity step, until a detail
// coincides; the shift is the result. The viewer shows the blend.
class CDibMesurePrescanScan : public CDibMesure
{
  public:
    static constexpr const char* INSTRUCTION =
        "1- Scroll Prescan image to match MR Scan image on a same detail";

    CDibMesurePrescanScan(CDib* scan, CDib* prescan, CDibMesurePrescanScanInterface* interface);
    ~CDibMesurePrescanScan() override;

    CDib* Donne_pDib() override { return m_Melange.get(); }
    void Affecte_InterfaceOutil(CDibMesurePrescanScanInterface* interface);
    void Actualise();
    void Decale(int dx, int dy);
    void DecaleHaut(int n) { Decale(0, n); }
    void DecaleBas(int n) { Decale(0, -n); }
    void DecaleDroite(int n) { Decale(n, 0); }
    void DecaleGauche(int n) { Decale(-n, 0); }
    void Recentre();
    void Affecte_Opacite(int pas);
    int Donne_Opacite() const { return m_Opacite; }
    CPoint Donne_Decalage() const { return m_Decalage; }

  private:
    CDibMesurePrescanScanInterface* m_pOutil;
    CDib* m_pScan;
    CDib* m_pPrescan;
    std::unique_ptr<CDib> m_Melange;
    CPoint m_Decalage{0, 0};
    int m_Opacite = 4;
};

// What a caller of the RGB/IR ratio gives it: slots 13 to 15.
class CDibMesureRatioRgbIrInterface : public CDibMesureInterface
{
  public:
    // The opacity step is below 5.
    virtual void OpaciteSousCinq(bool) {}
    // The opacity step is above 3.
    virtual void OpaciteSurTrois(bool) {}
    // The ratio, when it changed.
    virtual void Rapport(double) {}
};

// The scale of an IR picture against its RGB picture: two marks on crosses
// near the left and right borders of each, the ratio of the two distances.
class CDibMesureRatioRgbIr : public CDibMesure
{
  public:
    static constexpr const char* TEXTE_CALCULE = "The Ratio is computed";
    static constexpr const char* TEXTE_RIEN = "Nothing set :\n1- Put marks on the IR and RGB crosse's center "
                                              "(nearest of the left and right border's image)\n";

    CDibMesureRatioRgbIr(CDib* rgb, CDib* ir, CDibMesureRatioRgbIrInterface* interface);
    ~CDibMesureRatioRgbIr() override;

    CDib* Donne_pDib() override { return m_Melange.get(); }
    void Actualise(int etape);
    // Marks 1 and 3 stay in the left half, 2 and 4 in the right half.
    void Affecte_Marque1(int x, int y) { Place(0, x, y); }
    void Affecte_Marque2(int x, int y) { Place(1, x, y); }
    void Affecte_Marque3(int x, int y) { Place(2, x, y); }
    void Affecte_Marque4(int x, int y) { Place(3, x, y); }
    void Affecte_Opacite(int pas);
    CDibMark& Donne_MarqueRatio(int i) { return *m_Marques[static_cast<std::size_t>(i)]; }

  private:
    void Place(int i, int x, int y);

    CDibMesureRatioRgbIrInterface* m_pOutil;
    std::unique_ptr<CDibMark> m_Marques[4];
    CDib* m_pIr;
    std::unique_ptr<CDib> m_Melange;
    int m_Etape = 0;
    CPoint m_Decalage{0, 0};
    int m_Opacite = 4;
};
