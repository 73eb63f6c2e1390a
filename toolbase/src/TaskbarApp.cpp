/*
 * Keeps one notification-area icon and its tooltip in step with m_Donnees, the description handed
 * to the platform tray. Cree_Icone must succeed before the other calls have an effect. m_bCree
 * then stays set, while m_bVisible follows whether the icon is shown, so an icon can be hidden and
 * shown again from the same data.
 */
#include "toolbase/TaskbarApp.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace
{

std::string formaterTip(const char* format, std::va_list args)
{
    if (!format)
        return {};
    // The array size sets the tooltip limit: vsnprintf cuts longer text there, possibly inside a
    // multi-byte character.
    char buffer[CTaskbarApp::TAILLE_MAX_TOOLTIP + 1];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    std::string tip(buffer);
    // Never leave half a UTF-8 character at the cut.
    std::size_t fin = tip.size();
    std::size_t debut = fin;
    while (debut > 0 && (static_cast<unsigned char>(tip[debut - 1]) & 0xC0) == 0x80)
        --debut;
    if (debut > 0 && static_cast<unsigned char>(tip[debut - 1]) >= 0xC0)
    {
        const unsigned char tete = static_cast<unsigned char>(tip[debut - 1]);
        // The lead byte tells the character's length. If 0xE2 0x82 is left of a three-byte
        // character, 2 < 3 and both bytes go.
        const std::size_t attendu = tete >= 0xF0 ? 4 : tete >= 0xE0 ? 3 : 2;
        if (fin - (debut - 1) < attendu)
            tip.resize(debut - 1);
    }
    return tip;
}

} // namespace

CTaskbarApp::~CTaskbarApp()
{
    Cache_Icone();
}

bool CTaskbarApp::Cree_Icone(HWND window, int icon, UINT callbackMessage, const char* tipFormat, ...)
{
    m_Donnees.window = window;
    m_Donnees.id = ID_ICONE;
    m_Donnees.callbackMessage = callbackMessage;
    m_Donnees.icon = icon;
    std::va_list args;
    va_start(args, tipFormat);
    m_Donnees.tip = formaterTip(tipFormat, args);
    va_end(args);
    if (!platform::current_tray_icon().add(m_Donnees))
        return false;
    m_bCree = true;
    m_bVisible = true;
    return true;
}

void CTaskbarApp::Cache_Icone()
{
    if (m_bVisible)
        platform::current_tray_icon().remove(m_Donnees.window, m_Donnees.id);
    m_bVisible = false;
}

void CTaskbarApp::Montre_Icone()
{
    // A refused add leaves m_bVisible false, so a later call tries again.
    if (m_bCree && !m_bVisible)
        m_bVisible = platform::current_tray_icon().add(m_Donnees);
}

void CTaskbarApp::Affecte_Tooltip(const char* format, ...)
{
    if (!m_bCree)
        return;
    std::va_list args;
    va_start(args, format);
    // The text is stored even while the icon is hidden, so Montre_Icone brings it back with the
    // latest tooltip.
    m_Donnees.tip = formaterTip(format, args);
    va_end(args);
    if (m_bVisible)
        platform::current_tray_icon().modify(m_Donnees);
}

void CTaskbarApp::Affecte_Icone(int icon)
{
    if (!m_bCree)
        return;
    m_Donnees.icon = icon;
    if (m_bVisible)
        platform::current_tray_icon().modify(m_Donnees);
}
