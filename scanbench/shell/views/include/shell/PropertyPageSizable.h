#pragma once

#include "shell/MessageLine.h"

#include "platform/window.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class CPropertySheetSizable;
class WindowBridge;

// A page with a message line: a warning shown with a beep that, with
// auto-hide on, clears itself after the delay.
class CPropertyPageMsg : public QWidget
{
    Q_OBJECT

  public:
    explicit CPropertyPageMsg(unsigned templateId = 0, QWidget* parent = nullptr);
    ~CPropertyPageMsg() override;

    // Initialises the page (a modeless page shows itself).
    virtual bool Create();
    virtual bool OnInitDialog();

    // What a sheet tells its pages: OnInitDialog once, when the page is first
    // shown; OnSetActive each time it becomes the active page; OnKillActive when
    // the operator leaves it, false keeping the page shown.
    bool InitialiseUneFois();
    bool EstInitialise() const { return m_bInitialise; }
    virtual bool OnSetActive();
    virtual bool OnKillActive();

    void AfficheMessage(const std::string& texte);
    // The text of the program's string table.
    void AfficheMessage(unsigned idChaine);
    void EffaceMessage();
    // Makes the control of that id the message line; the control, or null.
    QWidget* Affecte_ControleCourant(int controlId);
    void Affecte_MasquageAuto(bool actif);
    void Affecte_Delai(int millisecondes);

    unsigned Donne_IdModele() const { return m_IdModele; }
    QWidget* Donne_ControleMessage() const { return m_Controle.data(); }
    HWND Donne_Fenetre() const;

  protected:
    void Affecte_IdControleMessage(int controlId) { m_IdControle = controlId; }
    virtual void OnTimer(std::uintptr_t id);
    // Every other message of the page's window, on the GUI thread: the driver's
    // notifications (WM_APP + 1 to + 11) to a page that made itself the scanner's
    // message window, and what the page posts itself.
    virtual void OnMessage(const MSG& message);

  private:
    class Controle;
    void Cherche();

    unsigned m_IdModele;
    bool m_bInitialise = false;
    int m_IdControle = 0;
    QPointer<QWidget> m_Controle;
    std::unique_ptr<WindowBridge> m_Pont;
    std::unique_ptr<Controle> m_Adaptateur;
    std::unique_ptr<CMessageLine> m_Ligne;
};

// A zoomable image view that a sizable page forwards the mouse wheel to.
class IVueZoom
{
  public:
    static constexpr int OUTIL_ZOOM = 4;

    virtual int Donne_ModeOutil() const = 0;
    virtual void Affecte_ModeOutil(int mode) = 0;
    // point: in the view's client coordinates; a negative delta zooms out.
    virtual void OnMouseWheel(unsigned flags, int delta, QPoint point) = 0;
    virtual QWidget* Donne_Widget() = 0;

  protected:
    ~IVueZoom() = default;
};

// A page whose controls follow its sheet's size: absolutely placed children
// moved or grown by the sheet's deltas, and the wheel forwarded to its views.
class CPropertyPageSizable : public CPropertyPageMsg
{
    Q_OBJECT

  public:
    explicit CPropertyPageSizable(unsigned templateId = 0);

    // The sheet's new client size; derived pages take GetSizeDelta of the sheet.
    virtual void OnSheetSize(unsigned type, int largeur, int hauteur);
    // The sheet shows this page.
    bool OnSetActive() override;
    // The sheet asks its current page before it closes by Cancel, Escape or the close box.
    virtual bool OnQueryCancel() { return true; }

    void MoveControls(int dx, int dy);
    void ResizeControls(int dx, int dy);
    void MoveDlgItem(int id, int dx, int dy);
    void ResizeDlgItem(int id, int dx, int dy);
    static void MoveControl(QWidget* controle, int dx, int dy);
    static void ResizeControl(QWidget* controle, int dx, int dy);

    void Affecte_Feuille(CPropertySheetSizable* feuille) { m_pFeuille = feuille; }
    CPropertySheetSizable* Donne_Feuille() const { return m_pFeuille; }

    std::vector<int> m_vIdsADeplacer;
    std::vector<int> m_vIdsARedimensionner;
    std::vector<IVueZoom*> m_vVuesZoom; // not owned

  protected:
    void wheelEvent(QWheelEvent* event) override;
    // A page that follows the sheet's size itself does not catch up when first shown.
    void Affecte_RattrapageActivation(bool actif) { m_bPremiereActivation = actif; }

  private:
    CPropertySheetSizable* m_pFeuille = nullptr;
    bool m_bPremiereActivation = true;
};
