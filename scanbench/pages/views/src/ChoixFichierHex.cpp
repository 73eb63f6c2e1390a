/*
 * Asks for a file, listing hex files first, and returns its path; a dismissed dialog gives an
 * empty string, which becomes nullopt.
 */
#include "pages/ChoixFichierHex.h"

#include <QFileDialog>
#include <QFileInfo>

std::optional<std::string> ChoixFichierHex(QWidget* parent, const std::string& initial)
{
    const QString choisi =
        QFileDialog::getOpenFileName(parent, QString(), QFileInfo(QString::fromStdString(initial)).filePath(),
                                     "Hex Files (*.hex);;All Files (*)", nullptr, QFileDialog::ReadOnly);
    if (choisi.isEmpty())
        return std::nullopt;
    return choisi.toStdString();
}
