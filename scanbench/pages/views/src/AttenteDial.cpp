/*
 * Shows a small frameless "Please WAIT" window that does not block its caller.
 */
#include "pages/AttenteDial.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

CAttenteDial::CAttenteDial(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    auto* layout = new QHBoxLayout(this);
    auto* icone = new QLabel(this);
    icone->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    layout->addWidget(icone);
    layout->addWidget(new QLabel(tr("Please WAIT"), this));
}

bool CAttenteDial::Create()
{
    setModal(false);
    show();
    // Paints at once, since a caller busy with its work may not return to the event loop.
    repaint();
    return true;
}
