#pragma once

#include "diag/Diagnostic.h"

#include <ctime>
#include <string>
#include <vector>

// What the endurance, APS gear motor, cartridge and CHP check procedures share.
namespace cartouche
{

constexpr int GEAR_MOTOR_MIN = 42;
constexpr int GEAR_MOTOR_MAX = 75;
constexpr const char* SECTION_CHP = "CHECK_APS_CHP";

std::time_t Maintenant();
// A duration as "<days> day(s) hh:mm:ss".
std::string FormateDuree(std::time_t secondes);
// A moment of the local clock as "Monday, January 05, 2026 14:30:00".
std::string FormateHeure(std::time_t moment);

struct SVerdictGearMotor
{
    bool accepte;
    std::string resultat;
};
// The gear motor's direct current against its limits, both included.
SVerdictGearMotor JugeGearMotor(int valeur);

// The program's settings file, where the confirmed FIDs of the CHP check stay.
std::string FichierProgrammeChp();

// The print format letters of the documents the prescan found: the magnetic record's, or without
// one the optical marks'; '?' for a code of neither.
std::string LettresChp(CScannerTq4400& scanner, int documents);

struct SComparaisonChp
{
    int differences = 0;
    std::string marques; // '-' for an equal letter, 'X' for a different one
};
// Letter by letter over the shorter of the two texts.
SComparaisonChp ComparaisonChp(const std::string& attendu, const std::string& trouve);

// The summary's lines (between their two rules) and the verdict, from the counters and limits.
struct SResumeChp
{
    std::vector<std::string> lignes;
    bool accepte = false;
};
SResumeChp ResumeChp(const CDiagnostic::SVerificationChp& chp);

} // namespace cartouche
