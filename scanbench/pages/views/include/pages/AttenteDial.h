#pragma once

#include <QDialog>

// The "Please WAIT" box shown while the pages are rebuilt; it goes with the object.
class CAttenteDial : public QDialog
{
    Q_OBJECT

  public:
    static constexpr unsigned IDD = 181;

    explicit CAttenteDial(QWidget* parent = nullptr);

    // Shows the box modeless and draws it at once.
    bool Create();
};
