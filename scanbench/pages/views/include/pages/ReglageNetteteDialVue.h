#pragma once

#include "pages/ReglageNetteteDial.h"

#include "platform/window.h"

#include <QDialog>

#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class WindowBridge;

// "Visualisation de la netteté" on screen, maximised: the commands, the track bars and colour
// radios, the three parts with their profiles, figures and bars. Its window takes the timer and
// the worker's failure message.
class CReglageNetteteDialVue : public QDialog
{
    Q_OBJECT

  public:
    static constexpr int IDC_LANCER = 1227;
    static constexpr int IDC_STOPPER = 1226;
    static constexpr int IDC_MOYENNE = 1153;
    static constexpr std::array<int, 4> IDC_BARRES = {1232, 1233, 1234, 1244};
    static constexpr std::array<int, 3> IDC_COULEURS = {1238, 1239, 1240};
    static constexpr std::array<int, 3> IDC_FIGURES = {1235, 1236, 1237};
    static constexpr std::array<int, 3> IDC_JAUGES = {1241, 1242, 1243};

    explicit CReglageNetteteDialVue(CScannerTq4400* scanner, QWidget* parent = nullptr);
    // Stops the worker and waits for it before the window goes.
    ~CReglageNetteteDialVue() override;

    CReglageNetteteDial& Donne_Modele() { return *m_pModele; }
    HWND Donne_Fenetre() const;
    // A drawing, as each timer tick makes one.
    void Redessine();

  private:
    void OnMessage(const MSG& message);
    void MontreEtat();

    std::unique_ptr<WindowBridge> m_Pont;
    std::unique_ptr<CReglageNetteteDial> m_pModele;
    QWidget* m_pDessin;
    QPushButton* m_pLancer;
    QPushButton* m_pStopper;
    QCheckBox* m_pMoyenne;
    std::array<QSlider*, 4> m_Barres{};
    std::array<QRadioButton*, 3> m_Couleurs{};
    std::array<QLabel*, 3> m_Figures{};
    std::array<QWidget*, 3> m_Jauges{};
};
