/*
 * Gives file tests a temporary folder and a way to run from inside a chosen folder. The fixture
 * turns relative names into paths under its root, and DossierCourant restores the previous working
 * directory when it goes out of scope.
 */
#pragma once

#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// A fresh temporary folder per test, removed afterwards; helpers write small files.
class ArbreTemporaire : public ::testing::Test
{
  protected:
    std::string Chemin(const std::string& relatif = "") const
    {
        return relatif.empty() ? m_Racine.string() : m_Dossier.file(relatif);
    }

    std::string Ecrit(const std::string& relatif, const std::string& contenu = "x") const
    {
        return m_Dossier.write(relatif, contenu);
    }

    std::string Dossier(const std::string& relatif) const { return m_Dossier.folder(relatif); }

    static std::string Lit(const std::string& chemin) { return testsupport::read_file(chemin); }

    // Must stay declared before m_Racine, which is initialised from it.
    testsupport::TempFolder m_Dossier{"tbfiles"};
    std::filesystem::path m_Racine = m_Dossier.path();
};

// Runs the test from inside a folder and goes back afterwards.
class DossierCourant
{
  public:
    // The old directory is saved before the change. The working directory belongs to the whole
    // process, so other threads see the switch too.
    explicit DossierCourant(const std::string& dossier) : m_Avant(std::filesystem::current_path())
    {
        std::filesystem::current_path(dossier);
    }
    ~DossierCourant() { std::filesystem::current_path(m_Avant); }
    DossierCourant(const DossierCourant&) = delete;
    DossierCourant& operator=(const DossierCourant&) = delete;

  private:
    std::filesystem::path m_Avant;
};
