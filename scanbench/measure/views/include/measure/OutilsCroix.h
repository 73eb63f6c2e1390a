/*
 * Checks a cross found by a search in a picture: the operator either accepts the position or marks
 * another one. The model keeps the expected, found and operator positions with the search
 * rectangle, and holds a pointer to an interface of drawing slots. The dialog is both a page and
 * an implementation of that interface, so it can hold the model and also be the target the model
 * draws through. The page base stands first in its base list because Qt's moc needs the QObject
 * side there.
 */
#pragma once

#include "measure/DibMesure.h"
#include "measure/DibMesureDialog.h"
#include "measure/DibMesureInterface.h"

#include "platform/Point.h"
#include "platform/Rect.h"

#include <string>

// Every slot has an empty body, so an implementer overrides just the drawings it can show.
class CDibMesureCrossFinderInterface : public CDibMesureInterface
{
  public:
    virtual void DrawOperatorCross(const CPoint*) {}
    virtual void DrawExpectedCross(const CPoint*) {}
    virtual void DrawFoundCross(const CPoint*) {}
    virtual void DrawSearchRect(const CRect*) {}
    // No caller gives these a meaning.
    virtual bool Reserve17() { return false; }
    virtual void Reserve18() {}
};

// A cross the search was not sure of: the found position shown in blue, and
// the operator's click at the real cross's centre, shown in green.
class CDibMesureCrossFinder : public CDibMesure
{
  public:
    // Adjacent literals join into one string: a line breaks in the message only at \n, and each
    // piece has to carry its own space at the seam.
    static constexpr const char* TEXTE_RECHERCHE =
        "ScanBench searchs for the cross defined in th window tab.\nIt is not sure that the found position, "
        "materialized by a blue cross is correct.\nPlease check that the blue cross is superposed with the "
        "searched "
        "cross (the black or the white one) and click OK if correct.\nIf not, click on the + button and "
        "click on "
        "the center of the black or white searched cross";
    static constexpr const char* TEXTE_OPERATEUR =
        "ScanBench did not find the cross (the black or the white one) . You place the green cross to "
        "materialize "
        "the cross ScanBench has to find.\nRefine position or click OK to accept";

    // attendue and trouvee have the same type, so swapping them still compiles. The operator's
    // position is not a parameter; it starts at (0, 0).
    CDibMesureCrossFinder(CDib* image, CPoint attendue, const CRect& recherche, CPoint trouvee,
                          CDibMesureCrossFinderInterface* interface);

    void UpdateInstructions(int etat);
    void OnOperatorClick(CPoint point);
    // Raises the flag without touching m_Operateur. If no click came before, EstPlace() is then
    // true while Donne_PositionOperateur() still returns (0, 0), so the flag alone does not prove
    // that a click was made.
    void Valide() { m_bPlace = true; }
    bool EstPlace() const { return m_bPlace; }
    CPoint Donne_PositionOperateur() const { return m_Operateur; }
    CPoint Donne_PositionAttendue() const { return m_Attendue; }
    CPoint Donne_PositionTrouvee() const { return m_Trouvee; }
    // A reference into the model, valid as long as the model lives; the positions above are
    // returned as copies.
    const CRect& Donne_Recherche() const { return m_Recherche; }
    int Donne_Etat() const { return m_Etat; }
    void Affecte_InterfaceCroix(CDibMesureCrossFinderInterface* interface);

  private:
    CPoint m_Attendue;
    CPoint m_Operateur{0, 0};
    CPoint m_Trouvee;
    CRect m_Recherche;
    int m_Etat = 0;
    bool m_bPlace = false;
    CDibMesureCrossFinderInterface* m_pOutil;
};

// Template 291: the picture with its crosses drawn in, "+" to place the real one.
class CDibMesureCrossFinderDialog : public CDibMesureDialog, public CDibMesureCrossFinderInterface
{
    Q_OBJECT

  public:
    static constexpr unsigned MODELE = 291;
    enum : int
    {
        ID_PLUS = 1584,
        ID_ATTENDUE = 1597,
        ID_MESUREE = 1599,
    };

    CDibMesureCrossFinderDialog(CDibMesureCrossFinder* mesure, QWidget* parent = nullptr);
    ~CDibMesureCrossFinderDialog() override;

    bool OnInitDialog() override;
    void OnSheetSize(unsigned type, int largeur, int hauteur) override;
    bool OnQueryCancel() override { return true; }
    int Donne_LargeurPlume() const { return m_nPlume; }
    int Donne_TailleCroix() const { return m_nTaille; }

    void Refresh() override { RefreshView(false); }
    // The qualified name sends the interface's call on to the page's own method; unqualified, it
    // would call this override again without end.
    void SetInstructions(const std::string& texte) override { CDibMesureDialog::SetInstructions(texte); }
    void DrawOperatorCross(const CPoint* point) override;
    void DrawExpectedCross(const CPoint* point) override;
    void DrawFoundCross(const CPoint* point) override;
    void DrawSearchRect(const CRect* rect) override;

  protected:
    void AvisVue(unsigned message, quintptr wParam, qintptr lParam) override;

  private:
    void Croix(const CPoint* point, int demiBras, unsigned long couleur);

    CDibMesureCrossFinder* m_pCroix;
    bool m_bInitialise = false;
    int m_nPlume = 1;
    int m_nTaille = 5;
};
