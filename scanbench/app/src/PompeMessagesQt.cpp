/*
 * Lets a close request wait while work is under way on X11. A native event filter recognises the
 * request, finds the QWindow it is for and offers it to m_Attente, which decides whether to hold
 * it. Without an X11 connection no filter is installed and Qt handles the request as usual.
 */
#include "app/PompeMessagesQt.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

// The window manager's close request (a WM_PROTOCOLS client message naming WM_DELETE_WINDOW) to one of
// the program's windows, taken before Qt reads it while a work is under way.
class CFermetureX11 : public QAbstractNativeEventFilter
{
  public:
    CFermetureX11(xcb_connection_t* connexion, QtPaintingWait& attente)
        : m_Attente(attente), m_Protocoles(Atome(connexion, "WM_PROTOCOLS")),
          m_Fermeture(Atome(connexion, "WM_DELETE_WINDOW"))
    {
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || m_Protocoles == XCB_ATOM_NONE || m_Fermeture == XCB_ATOM_NONE)
            return false;
        const auto* evenement = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event sent by another client, as a window manager's request is:
        // 0xA1 & 0x7F gives 0x21, which is XCB_CLIENT_MESSAGE.
        if ((evenement->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(evenement);
        // WM_PROTOCOLS messages also carry other requests, such as focus, told apart by the first
        // data word; those must reach Qt.
        if (client->format != 32 || client->type != m_Protocoles || client->data.data32[0] != m_Fermeture)
            return false;
        QWindow* fenetre = FenetreNative(client->window);
        // True stops the event here; false lets Qt close the window normally.
        return fenetre && m_Attente.HoldClose(fenetre);
    }

  private:
    static xcb_atom_t Atome(xcb_connection_t* connexion, const char* nom)
    {
        const xcb_intern_atom_cookie_t demande =
            xcb_intern_atom(connexion, 0, static_cast<std::uint16_t>(std::strlen(nom)), nom);
        xcb_intern_atom_reply_t* reponse = xcb_intern_atom_reply(connexion, demande, nullptr);
        if (!reponse)
            return XCB_ATOM_NONE;
        const xcb_atom_t atome = reponse->atom;
        // XCB allocates the reply with malloc() and leaves it to the caller to free.
        std::free(reponse);
        return atome;
    }

    QtPaintingWait& m_Attente;
    xcb_atom_t m_Protocoles;
    xcb_atom_t m_Fermeture;
};

QWindow* FenetreNative(WId id)
{
    // winId() would create the native window of one not yet shown: such a window has no id to match.
    for (QWindow* fenetre : QGuiApplication::topLevelWindows())
        if (fenetre->handle() && fenetre->winId() == id)
            return fenetre;
    return nullptr;
}

CPompeMessagesQt::CPompeMessagesQt()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    m_pFermeture = std::make_unique<CFermetureX11>(x11->connection(), m_Attente);
    QCoreApplication::instance()->installNativeEventFilter(m_pFermeture.get());
}

CPompeMessagesQt::~CPompeMessagesQt()
{
    // The pointer is null when the constructor found no X11 connection.
    if (m_pFermeture)
        QCoreApplication::instance()->removeNativeEventFilter(m_pFermeture.get());
}
