/*
 * A line edit that refuses unwanted characters as they are typed and puts its text in form on
 * Enter, on loss of focus and when the length limit is reached. The rules sit in m_Reglages and
 * are applied by FilterEditAccepte and FilterEditFormate. After Enter or a full field, the focus
 * moves on if m_AutoAdvance is set.
 */
#include "shell/FilterEdit.h"

#include "shell/ControlId.h"

#include <QKeyEvent>

CFilterEdit::CFilterEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { TexteModifie(); });
}

void CFilterEdit::SetMode(int mode, int caseConversion)
{
    m_Reglages.mode = mode;
    m_Reglages.casse = caseConversion;
}

void CFilterEdit::SetNumberFormat(int kind, int width, int decimals)
{
    m_Reglages.nombre = kind;
    // The width is stored one larger than given: 5 becomes 6.
    m_Reglages.largeur = width + 1;
    m_Reglages.decimales = decimals;
}

void CFilterEdit::SetMaxLength(int limit)
{
    m_Reglages.longueurMax = limit < 1 ? 1 : limit;
    setMaxLength(m_Reglages.longueurMax);
}

void CFilterEdit::SetText(const std::string& text)
{
    // setText emits textChanged at once. The flag makes TexteModifie ignore it, so text set from
    // code neither formats again nor moves the focus.
    m_MiseAJour = true;
    setText(QString::fromStdString(text));
    m_MiseAJour = false;
}

std::string CFilterEdit::GetText() const
{
    return text().toStdString();
}

void CFilterEdit::GetValue(int& value) const
{
    value = FilterEditEntier(GetText());
}

void CFilterEdit::GetValue(double& value) const
{
    value = FilterEditDecimal(GetText());
}

void CFilterEdit::FormatText()
{
    const std::string current = GetText();
    const std::string formatted = FilterEditFormate(m_Reglages, current);
    if (formatted != current)
        SetText(formatted);
}

void CFilterEdit::keyPressEvent(QKeyEvent* event)
{
    // Enter is accepted here and not passed to QLineEdit, so it emits no returnPressed and does
    // not press a dialog's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
    {
        FormatText();
        Avance();
        event->accept();
        return;
    }
    const QString typed = event->text();
    for (const char32_t c : typed.toUcs4())
    {
        // One refused character drops the whole key press. Keys that carry no text, such as the
        // arrows, skip this loop and reach the base class.
        if (!FilterEditAccepte(m_Reglages, c))
        {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void CFilterEdit::TexteModifie()
{
    if (m_MiseAJour)
        return;
    // With a limit of 4, the fourth character formats the text and moves on.
    if (m_Reglages.longueurMax > 0 && text().size() >= m_Reglages.longueurMax)
    {
        FormatText();
        Avance();
    }
}

void CFilterEdit::Avance()
{
    if (m_AutoAdvance && hasFocus())
        focusNextChild();
}

void CFilterEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    emit focusGained(this);
}

void CFilterEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Formatting comes before focusLost, so its listeners read the final text.
    FormatText();
    emit focusLost(ControlId(*this), this);
}
