/*
 * Shows a warning text with a beep and, in auto-hide mode, clears and hides it after m_Delai
 * milliseconds. AfficheMessage arms the timer and OnTimer ends it.
 */
#include "shell/MessageLine.h"

#include "platform/message_box.h"
#include "platform/timer.h"

#include <chrono>

CMessageLine::CMessageLine(Sorte sorte, HWND window) : m_Sorte(sorte), m_Fenetre(window) {}

CMessageLine::~CMessageLine()
{
    platform::kill_timer(m_Fenetre, kTimer);
}

void CMessageLine::Init()
{
    if (m_Controle && m_Sorte == Sorte::Page)
        m_Controle->Montre(!m_MasquageAuto);
}

void CMessageLine::AfficheMessage(const std::string& text)
{
    if (!m_Controle)
        return;
    // The running countdown is stopped first, so a new message gets its full delay.
    if (m_MasquageAuto)
        platform::kill_timer(m_Fenetre, kTimer);
    m_Controle->Montre(true);
    m_Controle->AffecteTexte(text);
    MessageBeep(MB_ICONWARNING);
    if (m_MasquageAuto)
        platform::set_timer(m_Fenetre, kTimer, std::chrono::milliseconds(m_Delai));
}

void CMessageLine::EffaceMessage()
{
    if (!m_Controle)
        return;
    m_Controle->AffecteTexte("");
    if (m_MasquageAuto)
        m_Controle->Montre(false);
}

void CMessageLine::OnTimer()
{
    // A page line without auto-hide keeps its text until EffaceMessage is called directly.
    if (m_Sorte == Sorte::Page && !m_MasquageAuto)
        return;
    EffaceMessage();
    platform::kill_timer(m_Fenetre, kTimer);
}
