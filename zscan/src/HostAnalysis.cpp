/*
 * Owns the analysis manager through a run: Start initialises it and starts its modules, ForPrescan
 * then hands out a record for each prescan, and the destructor shuts it down. m_started ties the
 * three together and is set only once everything has succeeded.
 */
#include "HostAnalysis.h"

#include "autobalance/GestionnaireAnalyse.h"

#include <array>

namespace zscan
{

namespace
{

namespace fs = std::filesystem;

// The spellings repeat those of the --analysis option in Options.cpp; a changed name must change
// in both.
constexpr std::array<std::pair<const char*, AnalysisChoice>, 4> NAMES = {{
    {"film", AnalysisChoice::FilmExposure},
    {"eyetech", AnalysisChoice::EyeTech},
    {"orbel", AnalysisChoice::Orbel},
    {"none", AnalysisChoice::None},
}};

eAnalysisType AnalysisType(AnalysisChoice choice)
{
    switch (choice)
    {
    case AnalysisChoice::FilmExposure:
        return analyse::FILM_EXPOSURE;
    case AnalysisChoice::EyeTech:
        return analyse::EYETECH;
    case AnalysisChoice::Orbel:
        return analyse::ORBEL;
    case AnalysisChoice::None:
        break;
    }
    return analyse::AUCUNE;
}

} // namespace

const char* AnalysisName(AnalysisChoice choice)
{
    for (const auto& [text, value] : NAMES)
        if (value == choice)
            return text;
    return "none";
}

HostAnalysis::HostAnalysis() : m_manager(std::make_unique<CAnalysisManager>()) {}

HostAnalysis::~HostAnalysis()
{
    // The failing paths of Start have already called UnInit themselves, so only a started manager
    // is left to shut down.
    if (m_started)
        m_manager->UnInit();
}

bool HostAnalysis::Start(AnalysisChoice choice, const fs::path& root, std::string& error)
{
    if (choice == AnalysisChoice::None || m_started)
        return true;
    const fs::path constants = root / "Constantes" / "AnalysisParams";
    const fs::path settings = root / "Parametres" / "AnalysisParams";
    std::error_code ec;
    // The error is ignored here: an existing folder is no failure, and Init gives the verdict.
    fs::create_directories(settings, ec);
    if (!m_manager->Init(constants.string(), settings.string(), AnalysisType(choice)))
    {
        m_manager->UnInit();
        error = std::string("the ") + AnalysisName(choice) + " analysis cannot be loaded from " +
                constants.string();
        return false;
    }
    if (choice != AnalysisChoice::FilmExposure && !m_manager->IsAnalysisAvailable(AnalysisType(choice)))
    {
        // An engine that cannot be used hands its films to film exposure; its failed module would
        // fail every start and restart, so film exposure runs alone.
        m_manager->UnInit();
        // A fresh manager replaces the first, so a reference taken earlier from Manager() is no
        // longer valid. The call below cannot recurse again, because film exposure skips this
        // branch.
        m_manager = std::make_unique<CAnalysisManager>();
        m_fellBack = true;
        return Start(AnalysisChoice::FilmExposure, root, error);
    }
    if (!m_manager->GetGestionnaireAnalyse()->Start())
    {
        m_manager->UnInit();
        error = std::string("the ") + AnalysisName(choice) + " analysis does not start";
        return false;
    }
    m_started = true;
    return true;
}

std::optional<_GIAInterface> HostAnalysis::ForPrescan()
{
    _GIAInterface record{};
    // No analysis gives a zeroed record, which is a valid answer; an empty optional means failure.
    if (!m_started)
        return record;
    if (!m_manager->RestartIfError() || !m_manager->GetAnalysisContext()->GetIAInterface(record))
        return std::nullopt;
    return record;
}

} // namespace zscan
