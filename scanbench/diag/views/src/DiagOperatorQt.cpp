#include "diag/DiagOperatorQt.h"

#include "diag/Diagnostic.h"
#include "diag/DiagnosticMediaDlg.h"

#include "measure/DibMesure.h"
#include "shell/MesuresSheet.h"
#include "shell/ScannerIdentityDialog.h"

#include <memory>
#include <vector>

#include <QFileDialog>
#include <QFileInfo>

bool DiagOperatorQt::DemandeMedia(const CDiagMedia& media, HWND)
{
    CDiagnosticMediaDlg dialogue(media, m_pParent);
    return dialogue.exec() == QDialog::Accepted;
}

std::optional<std::string> DiagOperatorQt::ChoisitFichier(const std::string& nomInitial,
                                                          const std::string& filtre)
{
    // "Text|pattern|Text|pattern||" becomes Qt's "Text (pattern);;Text (pattern)".
    QStringList morceaux = QString::fromStdString(filtre).split('|', Qt::SkipEmptyParts);
    QStringList filtres;
    for (int i = 0; i + 1 < morceaux.size(); i += 2)
        filtres << QString("%1 (%2)").arg(morceaux[i], morceaux[i + 1]);
    const QFileInfo initial(QString::fromStdString(nomInitial));
    const QString choisi = QFileDialog::getOpenFileName(m_pParent, QString(), initial.absolutePath(),
                                                        filtres.join(";;"), nullptr, QFileDialog::ReadOnly);
    if (choisi.isEmpty())
        return std::nullopt;
    return choisi.toStdString();
}

bool DiagOperatorQt::EditeIdentite(CScannerIdentity& identite, std::string& operateur)
{
    CScannerIdentityDialog dialogue(m_pParent);
    dialogue.Affecte_Identite(&identite, &operateur);
    return dialogue.exec() == QDialog::Accepted;
}

void DiagOperatorQt::AfficheMesures(CDiagnostic& test, unsigned genre, const std::string& legende, HWND)
{
    // Plain measurement tools over the test's images, which stay the test's.
    std::vector<std::unique_ptr<CDibMesure>> outils;
    std::vector<CDibMesure*> liste;
    for (const CDiagnostic::SImageMesure& image : test.Donne_ImagesMesure())
    {
        auto outil = std::make_unique<CDibMesure>(image.image, false, nullptr);
        if (!outil->EstDibOK())
            continue;
        outil->Affecte_Titre(image.titre);
        liste.push_back(outil.get());
        outils.push_back(std::move(outil));
    }
    CPropertySheetSizableScanbench feuille(genre, &liste, QString::fromStdString(legende), m_pParent);
    feuille.DoModal();
}
