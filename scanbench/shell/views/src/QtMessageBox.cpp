#include "shell/QtMessageBox.h"

#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QThread>

#include <algorithm>
#include <future>
#include <memory>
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

// Qt's button for an answer.
QMessageBox::StandardButton Bouton(int reponse)
{
    switch (reponse)
    {
    case IDCANCEL:
        return QMessageBox::Cancel;
    case IDABORT:
        return QMessageBox::Abort;
    case IDRETRY:
        return QMessageBox::Retry;
    case IDIGNORE:
        return QMessageBox::Ignore;
    case IDYES:
        return QMessageBox::Yes;
    case IDNO:
        return QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

// The buttons of a set with their answers, in the set's order.
std::vector<std::pair<QMessageBox::StandardButton, int>> Boutons(UINT type)
{
    std::vector<std::pair<QMessageBox::StandardButton, int>> boutons;
    for (const int reponse : platform::button_answers(type))
        boutons.emplace_back(Bouton(reponse), reponse);
    return boutons;
}

// A box whose text would make it, frame and all, taller than three quarters of the screen shows the text in a
// scrolling area of that height: its buttons stay on the screen however long the text.
class BoiteBornee : public QMessageBox
{
  public:
    using QMessageBox::QMessageBox;

  protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        Borne();
    }

  private:
    void Borne()
    {
        const QScreen* ecran = screen() ? screen() : QGuiApplication::primaryScreen();
        if (!ecran || m_pDefilement)
            return;
        const QRect place = ecran->availableGeometry();
        const int hauteurMax = place.height() * 3 / 4 - (frameGeometry().height() - height());
        if (height() <= hauteurMax)
            return;
        // The text's label is the box's own: without it (another Qt) the box stays as Qt made it.
        auto* texte = findChild<QLabel*>("qt_msgbox_label");
        auto* grille = qobject_cast<QGridLayout*>(layout());
        if (!texte || !grille)
            return;
        const int autour = height() - texte->height();
        const int barre = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        // At least the width at which the box wraps its text, so that the text wraps in the area.
        const int largeur = std::max(texte->width(), std::min(place.width() / 2, 500));
        m_pDefilement = new QScrollArea(this);
        m_pDefilement->setFrameShape(QFrame::NoFrame);
        m_pDefilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_pDefilement->setWidgetResizable(true);
        delete grille->replaceWidget(texte, m_pDefilement);
        m_pDefilement->setWidget(texte);
        texte->setWordWrap(true);
        m_pDefilement->setFixedSize(largeur + barre, hauteurMax - autour);
        setFixedSize(std::max(width(), grille->totalMinimumSize().width()), hauteurMax);
        move(place.center() - rect().center());
    }

    QScrollArea* m_pDefilement = nullptr;
};

// A box waits for the operator: it shows the normal cursor, even over a page that holds the wait cursor on
// every window while it works, and the page has its cursor back once the box is answered.
class CurseurNormal
{
  public:
    CurseurNormal()
    {
        while (const QCursor* curseur = QApplication::overrideCursor())
        {
            m_Curseurs.push_back(*curseur);
            QApplication::restoreOverrideCursor();
        }
    }
    ~CurseurNormal()
    {
        for (auto curseur = m_Curseurs.rbegin(); curseur != m_Curseurs.rend(); ++curseur)
            QApplication::setOverrideCursor(*curseur);
    }
    CurseurNormal(const CurseurNormal&) = delete;
    CurseurNormal& operator=(const CurseurNormal&) = delete;

  private:
    std::vector<QCursor> m_Curseurs; // the topmost first
};

int Montre(const QString& text, const QString& caption, UINT type)
{
    const CurseurNormal curseur;
    BoiteBornee box(Icone(type), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    const auto boutons = Boutons(type);
    for (const auto& [bouton, reponse] : boutons)
        box.addButton(bouton);
    box.setDefaultButton(boutons[platform::default_button(type)].first);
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
    // Another thread's box waits, as a posted call, for the GUI thread's loop: not inside its work.
    auto answer = std::make_shared<std::promise<int>>();
    std::future<int> shown = answer->get_future();
    m_Calls.Post([answer, qText, qCaption, type] { answer->set_value(Montre(qText, qCaption, type)); });
    try
    {
        return shown.get();
    }
    catch (const std::future_error&)
    {
        // The box service went before the box was shown.
        return platform::default_answer(type);
    }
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
