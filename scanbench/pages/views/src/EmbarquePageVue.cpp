/*
 * Two views of the firmware page: a full one with file choice, download, reset and a log, and a
 * reduced one that shows the same paths and version disabled. In the full view a button calls
 * m_Page, which works back through three hooks installed by the constructor: one exchanges the
 * path fields, one opens the file dialog and one appends a log line. The hooks capture the view,
 * so the destructor removes them. The picture is painted by the page itself, in the place that an
 * empty child widget reserves.
 */
#include "pages/EmbarquePageVue.h"
#include "pages/CurseurAttente.h"

#include "pages/ChoixFichierHex.h"
#include "pages/FichierFirmware.h"

#include "graph/DibImage.h"
#include "rasterlib/Dib.h"
#include "shell/ColorButton.h"
#include "shell/ControlId.h"
#include "shell/DibMark.h"

#include "platform/gdi_constants.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

namespace
{

constexpr const char* TITRE = "Embarqué";

// Both views use this helper, so both version labels carry the id from CEmbarquePageTec.
QLabel* Version(const std::string& texte)
{
    auto* version = new QLabel(QString::fromStdString(texte));
    SetControlId(*version, CEmbarquePageTec::IDC_VERSION);
    return version;
}

// Created without a parent; the layout that receives the field gives it one.
QLineEdit* Chemin(int id, const std::string& texte, bool actif)
{
    auto* edit = new QLineEdit(QString::fromStdString(texte));
    SetControlId(*edit, id);
    edit->setEnabled(actif);
    return edit;
}

// The page's picture as a 24-bit bitmap, or null when the resource is missing.
std::unique_ptr<CDib> ImageDeRessource()
{
    // Forcing RGB888 fixes the source at three bytes per pixel, whatever the file's format. A
    // failed load stays null through the conversion and is caught below.
    const QImage image = QImage(CDibMark::CheminRessource(CEmbarquePage::IDB_IMAGE, false))
                             .convertToFormat(QImage::Format_RGB888);
    if (image.isNull())
        return nullptr;
    auto dib = std::make_unique<CDib>(image.width(), image.height(), 24);
    for (int y = 0; y < image.height(); ++y)
    {
        // Fetched row by row because QImage may pad its lines to a 4-byte boundary.
        const uchar* source = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
        {
            unsigned char* pixel = dib->PixelPtrTopLeft(x, y);
            // QImage gives red, green, blue and the bitmap takes blue, green, red, so the outer
            // bytes are swapped: 10, 20, 30 is stored as 30, 20, 10.
            pixel[0] = source[3 * x + 2];
            pixel[1] = source[3 * x + 1];
            pixel[2] = source[3 * x];
        }
    }
    return dib;
}

} // namespace

// The field initialisers read their texts from m_Page, so m_Page must stay declared before them in
// the class.
CEmbarquePageVue::CEmbarquePageVue(CScannerTq4400* scanner, const std::string& fichierIni,
                                   bool modeUpdateGate, const std::string& racine, QWidget* parent)
    : CPropertyPageMsg(CEmbarquePage::IDD, parent), m_Page(scanner, fichierIni, modeUpdateGate, racine),
      m_pCheminCPU(Chemin(CEmbarquePage::IDC_CHEMIN_CPU, m_Page.m_strCheminCPU, true)),
      m_pCheminACEX(Chemin(CEmbarquePage::IDC_CHEMIN_ACEX, m_Page.m_strCheminACEX, true)),
      m_pFabricant(Chemin(CEmbarquePage::IDC_FABRICANT, m_Page.m_strFabricant, true)),
      m_pProduit(Chemin(CEmbarquePage::IDC_PRODUIT, m_Page.m_strProduit, true)),
      m_pVersion(Version(m_Page.m_strVersion)), m_pJournal(new QListWidget), m_pImage(new QWidget)
{
    setWindowTitle(TITRE);
    m_pFabricant->setReadOnly(true);
    m_pProduit->setReadOnly(true);
    SetControlId(*m_pJournal, CEmbarquePage::IDC_JOURNAL);
    SetControlId(*m_pImage, CEmbarquePage::IDC_IMAGE);
    // The layout keeps this space free; paintEvent reads its position to know where to draw.
    m_pImage->setFixedSize(200, 150);

    // The downloads hold the page for their transfer and boots, and the whole reset and programming of both
    // firmwares for some twenty seconds: an operator who takes it for hung and kills it midway leaves the
    // scanner with half-written firmware, so they show the wait cursor. Reset writes nothing and its wait
    // keeps the page drawn; Resync is a single exchange; Open is the operator's.
    const auto bouton = [this](const char* texte, int id, std::function<void()> commande)
    {
        auto* b = new CColorButton(texte);
        SetControlId(*b, id);
        b->setMinimumHeight(26);
        const bool attente = id == CEmbarquePage::IDC_TELECHARGE_CPU ||
                             id == CEmbarquePage::IDC_TELECHARGE_ACEX ||
                             id == CEmbarquePage::IDC_RESET_PROGRAMME_TOUT;
        connect(b, &QAbstractButton::clicked, this,
                [commande, attente]
                {
                    // A local guard, so the cursor choice covers the whole command and ends when
                    // commande() returns or throws.
                    const CAttenteCommande curseur(attente ? CurseurAttente() : RappelAttente());
                    commande();
                });
        return b;
    };
    CEmbarquePage& page = m_Page;

    auto* appareil = new QGroupBox("Scanner");
    auto* champs = new QFormLayout(appareil);
    champs->addRow("Vendor :", m_pFabricant);
    champs->addRow("Product :", m_pProduit);
    champs->addRow(m_pVersion);

    auto* cpu = new QGroupBox("CPU");
    auto* ligneCPU = new QHBoxLayout(cpu);
    ligneCPU->addWidget(m_pCheminCPU, 1);
    ligneCPU->addWidget(bouton("Open...", CEmbarquePage::IDC_OUVRIR_CPU, [&page] { page.OnOuvrirCPU(); }));
    ligneCPU->addWidget(bouton("Download and program", CEmbarquePage::IDC_TELECHARGE_CPU,
                               [&page] { page.OnTelechargeCPU(); }));

    auto* acex = new QGroupBox("ACEX");
    auto* ligneACEX = new QHBoxLayout(acex);
    ligneACEX->addWidget(m_pCheminACEX, 1);
    ligneACEX->addWidget(bouton("Open...", CEmbarquePage::IDC_OUVRIR_ACEX, [&page] { page.OnOuvrirACEX(); }));
    ligneACEX->addWidget(bouton("Download and program", CEmbarquePage::IDC_TELECHARGE_ACEX,
                                [&page] { page.OnTelechargeACEX(); }));

    auto* commandes = new QVBoxLayout;
    commandes->addWidget(bouton("Reset + Program All", CEmbarquePage::IDC_RESET_PROGRAMME_TOUT,
                                [&page] { page.OnResetProgrammeTout(); }));
    commandes->addWidget(bouton("Resync", CEmbarquePage::IDC_RESYNC, [&page] { page.OnResync(); }));
    commandes->addWidget(bouton("Reset", CEmbarquePage::IDC_RESET, [&page] { page.OnReset(); }));
    commandes->addStretch();

    auto* haut = new QHBoxLayout;
    haut->addWidget(appareil, 1);
    haut->addWidget(m_pImage);
    haut->addLayout(commandes);
    auto* colonne = new QVBoxLayout(this);
    colonne->addLayout(haut);
    colonne->addWidget(cpu);
    colonne->addWidget(acex);
    colonne->addWidget(m_pJournal, 1);

    m_Page.Affecte_Echange([this](bool sauve) { Echange(sauve); });
    // The dialog opens where a path under the root leads.
    m_Page.Affecte_ChoixFichier([this, racine](const std::string& initial)
                                { return ChoixFichierHex(this, CheminSousRacine(initial, racine)); });
    // Selecting the last row scrolls the list to the new line: with 5 lines, row 4. repaint()
    // draws at once, where update() would wait for the event loop, which is held up while a
    // command runs.
    m_Page.Affecte_Ligne(
        [this](const std::string& ligne)
        {
            m_pJournal->addItem(QString::fromStdString(ligne));
            m_pJournal->setCurrentRow(m_pJournal->count() - 1);
            m_pJournal->repaint();
        });
}

// m_Page is destroyed after this body, so the hooks are emptied first and it can no longer call
// into a view that is being taken down.
CEmbarquePageVue::~CEmbarquePageVue()
{
    m_Page.Affecte_Ligne({});
    m_Page.Affecte_ChoixFichier({});
    m_Page.Affecte_Echange({});
}

// With sauve true the screen goes to the page, otherwise the page goes to the screen. Just the two
// paths take part; vendor, product and version are filled once, at construction.
void CEmbarquePageVue::Echange(bool sauve)
{
    if (sauve)
    {
        m_Page.m_strCheminCPU = m_pCheminCPU->text().toStdString();
        m_Page.m_strCheminACEX = m_pCheminACEX->text().toStdString();
        return;
    }
    m_pCheminCPU->setText(QString::fromStdString(m_Page.m_strCheminCPU));
    m_pCheminACEX->setText(QString::fromStdString(m_Page.m_strCheminACEX));
}

void CEmbarquePageVue::paintEvent(QPaintEvent* event)
{
    CPropertyPageMsg::paintEvent(event);
    // Loaded at the first paint and then kept. While the resource cannot be read, the pointer
    // stays null, the page is drawn without a picture and the next paint tries again.
    if (!m_pDib)
        m_pDib = ImageDeRessource();
    if (!m_pDib)
        return;
    // Fond works on a copy, so m_pDib stays as loaded and a change of palette shows at the next
    // paint.
    CDib copie(*m_pDib);
    const QColor face = palette().color(QPalette::Button);
    CEmbarquePage::Fond(copie, RGB(static_cast<BYTE>(face.red()), static_cast<BYTE>(face.green()),
                                   static_cast<BYTE>(face.blue())));
    // The image widget is a direct child of the page once laid out, so its geometry is already in
    // the coordinates this painter uses.
    const QRect zone = m_pImage->geometry();
    QPainter peintre(this);
    peintre.drawImage(zone, DibToQImage(copie));
    peintre.setPen(Qt::black);
    // A one-pixel outline covers one pixel more than the rectangle's size. For the 200 by 150
    // area, 199 by 149 keeps the right and bottom edges inside.
    peintre.drawRect(zone.adjusted(0, 0, -1, -1));
}

QWidget* CEmbarquePageVue::Donne_Controle(int id) const
{
    return FindControl(*this, id);
}

// The values are read from m_Page once, here. There are no commands and no exchange hook, so later
// changes in the page would not reach these fields.
CEmbarquePageTecVue::CEmbarquePageTecVue(CScannerTq4400* scanner, const std::string& fichierIni,
                                         bool modeUpdateGate, QWidget* parent)
    : CPropertyPageMsg(CEmbarquePageTec::IDD, parent), m_Page(scanner, fichierIni, modeUpdateGate)
{
    setWindowTitle(TITRE);
    auto* champs = new QFormLayout;
    champs->addRow("CPU :", Chemin(CEmbarquePageTec::IDC_CHEMIN_CPU, m_Page.m_strCheminCPU, false));
    champs->addRow("ACEX :", Chemin(CEmbarquePageTec::IDC_CHEMIN_ACEX, m_Page.m_strCheminACEX, false));
    auto* colonne = new QVBoxLayout(this);
    colonne->addWidget(Version(m_Page.m_strVersion));
    colonne->addLayout(champs);
    colonne->addStretch();
}

QWidget* CEmbarquePageTecVue::Donne_Controle(int id) const
{
    return FindControl(*this, id);
}
