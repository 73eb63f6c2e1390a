#pragma once

#include "testsupport/TestName.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// A fresh temporary folder per test, removed afterwards; helpers write small files.
class ArbreTemporaire : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_Racine = std::filesystem::temp_directory_path() /
                   ("tbfiles_" + std::to_string(::getpid()) + "_" + testsupport::current_test_name());
        std::filesystem::remove_all(m_Racine);
        std::filesystem::create_directories(m_Racine);
    }

    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_Racine, ec);
    }

    std::string Chemin(const std::string& relatif = "") const
    {
        return relatif.empty() ? m_Racine.string() : (m_Racine / relatif).string();
    }

    std::string Ecrit(const std::string& relatif, const std::string& contenu = "x") const
    {
        const auto chemin = m_Racine / relatif;
        std::filesystem::create_directories(chemin.parent_path());
        std::ofstream(chemin, std::ios::binary) << contenu;
        return chemin.string();
    }

    std::string Dossier(const std::string& relatif) const
    {
        std::filesystem::create_directories(m_Racine / relatif);
        return Chemin(relatif);
    }

    static std::string Lit(const std::string& chemin)
    {
        std::ifstream in(chemin, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path m_Racine;
};

// Runs the test from inside a folder and goes back afterwards.
class DossierCourant
{
  public:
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
