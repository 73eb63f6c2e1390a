#include "shell/QtMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <string>
#include <utility>
#include <vector>

namespace
{

QMessageBox::Icon Icone(UINT type)
{
    switch (type & 0xF0)
    {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The buttons of a set with their answers, first button first (the default).
std::vector<std::pair<QMessageBox::StandardButton, int>> Boutons(UINT type)
{
    switch (type & MB_TYPEMASK)
    {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {
            {QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

int Montre(const QString& text, const QString& caption, UINT type)
{
    QMessageBox box(Icone(type), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    const auto boutons = Boutons(type);
    for (const auto& [bouton, reponse] : boutons)
        box.addButton(bouton);
    box.setDefaultButton(boutons.front().first);
    // Closing the box answers like Win32: Cancel when the set has one, else the only button.
    if (boutons.size() == 1)
        box.setEscapeButton(boutons.front().first);
    box.exec();
    const auto clique = box.standardButton(box.clickedButton());
    for (const auto& [bouton, reponse] : boutons)
        if (bouton == clique)
            return reponse;
    return platform::default_answer(type);
}

} // namespace

int QtMessageBox::show(std::string_view text, std::string_view caption, UINT type)
{
    const QString qText = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QString qCaption = QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return platform::default_answer(type);
    if (QThread::currentThread() == application->thread())
        return Montre(qText, qCaption, type);
    int answer = platform::default_answer(type);
    QMetaObject::invokeMethod(
        application, [&] { answer = Montre(qText, qCaption, type); }, Qt::BlockingQueuedConnection);
    return answer;
}

void QtMessageBox::beep(UINT)
{
    QApplication::beep();
}

// Qt has no tone of its own: the system's bell stands for it.
void QtMessageBox::tone(DWORD, DWORD)
{
    QApplication::beep();
}
