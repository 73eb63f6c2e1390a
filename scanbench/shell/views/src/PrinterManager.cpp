/*
 * Prints the scanner identity and the diagnostics as two separate jobs on one printer.
 * ChoisitImprimante must succeed first, then each job runs DebutJob, ImprimeLigne for each line
 * and FinJob. Both reports are read twice: a first pass measures the columns in m_Page, and a
 * second prints with them. m_Page decides where text goes and when a page is full, while the
 * painter only draws.
 */
#include "shell/PrinterManager.h"

#include "shell/ScannerIdentity.h"

#include "shell/DiagnosticReportSource.h"

#include "platform/message_box.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace
{

std::string Tabule(std::string line)
{
    std::replace(line.begin(), line.end(), ';', '\t');
    return line;
}

} // namespace

CPrinterManager::CPrinterManager() = default;

CPrinterManager::~CPrinterManager()
{
    // Ends an open job while the printer still exists, whatever order the members are destroyed
    // in.
    if (m_Peintre && m_Peintre->isActive())
        m_Peintre->end();
}

bool CPrinterManager::DialogueImpression(QPrinter& printer)
{
    QPrintDialog dialog(&printer);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    return dialog.exec() == QDialog::Accepted;
}

bool CPrinterManager::ImprimanteParDefaut(QPrinter& printer)
{
    const QPrinterInfo defaut = QPrinterInfo::defaultPrinter();
    if (defaut.isNull())
        return false;
    printer.setPrinterName(defaut.printerName());
    return true;
}

void CPrinterManager::AvantJob(QPrinter&, const std::string&) {}

int CPrinterManager::ChoisitImprimante(bool showDialog)
{
    m_Imprimante = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (showDialog)
    {
        if (!DialogueImpression(*m_Imprimante))
            return -1;
    }
    else if (!ImprimanteParDefaut(*m_Imprimante))
    {
        platform::message_box("You have no default printer !", "", MB_OK | MB_ICONWARNING);
        return -1;
    }
    // The orientation must be set before DebutJob, which lays the page out from the printer's
    // width and height.
    m_Imprimante->setPageOrientation(QPageLayout::Landscape);
    return m_Imprimante->isValid() ? 0 : -1;
}

int CPrinterManager::DebutJob(const char* documentName, const char* fontFace, int fontSize)
{
    if (!m_Imprimante)
        return -1;
    m_Imprimante->setDocName(QString::fromUtf8(documentName));
    AvantJob(*m_Imprimante, documentName);
    m_Peintre = std::make_unique<QPainter>();
    // Beginning the painter starts the document and its first page.
    if (!m_Peintre->begin(m_Imprimante.get()))
    {
        m_Peintre.reset();
        return -1;
    }
    m_Police = QFont(QString::fromUtf8(fontFace));
    m_Police.setStyleHint(QFont::TypeWriter);
    m_Police.setPixelSize(std::max(1, CPageRapport::HauteurPolice(fontSize, m_Imprimante->logicalDpiX())));
    m_Peintre->setFont(m_Police);
    const QFontMetrics metrics(m_Police, m_Imprimante.get());
    // The lambda holds its own copy of metrics, so it does not depend on this local once DebutJob
    // has returned.
    m_Page.Commence(m_Imprimante->width(), m_Imprimante->height(), metrics.averageCharWidth(),
                    metrics.height(),
                    [metrics](const std::string& text)
                    { return metrics.horizontalAdvance(QString::fromStdString(text)); });
    // One entry per job that really began. It starts at 1 for the page that begin opened, and
    // ImprimeLigne raises it.
    m_PagesParJob.push_back(1);
    return 0;
}

void CPrinterManager::ImprimeLigne(const std::string& tabbedLine)
{
    if (!m_Peintre || !m_Peintre->isActive())
        return;
    const CPageRapport::LignePlacee ligne = m_Page.PlaceLigne(tabbedLine);
    if (ligne.nouvellePage)
    {
        m_Imprimante->newPage();
        ++m_PagesParJob.back();
    }
    // drawText expects the baseline, so the ascent is added to the line's y: a y of 200 with an
    // ascent of 40 draws at 240.
    const int ascent = QFontMetrics(m_Police, m_Imprimante.get()).ascent();
    for (const CPageRapport::Morceau& morceau : ligne.morceaux)
        m_Peintre->drawText(morceau.x, ligne.y + ascent, QString::fromStdString(morceau.texte));
}

void CPrinterManager::FinJob()
{
    if (m_Peintre && m_Peintre->isActive())
        m_Peintre->end();
    m_Peintre.reset();
}

// An empty line ends each pass. Only the first pass is preceded by ReinitialiseImpression, so the
// second relies on Donne_TexteImpression starting over after it has returned the empty line.
// Semicolons become tabs only when printing, and measuring sees the line as it came.
int CPrinterManager::ImprimeIdentite(CScannerIdentity& identity)
{
    m_Page.EffaceColonnes();
    identity.ReinitialiseImpression();
    for (std::string line = identity.Donne_TexteImpression(); !line.empty();
         line = identity.Donne_TexteImpression())
        m_Page.MesureLigne(line);
    m_Page.CumuleColonnes();
    if (DebutJob("Scanner Identity printing job", "Courier New", 90) != 0)
        return -1;
    for (std::string line = identity.Donne_TexteImpression(); !line.empty();
         line = identity.Donne_TexteImpression())
        ImprimeLigne(Tabule(line));
    FinJob();
    return 0;
}

int CPrinterManager::ImprimeDiagnostics(CDiagnosticReportSource& manager)
{
    m_Page.EffaceColonnes();
    const int count = manager.Donne_NbDiagnostics();
    for (int test = 0; test < count; ++test)
    {
        // Header and result lines of all tests are measured into the same columns, so the whole
        // report shares one set of column positions.
        manager.MesureColonnes(test, manager.Donne_LigneEntete(test), m_Page.Donne_Colonnes(),
                               CPageRapport::NB_COLONNES);
        manager.MesureColonnes(test, manager.Donne_LigneResultat(test), m_Page.Donne_Colonnes(),
                               CPageRapport::NB_COLONNES);
    }
    m_Page.CumuleColonnes();
    if (DebutJob("Diagnostic file printing job", "Courier New", 60) != 0)
        return -1;
    for (int test = 0; test < count; ++test)
    {
        ImprimeLigne(Tabule(manager.Donne_LigneEntete(test)));
        ImprimeLigne(Tabule(manager.Donne_LigneResultat(test)));
        m_Page.Avance(m_Page.Donne_HauteurLigne() / 2);
    }
    FinJob();
    return 0;
}

int CPrinterManager::PrintScannerReport(CDiagnosticReportSource& manager)
{
    if (ChoisitImprimante(true) != 0)
        return -1;
    // The second job starts only if the first returned 0. Either way the painter has been released
    // by now, so the printer can be dropped below.
    const int result =
        ImprimeIdentite(manager.Donne_Identite()) == 0 && ImprimeDiagnostics(manager) == 0 ? 0 : -1;
    m_Imprimante.reset();
    return result;
}
