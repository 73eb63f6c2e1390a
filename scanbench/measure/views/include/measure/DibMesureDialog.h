#pragma once

#include "measure/DibMesureInterface.h"

#include "shell/ControlId.h"
#include "shell/PropertyPageSizable.h"

#include <QtGlobal>

#include <memory>
#include <string>

class CDibMesure;
class CSmartDibZoomDial;
class QPushButton;
class QWidget;

// The page of a measurement tool: its model's image in a zoom view over the
// photo frame, zoom and pan buttons under it, and whatever the model reports
// shown in the page's controls. The model stays the caller's.
class CDibMesureDialog : public CPropertyPageSizable, public CDibMesureInterface
{
    Q_OBJECT

  public:
    static constexpr unsigned MODELE_IMAGE = 223;
    enum : int
    {
        ID_CADRE_PHOTO = 1500,
        ID_ZOOM = 1532,
        ID_DEPLACEMENT = 1533,
        ID_MESSAGE = 1441,
        ID_R = 1606,
        ID_G = 1608,
        ID_B = 1607,
        ID_X = 1809,
        ID_Y = 1810,
        ID_DX = 1811,
        ID_DY = 1812,
    };
    static constexpr unsigned OUTILS_PERMIS = 0x1E7;
    static constexpr double ZOOM_MIN = 0.0075;

    // The plain page is template 223; tool pages build their own template.
    CDibMesureDialog(unsigned templateId, CDibMesure* mesure, QWidget* parent = nullptr);
    ~CDibMesureDialog() override;

    bool OnInitDialog() override;
    void CreateViewer(unsigned outilsPermis = OUTILS_PERMIS);
    void RefreshView(bool reinitialise);
    // Ignores a null model or one without a valid image.
    void SetModel(CDibMesure* mesure);
    void OnSheetSize(unsigned type, int largeur, int hauteur) override;
    // Moves the zoom and pan buttons, which follow the photo frame's centre.
    virtual void MoveButtons(int dx, int dy);
    bool SelectPointTool();
    bool SelectMarkToolA();
    bool SelectMarkToolB();

    CSmartDibZoomDial* Donne_Vue() const { return m_pVue; }
    CDibMesure* Donne_Modele() const { return m_pMesure; }
    int Donne_LargeurEnAttente() const { return m_nLargeurEnAttente; }

    void Refresh() override;
    void SetInstructions(const std::string& texte) override;
    void SetR(const std::string& texte) override { Texte(ID_R, texte); }
    void SetG(const std::string& texte) override { Texte(ID_G, texte); }
    void SetB(const std::string& texte) override { Texte(ID_B, texte); }
    void SetX(const std::string& texte) override { Texte(ID_X, texte); }
    void SetY(const std::string& texte) override { Texte(ID_Y, texte); }
    void SetDX(const std::string& texte) override { Texte(ID_DX, texte); }
    void SetDY(const std::string& texte) override { Texte(ID_DY, texte); }

  protected:
    // A child of the page placed where its template puts it, tagged with its id.
    template <class W> W* Place(W* controle, int id, int x, int y, int w, int h)
    {
        controle->setParent(this);
        controle->setGeometry(x, y, w, h);
        if (id != 0)
            SetControlId(*controle, id);
        return controle;
    }
    void Affecte_TailleActive(bool active) { m_bTailleActive = active; }
    void OnAvisVue(unsigned message, quintptr wParam, qintptr lParam);
    virtual void AvisVue(unsigned message, quintptr wParam, qintptr lParam);
    void Texte(int id, const std::string& texte);

    QPushButton* m_pZoom;
    QPushButton* m_pDeplacement;

  private:
    void PlaceVue();

    bool m_bTailleActive = false;
    int m_nLargeurEnAttente = 0;
    CSmartDibZoomDial* m_pVue = nullptr;
    QWidget* m_pCadre;
    CDibMesure* m_pMesure;
};

// The image tool page: one picture, the pixel under the mouse, the distance
// between two marks, a quarter turn, and, when allowed, a picture loaded from disk.
class CDibMesureDibToolDialog : public CDibMesureDialog
{
    Q_OBJECT

  public:
    static constexpr unsigned MODELE = 234;
    enum : int
    {
        ID_MESURE = 1698,
        ID_ROTATION = 1699,
        ID_CHARGER = 1701,
        ID_GROUPE_ACTIONS = 1706,
        ID_GROUPE_PIXEL = 1710,
    };

    CDibMesureDibToolDialog(CDibMesure* mesure, bool chargementPermis, QWidget* parent = nullptr);
    CDibMesureDibToolDialog(unsigned templateId, CDibMesure* mesure, bool chargementPermis,
                            QWidget* parent = nullptr);
    ~CDibMesureDibToolDialog() override;

    bool OnInitDialog() override;
    void OnSheetSize(unsigned type, int largeur, int hauteur) override;
    void MoveButtons(int, int) override {}
    void ShowImage();

    void OnMesure();
    void OnRotation();
    // Opens the file dialog, then loads the chosen file.
    void OnChargeImage();
    // Loads a JPEG or BMP file as the page's own model; false, the page unchanged, when it cannot.
    bool ChargeFichier(const std::string& chemin);

    CDibMesure* Donne_MesurePage() const { return m_pMesurePage; }
    bool EstProprietaire() const { return m_MesurePossedee != nullptr; }

  protected:
    void AvisVue(unsigned message, quintptr wParam, qintptr lParam) override;

  private:
    void Construit();

    bool m_bInitialise = false;
    bool m_bChargementPermis;
    std::unique_ptr<CDibMesure> m_MesurePossedee;
    CDibMesure* m_pMesurePage;
    std::string m_Chemin;
    std::string m_NomFichier;
};
