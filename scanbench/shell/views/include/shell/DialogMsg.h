#pragma once

#include "shell/MessageLine.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <string>

class WindowBridge;

// A dialog with a message line: a warning shown with a beep, cleared by any
// timer of the dialog (after the delay when auto-hide is on). Derived dialogs
// build their controls, tag them with their ids and name the message control.
class CDialogMsg : public QDialog
{
    Q_OBJECT

  public:
    CDialogMsg(unsigned templateId, QWidget* parent);
    ~CDialogMsg() override;

    // Shows the dialog modeless after its initialisation.
    virtual bool Create();
    // Runs the dialog modal after its initialisation: IDOK or IDCANCEL.
    int DoModal();

    // Makes the control of that id the message line; the control, or null.
    QWidget* Affecte_ControleCourant(int controlId);
    void AfficheMessage(const std::string& text);
    // The text of the program's string table.
    void AfficheMessage(unsigned idChaine);
    void EffaceMessage();

    unsigned Donne_IdModele() const { return m_IdModele; }
    int Donne_IdControleMessage() const { return m_IdControle; }
    QWidget* Donne_ControleMessage() const { return m_Controle.data(); }
    // The window the dialog's timers post to.
    HWND Donne_Fenetre() const;

  protected:
    virtual bool OnInitDialog();
    virtual void OnTimer(std::uintptr_t id);
    void Affecte_IdControleMessage(int controlId) { m_IdControle = controlId; }
    CMessageLine& Donne_LigneMessage() { return *m_Ligne; }

  private:
    class Controle;

    void Cherche();

    unsigned m_IdModele;
    int m_IdControle = 0;
    QPointer<QWidget> m_Controle;
    std::unique_ptr<WindowBridge> m_Pont;
    std::unique_ptr<Controle> m_Adaptateur;
    std::unique_ptr<CMessageLine> m_Ligne;
};
