#pragma once

#include <QDialog>

class QLineEdit;

// "Identification": the login typed by the operator (no password is read).
class CIdentificationDialog : public QDialog
{
    Q_OBJECT

  public:
    static constexpr int IDD = 292;

    explicit CIdentificationDialog(const QString& propose, QWidget* parent = nullptr);

    QString Donne_Login() const;
    QLineEdit& Donne_Edition() const { return *m_pLogin; }

  private:
    QLineEdit* m_pLogin;
};
