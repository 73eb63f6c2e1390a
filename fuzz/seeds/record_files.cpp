#include "seed_writer.h"

namespace
{

Bytes record_seed(bool flash, const std::string& content)
{
    Bytes seed = {static_cast<std::uint8_t>(flash ? 1 : 0)};
    append(seed, Bytes(content.begin(), content.end()));
    return seed;
}

std::string record(const std::string& serial, const std::string& results)
{
    return "Scanbench_version;5.0.14\nScanner_PartNumber;99-999C99RevA;\nScanner_SerialNumber;" + serial +
           ";\nL_CcdToFilmDistance;  152.40;\nOperator;tech8\n" + results;
}

void write_record_seeds(SeedSink& sink)
{
    const std::string results =
        "Check Firmware;'1-1-1;Accepted;OK;StartTime;2026-01-01_10:00:00;Endtime;2026-01-01_10:00:05;"
        "nbr Measures;0;\n"
        "Power Supply;'1-1-1;Rejected;FAIL : 5v  too low;StartTime;;Endtime;;nbr Measures;4;5v;4.1;8v;8.0;"
        "17v;17.0;24v;24.0;\n"
        "Lamp;'1-1-4;Unknown;;StartTime;2026-01-01_11:00:00;Endtime;2026-01-01_11:00:00;nbr Measures;0;\n";
    // As the program writes a record: dated verdicts, an undated one, a Reset's dated Unknown.
    sink.add("own_record", record_seed(false, record("07-12-0042", results)));
    // The scanner's flash copy naming another scanner, and the placeholder serial.
    sink.add("flash_of_another_scanner", record_seed(true, record("07-12-0043", results)));
    sink.add("flash_not_identified", record_seed(true, record("99-99-9999", results)));
    // Lines of the older form, without times, and times that are no times.
    sink.add("older_form",
             record_seed(true, "Operator;tech8\n"
                               "Power Supply;'1-1-1;Accepted;OK;nbr Measures;4;5v;5.0;8v;8.0;\n"
                               "Lamp;'1-1-4;Accepted;OK;StartTime;someday;Endtime;2026-02-31_10:00:00;"
                               "nbr Measures;0;\n"));
    // What a power cut leaves: zeros, or a record cut in a line.
    sink.add("zeros", record_seed(false, std::string(512, '\0')));
    sink.add("cut", record_seed(false, record("07-12-0042", results).substr(0, 260)));
}

const SeedRegistration registration("record_files", write_record_seeds);

} // namespace
