#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace till::printer::testing {

// The private scheduler and receipt printer that with_cups_scheduler.sh started.
class Scheduler {
public:
    // Removes every queue, saved instance, landed job and temporary file.
    static void reset();
    // A queue of the receipt printer: 80 mm roll, 1 m sheets.
    static void add_queue(const std::string& name);
    static void reject_jobs(const std::string& queue);
    // Saves an instance of a queue with its own default options, as lpoptions does.
    static void save_instance(const std::string& queue, const std::string& instance, const std::string& options);
    // Waits until the scheduler has no job left to send.
    static void wait_until_idle();
    // The jobs the printer has received, as files named <id>-<job name>.pdf.
    static std::vector<std::filesystem::path> landed_jobs();
    // The files in the temporary directory.
    static std::vector<std::filesystem::path> temporary_files();
};

// The job name of a landed job file.
std::string job_name(const std::filesystem::path& landed);

bool all_digits(const std::string& text);

} // namespace till::printer::testing
