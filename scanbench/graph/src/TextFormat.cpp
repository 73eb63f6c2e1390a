/*
 * Passes the caller's pattern and one double to the toolbase formatter.
 */
#include "TextFormat.h"

#include "toolbase/FonctionsChaines.h"

namespace graph_text
{

std::string FormatDouble(const std::string& pattern, double value)
{
    return FormateTexte(pattern.c_str(), value);
}

} // namespace graph_text
