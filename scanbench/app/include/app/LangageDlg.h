#pragma once

#include <QDialog>

class QPushButton;

// "Please choose language for help": ENGLISH ends with OK, FRANCAIS with
// Cancel; the caller reads the text either way. Escape keeps the text, the
// close box does nothing.
class CLangageDlg : public QDialog
{
    Q_OBJECT

  public:
    static constexpr int IDD = 303;

    explicit CLangageDlg(const QString& langue, QWidget* parent = nullptr);

    QString Donne_Langue() const { return m_strLangue; }
    QPushButton& Donne_Anglais() const { return *m_pAnglais; }
    QPushButton& Donne_Francais() const { return *m_pFrancais; }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QString m_strLangue;
    QPushButton* m_pAnglais;
    QPushButton* m_pFrancais;
};
