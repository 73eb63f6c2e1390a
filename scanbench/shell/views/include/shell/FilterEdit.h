#pragma once

#include "shell/FilterEditRules.h"

#include <QLineEdit>

#include <string>

// An edit that takes only the characters of its mode, formats its text when
// editing ends (focus lost, Return, length limit reached) and may move the
// focus on when full. Its focus notices are signals.
class CFilterEdit : public QLineEdit
{
    Q_OBJECT

  public:
    explicit CFilterEdit(QWidget* parent = nullptr);

    void SetMode(int mode, int caseConversion);
    void SetNumberFormat(int kind, int width, int decimals);
    // Values below 1 become 1.
    void SetMaxLength(int limit);
    void SetAutoAdvance(bool on) { m_AutoAdvance = on; }
    // Sets the text without reformatting it.
    void SetText(const std::string& text);
    std::string GetText() const;
    void GetValue(int& value) const;
    void GetValue(double& value) const;
    void FormatText();

    const SFilterEditReglages& Donne_Reglages() const { return m_Reglages; }

  signals:
    // The focus came in (the owner may select the whole text).
    void focusGained(CFilterEdit* edit);
    // The focus went, after the text was formatted; id is the control id.
    void focusLost(int id, CFilterEdit* edit);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void TexteModifie();
    void Avance();

    SFilterEditReglages m_Reglages;
    bool m_MiseAJour = false;
    bool m_AutoAdvance = true;
};
