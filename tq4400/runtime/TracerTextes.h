#pragma once

// Fixed texts of the trace log.
namespace tracer_textes
{

// Header tag of a level 0..5, or null outside that range.
const char* TagNiveau(int level);

// Text of a file failure cause, "Unknown" outside the known causes.
const char* TexteCause(int cause);

// File failure cause of an errno value.
int CauseErrno(int error);

} // namespace tracer_textes
