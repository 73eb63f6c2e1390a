/*
 * Asks the operator to insert a given medium, in a window of fixed width whose height follows its
 * contents. ChargeImages fills the labels from the medium and its table line, then Dispose stacks
 * them from top to bottom and sizes the window. The order matters, because the positions come from
 * the loaded pictures.
 */
#include "diag/DiagnosticMediaDlg.h"

#include "diag/DiagMedia.h"
#include "diag/TablesDiagnostic.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace
{

constexpr int ECART = 10;

// Centres the widget at y with its own size; the next y.
int PlaceAuCentre(QWidget* widget, int largeurDialogue, int y, QSize taille)
{
    // In a width of 420, a picture 200 wide and 100 high placed at y = 50 gets x = 110, and the
    // next control starts at 50 + 100 + 10 = 160.
    widget->setGeometry((largeurDialogue - taille.width()) / 2, y, taille.width(), taille.height());
    return y + taille.height() + ECART;
}

} // namespace

// The medium is kept by reference and read again at each show, so it must outlive the dialog.
CDiagnosticMediaDlg::CDiagnosticMediaDlg(const CDiagMedia& media, QWidget* parent)
    : QDialog(parent), m_Media(media)
{
    setWindowTitle("Insert Media");
    m_pTexte = new QLabel(this);
    m_pTexte->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_pTexte->setWordWrap(true);
    m_pPetiteImage = new QLabel(this);
    m_pImage = new QLabel(this);
    m_pReference = new QLabel(this);
    m_pReference->setAlignment(Qt::AlignCenter);
    m_pOK = new QPushButton("OK", this);
    m_pOK->setDefault(true);
    m_pAnnuler = new QPushButton("Cancel", this);
    connect(m_pOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    ChargeImages();
    Dispose();
}

QString CDiagnosticMediaDlg::CheminImage(int id)
{
    return QString(":/tq/media/%1.png").arg(id);
}

void CDiagnosticMediaDlg::ChargeImages()
{
    // A medium without a line in the table gets the two default picture ids below.
    const SLigneMedia* ligne = LigneMedia(m_Media.Donne_Id());
    // A picture that cannot be loaded leaves its control empty; the layout still runs.
    const auto charge = [](QLabel* label, int id)
    {
        QPixmap image;
        if (image.load(CheminImage(id)))
            label->setPixmap(image);
        else
            label->clear();
    };
    charge(m_pPetiteImage, ligne ? ligne->nPetiteImage : 246);
    charge(m_pImage, ligne ? ligne->nImage : 236);
    m_pTexte->setText(
        QString("Please Insert %1\n(see sample below)").arg(QString::fromStdString(m_Media.Donne_Nom())));
    m_pReference->setText(
        QString("Film reference : %1").arg(QString::fromStdString(m_Media.Donne_Reference())));
    m_pReference->setVisible(!m_Media.Donne_Reference().empty());
}

void CDiagnosticMediaDlg::Dispose()
{
    const int largeur = LARGEUR;
    // The height of the wrapped text for 420 - 20 = 400 pixels.
    const int hauteurTexte = m_pTexte->heightForWidth(largeur - 2 * ECART);
    m_pTexte->setGeometry(ECART, 0, largeur - 2 * ECART, hauteurTexte);
    int y = hauteurTexte + ECART;
    const auto tailleImage = [](const QLabel* label)
    { return label->pixmap().isNull() ? QSize(0, 0) : label->pixmap().size(); };
    // A missing picture counts as 0 x 0 but still adds one gap of 10.
    y = PlaceAuCentre(m_pPetiteImage, largeur, y, tailleImage(m_pPetiteImage));
    y = PlaceAuCentre(m_pImage, largeur, y, tailleImage(m_pImage));
    if (!m_Media.Donne_Reference().empty())
        y = PlaceAuCentre(m_pReference, largeur, y, m_pReference->sizeHint());
    const QSize ok = m_pOK->sizeHint();
    const QSize annuler = m_pAnnuler->sizeHint();
    // The buttons stand on either side of the middle: OK ends at 200 and Cancel starts at 220.
    m_pOK->setGeometry(largeur / 2 - ECART - ok.width(), y, ok.width(), ok.height());
    m_pAnnuler->setGeometry(largeur / 2 + ECART, y, annuler.width(), annuler.height());
    y += std::max(ok.height(), annuler.height()) + 2 * ECART;
    setFixedSize(largeur, y + 2 * ECART);
}

void CDiagnosticMediaDlg::showEvent(QShowEvent* event)
{
    m_bPremierDessin = true;
    Dispose();
    QDialog::showEvent(event);
}

void CDiagnosticMediaDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // The first paint shows the layout made from the loaded pictures once more.
    if (m_bPremierDessin)
    {
        m_bPremierDessin = false;
        // Asks for one more paint. The flag is cleared first, otherwise each paint would request
        // another without end.
        update();
    }
}
