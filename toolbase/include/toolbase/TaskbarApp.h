#pragma once

#include "platform/tray_icon.h"

// Keeps one icon in the notification area through the platform's tray.
class CTaskbarApp
{
  public:
    static constexpr UINT ID_ICONE = 1;
    static constexpr int TAILLE_MAX_TOOLTIP = 127;

    CTaskbarApp() = default;
    CTaskbarApp(const CTaskbarApp&) = default;
    CTaskbarApp& operator=(const CTaskbarApp&) = default;
    ~CTaskbarApp();

    // The tip is printf-formatted and cut to 127 bytes.
    bool Cree_Icone(HWND window, int icon, UINT callbackMessage, const char* tipFormat, ...);
    void Cache_Icone();
    void Montre_Icone();
    void Affecte_Tooltip(const char* format, ...);
    void Affecte_Icone(int icon);
    bool Donne_bVisible() const { return m_bVisible; }

  private:
    platform::TrayIconData m_Donnees;
    bool m_bVisible = false;
    bool m_bCree = false;
};
