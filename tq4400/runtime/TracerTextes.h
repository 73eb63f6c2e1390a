#pragma once

// Fixed texts of the trace log.
namespace tracer_textes
{

// Header tag of a level 0..5, or null outside that range.
const char* TagNiveau(int level);

} // namespace tracer_textes
