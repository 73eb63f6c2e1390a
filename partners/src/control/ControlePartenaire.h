#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// How a test steers a partner stand-in: an INI file named by TQ4400_PARTNER_CONTROL,
// read again at every call so a test may change it between calls.
//
//   [Results]   <entry point>=<answer>   the call answers that and does nothing else
//   [Renderer]  Hang=1                   renderers started from now on hang
//   [Log]       File=<path>              one line appended per call
//
// Without the variable, or without the file, the stand-in simply works.
namespace controle
{

inline constexpr const char* VARIABLE = "TQ4400_PARTNER_CONTROL";

// The forced answer of an entry point, if the control file holds one.
std::optional<int> reponseForcee(std::string_view entryPoint);
bool rendererBloque();
// Appends one line to the call log, when there is one.
void journal(const std::string& line);

// A value as the log writes it: shortest text that reads back the same double.
std::string nombre(double value);
// Values as the log writes them, one space between.
std::string nombres(std::initializer_list<double> values);

// One entry point call: logged, answered by the forced result when the control file
// holds one, else by the operation; an exception never leaves, it answers `echec`.
template <class Operation>
int appel(const char* nom, const std::string& arguments, int echec, Operation&& operation)
{
    std::string ligne = nom;
    if (!arguments.empty())
    {
        ligne += ' ';
        ligne += arguments;
    }
    journal(ligne);
    if (const auto forcee = reponseForcee(nom))
        return *forcee;
    try
    {
        return operation();
    }
    catch (...)
    {
        return echec;
    }
}

} // namespace controle
