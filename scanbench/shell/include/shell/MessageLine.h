#pragma once

#include "platform/win_types.h"

#include <cstdint>
#include <string>

// The control a message line writes into; a view implements it.
class IMessageControl
{
  public:
    virtual void Montre(bool visible) = 0;
    virtual bool EstVisible() const = 0;
    virtual void AffecteTexte(const std::string& text) = 0;

  protected:
    ~IMessageControl() = default;
};

// The warning line of a dialog or a page: a text shown with a beep that may
// clear itself after a delay (timer 1 of the owner's window, on the platform
// clock). Without a control every message is dropped.
class CMessageLine
{
  public:
    // A dialog and a page differ in two places: a page shows its line at
    // initialisation unless auto-hide is on, and a page's timer clears the line
    // only with auto-hide on, where a dialog's clears it on any timer.
    enum class Sorte
    {
        Dialogue,
        Page,
    };

    static constexpr std::uintptr_t kTimer = 1;
    static constexpr int kDelaiParDefaut = 5000;

    // window: where the timer posts its WM_TIMER (the owner hands them to OnTimer).
    CMessageLine(Sorte sorte, HWND window);
    ~CMessageLine();
    CMessageLine(const CMessageLine&) = delete;
    CMessageLine& operator=(const CMessageLine&) = delete;

    void Affecte_Controle(IMessageControl* control) { m_Controle = control; }
    bool ADesControle() const { return m_Controle != nullptr; }
    void Affecte_MasquageAuto(bool on) { m_MasquageAuto = on; }
    bool Donne_MasquageAuto() const { return m_MasquageAuto; }
    void Affecte_Delai(int milliseconds) { m_Delai = milliseconds; }
    int Donne_Delai() const { return m_Delai; }

    // At the owner's initialisation, once the control is known.
    void Init();
    void AfficheMessage(const std::string& text);
    void EffaceMessage();
    // A timer of the owner's window fired.
    void OnTimer();

  private:
    Sorte m_Sorte;
    HWND m_Fenetre;
    IMessageControl* m_Controle = nullptr;
    int m_Delai = kDelaiParDefaut;
    bool m_MasquageAuto = false;
};
