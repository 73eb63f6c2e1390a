#include "diag/DiagOperatorQt.h"

#include "diag/Diagnostic.h"
#include "diag/DiagnosticMediaDlg.h"

#include "measure/DibMesure.h"
#include "pages/VoffsetExpectedPosition.h"
#include "shell/MesuresSheet.h"
#include "shell/SaveCD.h"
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

bool DiagOperatorQt::DemandeValeur(const std::string& titre, const std::string& invite,
                                   const std::string& libelle, int& valeur)
{
    CVoffsetExpectedPosition dialogue(titre, invite, libelle, &valeur, m_pParent);
    dialogue.Affecte_Valeur(valeur);
    return dialogue.exec() == QDialog::Accepted;
}

std::optional<std::string> DiagOperatorQt::ChoisitDossier(const std::string& titre, HWND)
{
    QFileDialog dialogue(m_pParent, QString::fromStdString(titre));
    dialogue.setFileMode(QFileDialog::Directory);
    dialogue.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
    if (dialogue.exec() != QDialog::Accepted || dialogue.selectedFiles().isEmpty())
        return std::nullopt;
    return dialogue.selectedFiles().front().toStdString();
}

void DiagOperatorQt::GraveCD(int typeCD, const std::string& dossier, const std::string& nomDisque)
{
    CSaveCD dialogue(nullptr, typeCD, {dossier}, nomDisque, m_pParent);
    dialogue.DoModal();
}
