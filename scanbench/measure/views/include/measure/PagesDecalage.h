/*
 * Shows three alignment measures as pages: LED bands shifted over a CCD band, two crosses a
 * distance apart, and a prescan moved over its scan. Each dialog holds its model and implements
 * that model's interface, so operator input can go to the model and the result come back through
 * slots such as SetOffset or SetShiftX. The first two share a base page that sets up its own
 * viewer, while the prescan page derives from the common dialog directly. The two pages with
 * arrows each keep a burst object, built with their own delay.
 */
#pragma once

#include "measure/DibMesureDialog.h"
#include "measure/OutilsDecalage.h"
#include "measure/RafaleDecalage.h"

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// A measurement page that builds and sizes its own viewer (pan, zoom, snap and
// point pick only) over its photo frame, with the message line always shown.
class CDibMesurePageVuePropre : public CDibMesureDialog
{
    Q_OBJECT

  public:
    static constexpr unsigned OUTILS_PROPRES = 0x66;

    CDibMesurePageVuePropre(unsigned templateId, CDibMesure* mesure, QWidget* parent);

    // Neither page derived from this class overrides the resize, so a change here reaches both the
    // LED/CCD page and the perforation page.
    void OnSheetSize(unsigned type, int largeur, int hauteur) override;

  protected:
    // The shared initialisation, aDeplacer joining the move list.
    void InitialiseVuePropre(const std::vector<int>& aDeplacer);
    QLineEdit* Boite(int id, int x, int y, int w, int h);
};

// Template 226: both LED bands shifted with arrows over the CCD band.
class CDibMesureOffsetLedCcdDialog : public CDibMesurePageVuePropre, public CDibMesureOffsetLedCcdInterface
{
    Q_OBJECT

  public:
    static constexpr unsigned MODELE = 226;
    static constexpr std::uintptr_t TIMER_FLECHES = 1;
    static constexpr int DELAI_MS = 200;
    enum : int
    {
        ID_DROITE = 1529,
        ID_GAUCHE = 1530,
        ID_DECALAGE = 1418,
        ID_EXEMPLE = 1682,
    };

    CDibMesureOffsetLedCcdDialog(CDibMesureOffsetLedCcd* mesure, QWidget* parent = nullptr);
    ~CDibMesureOffsetLedCcdDialog() override;

    bool OnInitDialog() override;
    bool OnQueryCancel() override;
    void OnFleche(int dx);

    void Refresh() override { RefreshView(false); }
    // SetInstructions also exists in the page base; this override joins the two, so a text sent
    // through the interface reaches the page's message line.
    void SetInstructions(const std::string& texte) override { CDibMesureDialog::SetInstructions(texte); }
    void SetOffset(int decalage) override;

    const CRafaleDecalage& Donne_Rafale() const { return m_Rafale; }

  protected:
    void OnTimer(std::uintptr_t id) override;

  private:
    // The shift is kept in the model, whose Donne_Decalage() negates it: a raw x of 3 reads as -3.
    // Check which of the two signs is in hand before showing or comparing a value.
    CDibMesureOffsetLedCcd* m_pOffset;
    // DELAI_MS is a static constant, so this initialiser does not depend on member order; changing
    // the constant changes the burst with it.
    CRafaleDecalage m_Rafale{DELAI_MS};
};

// Template 228: two crosses, frame bottom and perforation top, and their distance.
class CDibMesureOffsetPerfoDialog : public CDibMesurePageVuePropre, public CDibMesureOffsetPerfoInterface
{
    Q_OBJECT

  public:
    static constexpr unsigned MODELE = 228;
    enum : int
    {
        ID_CROIX1 = 1584,
        ID_CROIX2 = 1585,
        // The label ids run against the cross ids: 1584 + 2 gives 1586, which is the label of
        // cross 2, not of cross 1. Use the names rather than an offset from the cross id.
        ID_LABEL2 = 1586,
        ID_LABEL1 = 1587,
        // The LED/CCD page uses 1418 too, for ID_DECALAGE. Ids are scoped by their dialog class,
        // so take the one belonging to the page at hand.
        ID_DISTANCE = 1418,
    };

    CDibMesureOffsetPerfoDialog(CDibMesureOffsetPerfo* mesure, QWidget* parent = nullptr);
    ~CDibMesureOffsetPerfoDialog() override;

    bool OnInitDialog() override;
    bool OnQueryCancel() override;
    void ChoisitCroix(int croix);
    int Donne_CroixChoisie() const { return m_Croix; }

    void Refresh() override { RefreshView(false); }
    void SetInstructions(const std::string& texte) override { CDibMesureDialog::SetInstructions(texte); }
    void SetOffset(int distance) override;
    void ShowFirstCross(bool visible) override;
    void ShowSecondCross(bool visible) override;

  protected:
    void AvisVue(unsigned message, quintptr wParam, qintptr lParam) override;

  private:
    CDibMesureOffsetPerfo* m_pPerfo;
    int m_Croix = 0;
    // Both labels are null until the page sets them, so code that may run earlier has to test them
    // first.
    QLabel* m_pLabel1 = nullptr;
    QLabel* m_pLabel2 = nullptr;
};

// Template 225: the prescan moved over the scan with arrows, blended at the
// slider's opacity.
class CDibMesurePrescanScanDialog : public CDibMesureDialog, public CDibMesurePrescanScanInterface
{
    Q_OBJECT

  public:
    static constexpr unsigned MODELE = 225;
    static constexpr std::uintptr_t TIMER_FLECHES = 1;
    static constexpr int DELAI_MS = 100;
    enum : int
    {
        ID_OPACITE = 1501,
        ID_POURCENT = 1438,
        ID_HAUT = 1527,
        ID_BAS = 1528,
        ID_DROITE = 1529,
        ID_GAUCHE = 1530,
        ID_CENTRE = 1531,
        ID_SHIFT_X = 1657,
        ID_SHIFT_Y = 1442,
    };

    CDibMesurePrescanScanDialog(CDibMesurePrescanScan* mesure, QWidget* parent = nullptr);
    ~CDibMesurePrescanScanDialog() override;

    bool OnInitDialog() override;
    void OnSheetSize(unsigned type, int largeur, int hauteur) override;
    // The model counts dy upwards: DecaleHaut(2) is Decale(0, 2) and DecaleBas(2) is Decale(0,
    // -2), the reverse of rows counted down a screen.
    void OnFleche(int dx, int dy);
    void OnCentre();
    // The slider moved (a drag let go): its step applied.
    void OnOpaciteDeplacee();

    void Refresh() override { RefreshView(false); }
    void SetInstructions(const std::string& texte) override { CDibMesureDialog::SetInstructions(texte); }
    void SetShiftX(int x) override;
    void SetShiftY(int y) override;

    // Null until the page has set its slider.
    QSlider* Donne_Curseur() const { return m_pCurseur; }
    const CRafaleDecalage& Donne_Rafale() const { return m_Rafale; }

  protected:
    void OnTimer(std::uintptr_t id) override;

  private:
    void AffichePourcent();

    CDibMesurePrescanScan* m_pPrescan;
    // Built with 100 ms here, half the LED/CCD page's 200.
    CRafaleDecalage m_Rafale{DELAI_MS};
    QSlider* m_pCurseur = nullptr;
    bool m_bInitialise = false;
};
