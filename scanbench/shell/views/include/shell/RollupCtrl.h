#pragma once

#include <QPointer>
#include <QRect>
#include <QScrollArea>

#include <vector>

class QToolButton;
class QVBoxLayout;

// A column of collapsible child forms under their titles, scrolled when
// taller than its place. The forms inserted stay their owner's: the rollup
// hands them back, unparented, when it goes first.
class CRollupCtrl : public QScrollArea
{
    Q_OBJECT

  public:
    explicit CRollupCtrl(QWidget* parent = nullptr);
    ~CRollupCtrl() override;

    // A child of parent over rect, carrying the control id.
    bool Create(QWidget* parent, const QRect& rect, int id);
    // The form at the end of the list under its title, shown open; its index.
    int InsertPage(const QString& title, QWidget* page);

    int GetPagesCount() const { return static_cast<int>(m_Pages.size()); }
    QWidget* Donne_Page(int index) const;
    QToolButton* Donne_Titre(int index) const;
    void ExpandPage(int index, bool open);
    bool IsPageExpanded(int index) const;

  private:
    struct SPage
    {
        QToolButton* titre;
        QPointer<QWidget> page;
    };

    QWidget* m_pColonne;
    QVBoxLayout* m_pDisposition;
    std::vector<SPage> m_Pages;
};
