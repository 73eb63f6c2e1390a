/*
 * Builds seeds that hold a title request followed by the database to look it up in. title_seed
 * lays them out as a fixed TitleCall, the text, then the database's bytes to the end. One standard
 * database serves two requests, and a copy with extra words serves the third.
 */
#include "seed_writer.h"

#include "records/title_call.h"

#include "magtrack_fixtures/TitleDbWriter.h"

namespace
{

using mtr_fixtures::TitleDbWriter;

Bytes title_seed(std::uint16_t language, std::uint16_t code, const std::string& text,
                 const TitleDbWriter& file)
{
    TitleCall call;
    call.language = language;
    call.code = code;
    // The count tells where the text ends and the database starts; it is one byte, so the text
    // must stay within 255 characters.
    call.textCount = static_cast<std::uint8_t>(text.size());
    Bytes seed;
    append_value(seed, call);
    append(seed, Bytes(text.begin(), text.end()));
    append(seed, file.Bytes());
    return seed;
}

// Databases as the fixture writer makes them: two pages and languages with
// titles, one language bound to missing pages, and one with damaged words.
void write_title_seeds(SeedSink& sink)
{
    TitleDbWriter standard;
    standard.AddPage(1, TitleDbWriter::AsciiPage(), u"Latin")
        .AddPage(2, TitleDbWriter::AsciiPage(0x100), u"Shifted")
        .AddLanguage(1, 1, 2, u"English",
                     {{5, u"Happy Birthday", u"Birthday"}, {7, u"Wedding", u"Just Married"}})
        .AddLanguage(7, 99, 98, u"Nowhere", {})
        .AddLanguage(13, 1, 0, u"Owner", {});
    // The literal is split because a hex escape takes every hex digit after it: "\x0Eabc" would be
    // read as one character.
    sink.add("english_title", title_seed(1, 5,
                                         "Hello \x0E"
                                         "abc\x0F"
                                         "de",
                                         standard));
    sink.add("missing_pages", title_seed(7, 1, "text", standard));
    TitleDbWriter damaged = standard;
    damaged.AddWords({0xFFFF, 0x0003, 0x1234});
    sink.add("damaged_words", title_seed(13, 0, "owner", damaged));
}

const SeedRegistration registration("title_database", write_title_seeds);

} // namespace
