/*
 * Parses the command line through a table that maps each option name to a setter, which checks the
 * value and stores it in Options. ParseOptions splits the arguments into name and value, looks up
 * the setter and turns its refusal into a message. An option given twice keeps the last value. A
 * new option needs an entry in the table and a line in Usage.
 */
#include "Options.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>

namespace zscan
{

namespace
{

std::string Lower(std::string text)
{
    // The lambda takes an unsigned char because tolower is undefined for the negative values a
    // plain char can have, as in accented letters.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

using Setter = std::function<bool(const std::string& value, Options& options)>;

// Looks a word up without regard to case, so the keys of choices must be lower case. On an unknown
// word result is left untouched.
bool Choice(const std::string& value, const std::map<std::string, int>& choices, int& result)
{
    const auto found = choices.find(Lower(value));
    if (found == choices.end())
        return false;
    result = found->second;
    return true;
}

// Built at the first call and shared by all later ones. A setter may store the value before it
// refuses it, so the options are not to be used after a failure.
const std::map<std::string, Setter>& Setters()
{
    static const std::map<std::string, Setter> setters = {
        {"--device",
         [](const std::string& value, Options& o)
         {
             o.device = value;
             return !value.empty();
         }},
        {"--film",
         [](const std::string& value, Options& o)
         {
             o.film = value;
             // A film is named, never reached by a path.
             return !value.empty() && value.find_first_of("/\\") == std::string::npos && value != "." &&
                    value != "..";
         }},
        {"--resolution",
         [](const std::string& value, Options& o)
         {
             int high = 0;
             // Only the words pass through Choice and its lower-casing: "HIGH" is accepted here,
             // while the option names themselves must match exactly.
             if (!Choice(value, {{"high", 1}, {"middle", 0}}, high))
                 return false;
             o.highResolution = high == 1;
             return true;
         }},
        {"--media",
         [](const std::string& value, Options& o)
         {
             int media = 0;
             // The numbers are the media codes, the same as the order's media in
             // BuiltinAnalysis.h.
             if (!Choice(value, {{"negative", 0}, {"positive", 1}, {"bw", 2}}, media))
                 return false;
             o.media = media;
             return true;
         }},
        {"--size",
         [](const std::string& value, Options& o)
         {
             o.documentSize = value;
             return !value.empty();
         }},
        {"--output",
         [](const std::string& value, Options& o)
         {
             o.output = value;
             // The folder becomes part of the driver's name pattern, where '%' has a meaning.
             return !value.empty() && value.find('%') == std::string::npos;
         }},
        {"--defect-removal",
         [](const std::string& value, Options& o)
         {
             // Two settings come from one number: "on" and "spk" give 1, removal with spk; "xspk"
             // gives 2, removal with xspk; "off" gives 0, which turns removal off and leaves the
             // library name as it was.
             int library = 0;
             if (!Choice(value, {{"on", 1}, {"spk", 1}, {"xspk", 2}, {"off", 0}}, library))
                 return false;
             o.defectRemoval = library != 0;
             if (library != 0)
                 o.defectLibrary = library == 2 ? "xspk" : "spk";
             return true;
         }},
        {"--analysis",
         [](const std::string& value, Options& o)
         {
             int analysis = 0;
             // No analysis at all is no choice: the driver refuses a prescan without one.
             if (!Choice(value, {{"film", 0}, {"eyetech", 1}, {"orbel", 2}}, analysis))
                 return false;
             // The cast relies on the numbers above being the values of the AnalysisChoice
             // enumerators, so reordering that enum means changing them too.
             o.analysis = static_cast<AnalysisChoice>(analysis);
             return true;
         }},
    };
    return setters;
}

} // namespace

bool ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error)
{
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        // Parsing goes on after a help request, so "--help --bogus" still fails on the unknown
        // option instead of showing the help.
        if (argument == "--help" || argument == "-h")
        {
            options.help = true;
            continue;
        }
        // Only the first '=' separates: "--film=a=b" gives the name "--film" and the value "a=b".
        // Without one, find returns npos and substr takes the whole argument as the name.
        const auto equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const auto setter = Setters().find(name);
        if (setter == Setters().end())
        {
            error = "unknown option \"" + argument + "\"";
            return false;
        }
        // The value is what follows the '=', even if empty, or else the next argument, whatever it
        // looks like; ++i then keeps the loop from reading it as an option.
        std::string value;
        if (equals != std::string::npos)
            value = argument.substr(equals + 1);
        else if (i + 1 < arguments.size())
            value = arguments[++i];
        else
        {
            error = "option " + name + " needs a value";
            return false;
        }
        if (!setter->second(value, options))
        {
            error = "bad value \"" + value + "\" for " + name;
            return false;
        }
    }
    return true;
}

// The defaults are written out as text here, so a changed default must be changed in this text as
// well.
std::string Usage()
{
    return "usage: zscan [options]\n"
           "Prescans the film in the scanner, selects every photo found and scans them into JPEG files.\n"
           "  --device NAME             the scanner to use (default: the first one found)\n"
           "  --film NAME               load the simulated film NAME (a NAME.film profile in TQ4400_FILMS)\n"
           "  --resolution high|middle  scan resolution (default high)\n"
           "  --media negative|positive|bw\n"
           "                            film media (default: the film's own, else negative)\n"
           "  --size NAME               document size: Auto, Manual or a size the scanner lists for the\n"
           "                            film, such as 24X36 or 6X6 (default Auto)\n"
           "  --output FOLDER           where the JPEG files go (default ./out)\n"
           "  --defect-removal spk|xspk|off\n"
           "                            infrared dust and scratch removal with the spk or xspk library\n"
           "                            (on means spk; default off)\n"
           "  --analysis film|eyetech|orbel\n"
           "                            the image analysis of every photo: film exposure, the EyeTech or\n"
           "                            Orbel engine (default film)\n"
           "  --help                    this text\n"
           "Ctrl-C cancels the prescan or scan under way; the JPEG files already written stay.\n";
}

} // namespace zscan
