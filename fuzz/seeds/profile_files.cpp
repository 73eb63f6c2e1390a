/*
 * Makes inputs for an INI profile parser, each a key, a value and the text of a file. One text
 * comes from the suite's own writer by way of the scratch folder; the others are spelled out here
 * to hold irregular syntax.
 */
#include "seed_writer.h"

#include "platform/profile.h"

namespace
{

Bytes profile_seed(const std::string& key, const std::string& value, const std::string& content)
{
    // The file text goes last and without a length, so it takes up the rest of the seed; a field
    // added after it would be read as file text.
    Bytes seed = text_prefix(key);
    append(seed, text_prefix(value));
    append(seed, Bytes(content.begin(), content.end()));
    return seed;
}

void write_profile_seeds(SeedSink& sink)
{
    // A file as the suite's own writer leaves it.
    const std::string file = (sink.scratch() / "written.ini").string();
    WritePrivateProfileStringA("General", "Name", "TQ4400", file.c_str());
    WritePrivateProfileStringA("General", "Port", "0x10", file.c_str());
    // The inner quotes are part of the value handed to the writer, unlike the plain text and
    // numbers around it.
    WritePrivateProfileStringA("Lamp", "WarmUp", "\"90\"", file.c_str());
    WritePrivateProfileStringA("Lamp", "Level", "-3", file.c_str());
    const Bytes written = file_bytes(file);
    sink.add("written", profile_seed("Name", "Scanner", std::string(written.begin(), written.end())));

    // What people leave in files by hand: comments, blanks, CR LF, a byte order
    // mark, an empty section, lines without '=', repeated sections and keys.
    sink.add("by_hand", profile_seed("Key", "v",
                                     "\xEF\xBB\xBF; comment\r\n"
                                     "orphan=1\r\n"
                                     "[ Spaced ]\r\n"
                                     " Key With Space = 'quoted' \r\n"
                                     "NoEquals\r\n"
                                     "=nameless\r\n"
                                     "[]\r\n"
                                     "Hidden=1\r\n"
                                     "[spaced]\r\n"
                                     "key with space=second\r\n"
                                     "[Other\r\n"
                                     "Count=12ab\r\n"));
    // The 200-character section name comes before a short ordinary section that holds the
    // requested key, so a reader has to get past the long header to reach k.
    sink.add("long_name", profile_seed("k", "1", "[" + std::string(200, 'S') + "]\n[T]\nk=v\n"));
}

const SeedRegistration registration("profile_files", write_profile_seeds);

} // namespace
