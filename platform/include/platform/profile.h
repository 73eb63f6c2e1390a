#pragma once

#include "platform/win_types.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Private-profile (INI) files with the Win32 semantics the suite relies on:
// sections and keys match case-insensitively, the first match wins, values are
// trimmed and lose one pair of surrounding quotes, a line without '=' is no
// key, a missing file reads as an empty one. Files are read as bytes, so any content loads without harm.
//
// Every write is a read-modify-write under an exclusive flock on a lock file
// beside the target (".<name>.lock", shared by every process), and replaces
// the file through a temp file + rename, so a concurrent writer or a crash
// never loses a key. Parsed files are cached per process and re-read when the
// file changes on disk (inode, size and modification time).
//
// Paths may use '\' or '/'; a relative path starts at the working folder (no
// Windows-folder lookup: callers join the data root themselves). A same-named section appearing twice reads
// as one section: its keys in file order, the first of a duplicated key winning.
namespace platform
{

using ProfilePairs = std::vector<std::pair<std::string, std::string>>;

// The value of key in section, or nothing when the file, section or key is missing.
std::optional<std::string> profile_read(std::string_view path, std::string_view section,
                                        std::string_view key);

// Writes key=value, creating the file and the section when needed; a null value
// deletes the key. False when the folder is missing, the names cannot be stored
// (a line break in any name or value, ']' in a section, '=' in a key) or the
// file cannot be replaced.
bool profile_write(std::string_view path, std::string_view section, std::string_view key, const char* value);

// Writes several keys of one section in a single replacement of the file, under
// the same rules as profile_write; nothing is written when any name or value
// cannot be stored. The file is flushed before its rename and its folder after, so
// that a power cut leaves the old table or the new one: the tables written this way
// are written whole or not at all.
bool profile_write_keys(std::string_view path, std::string_view section, const ProfilePairs& pairs);

// Removes every occurrence of the section with its keys and comments.
bool profile_delete_section(std::string_view path, std::string_view section);

// Section names in file order, each once; an empty name is readable but not listed.
std::vector<std::string> profile_sections(std::string_view path);

// Key names of a section in file order, each once; an empty name is readable but not listed.
std::vector<std::string> profile_keys(std::string_view path, std::string_view section);

// Key/value pairs of a section in file order, values as profile_read gives them.
ProfilePairs profile_section(std::string_view path, std::string_view section);

// Forgets the cached copy of one file (the next read parses it again).
void profile_flush(std::string_view path);

// The lock file that writes of target take (".<name>.lock" beside it). It holds no data and stays
// after the write: it belongs to the program, never to the folder's contents.
std::filesystem::path profile_lock_path(const std::filesystem::path& target);

// Whether path is such a lock file: an empty regular file named ".<name>.lock".
bool is_profile_lock(const std::filesystem::path& path);

} // namespace platform

// The Win32-shaped calls, with their buffer, truncation and return rules.
// Null section or key in GetPrivateProfileStringA lists section or key names
// as a double-null-terminated list. A list that does not fit holds the whole
// names that do, zeros up to the buffer's end, and returns size - 2; a name is
// never cut.
extern "C" DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                                          DWORD size, LPCSTR fileName);
extern "C" UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
// Null key deletes the section, null value deletes the key; all three null
// flushes the file's cached copy and returns FALSE, as Win32 does.
extern "C" BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
extern "C" DWORD GetPrivateProfileSectionNamesA(LPSTR buffer, DWORD size, LPCSTR fileName);
// "key=value" entries of a section (and its lines without '=') as a
// double-null-terminated list, cut as the name lists are.
extern "C" DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName);
