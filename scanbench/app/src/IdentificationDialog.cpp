/*
 * Asks for a login in a small form whose field starts with the proposed name, and ends as accepted
 * on OK or rejected on Cancel.
 */
#include "app/IdentificationDialog.h"

#include "shell/ColorButton.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>

CIdentificationDialog::CIdentificationDialog(const QString& propose, QWidget* parent)
    : QDialog(parent), m_pLogin(new QLineEdit(propose, this))
{
    setWindowTitle("Identification");
    auto* motDePasse = new QLineEdit(this);
    motDePasse->setEchoMode(QLineEdit::Password);
    motDePasse->setEnabled(false);
    auto* ok = new CColorButton("OK", this);
    auto* annuler = new CColorButton("Cancel", this);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(ok);
    boutons->addWidget(annuler);
    auto* formulaire = new QFormLayout(this);
    formulaire->addRow("Login", m_pLogin);
    formulaire->addRow("Password", motDePasse);
    formulaire->addRow(boutons);
    connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(annuler, &QAbstractButton::clicked, this, &QDialog::reject);
    // Selected in full so that the first key typed replaces the proposed name.
    m_pLogin->selectAll();
    m_pLogin->setFocus();
}

QString CIdentificationDialog::Donne_Login() const
{
    // The text is returned as typed, spaces included. It can be read after Cancel too, so the
    // caller must test the result of exec() first.
    return m_pLogin->text();
}
