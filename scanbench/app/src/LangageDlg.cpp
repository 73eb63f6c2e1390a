/*
 * Asks for the help language with two buttons and keeps the answer in m_strLangue, which counts
 * whatever the result code.
 */
#include "app/LangageDlg.h"

#include "shell/LangueAide.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

CLangageDlg::CLangageDlg(const QString& langue, QWidget* parent)
    : QDialog(parent), m_strLangue(langue.toUpper()), m_pAnglais(new QPushButton("ENGLISH", this)),
      m_pFrancais(new QPushButton("FRANCAIS", this))
{
    setWindowTitle("Please choose language for help");
    auto* boutons = new QHBoxLayout(this);
    boutons->addWidget(m_pAnglais);
    boutons->addWidget(m_pFrancais);
    connect(m_pAnglais, &QPushButton::clicked, this,
            [this]
            {
                m_strLangue = "ENGLISH";
                accept();
            });
    connect(m_pFrancais, &QPushButton::clicked, this,
            [this]
            {
                m_strLangue = "FRENCH";
                // Ends the dialog as rejected although a choice was made: callers must read the
                // language, not the result.
                reject();
            });
}

void CLangageDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Settled before any click, so Escape also leaves a language to return.
    m_strLangue = QString::fromStdString(LangueInitialeDialogue(m_strLangue.toStdString()));
    (m_strLangue == "FRENCH" ? m_pFrancais : m_pAnglais)->setFocus();
}

void CLangageDlg::closeEvent(QCloseEvent* event)
{
    // The window's close button does nothing: a button or Escape must end the dialog.
    event->ignore();
}

void CLangageDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
    {
        QDialog::reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
