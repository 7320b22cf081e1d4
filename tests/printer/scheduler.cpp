/*
 * Drives the test's private CUPS scheduler from inside the test process. Queue changes shell out
 * to lpadmin and cupsreject, readiness and pending jobs are polled over IPP through libcups, and
 * saved instances are appended to the lpoptions file under CUPS_SERVERROOT. Every path comes from
 * an environment variable the wrapper script sets, and a missing one throws rather than falling
 * back to a system location. reset waits for jobs to drain before it deletes queues and empties
 * the job and temporary directories, so a test calls it first. add_queue returns only once the new
 * queue reports media-default.
 */
#include "scheduler.hpp"

#include <cups/cups.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace till::printer::testing {
namespace {

// Throws with a hint to the wrapper script when the variable is unset, so a test run outside it
// fails at once.
std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value)
        throw std::runtime_error(std::string(name) + " is not set: run the test through with_cups_scheduler.sh");
    return value;
}

// Runs a program found on PATH with this process's environment and waits for it. It throws when
// the program cannot start, is ended by a signal, or exits non-zero. The arguments are taken by
// value because argv needs non-const char pointers into strings that live until the wait is over.
void run(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    // posix_spawnp needs argv to end with a null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + arguments[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(arguments[0] + " failed");
}

// Lists only the entries directly in dir, sorted by path text so the order is stable: "10-a.pdf"
// comes before "9-b.pdf" because '1' sorts before '9'.
std::vector<std::filesystem::path> files_in(const std::filesystem::path& dir)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files.push_back(entry.path());
    std::ranges::sort(files);
    return files;
}

// Saved instances live in this one file, so removing it drops all of them.
std::filesystem::path lpoptions() { return std::filesystem::path(environment("CUPS_SERVERROOT")) / "lpoptions"; }

} // namespace

void Scheduler::reset()
{
    // Waiting first means the job directory is emptied only after every active job has been sent.
    wait_until_idle();
    std::vector<std::string> queues;
    // An instance repeats its queue's name, so keeping only entries without an instance lists each
    // queue once. Returning 1 keeps the enumeration going.
    const auto collect = [](void* names, unsigned, cups_dest_t* dest) {
        if (!dest->instance)
            static_cast<std::vector<std::string>*>(names)->emplace_back(dest->name);
        return 1;
    };
    // Queues only: printers the network advertises cannot be removed.
    cupsEnumDests(CUPS_DEST_FLAGS_NONE, 0, nullptr, 0, CUPS_PRINTER_DISCOVERED, collect, &queues);
    for (const auto& queue : queues)
        run({"lpadmin", "-x", queue});
    // Removing a file that does not exist returns false rather than throwing, so a reset with no
    // saved instances is fine.
    std::filesystem::remove(lpoptions());
    // Removes what the directories hold but keeps the directories themselves.
    for (const auto& dir : {environment("TILL_TEST_JOB_DIR"), environment("TMPDIR")})
        for (const auto& file : files_in(dir))
            std::filesystem::remove_all(file);
}

// cupsd takes the queue's driver settings in a moment after lpadmin has returned;
// until then the queue has no media.
bool has_media(const std::string& queue)
{
    // The same resource path serves both as the printer URI's path and as the HTTP resource of the
    // request.
    const std::string resource = "/printers/" + queue;
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(
        request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, ("ipp://localhost" + resource).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "media-default");
    // cupsDoRequest frees the request. A null response, such as for an unknown queue or an
    // unreachable scheduler, counts as not ready.
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, resource.c_str());
    const bool ready = response && ippFindAttribute(response, "media-default", IPP_TAG_ZERO);
    ippDelete(response);
    return ready;
}

void Scheduler::add_queue(const std::string& name)
{
    // -E enables the queue and lets it accept jobs; -m everywhere builds its driver from the
    // printer's own IPP attributes.
    run({"lpadmin", "-p", name, "-E", "-v", environment("TILL_TEST_PRINTER_URI"), "-m", "everywhere"});
    // Polls every 20 ms for up to 10 seconds, so there are about 500 checks at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!has_media(name)) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("queue " + name + " has no media after 10 seconds");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void Scheduler::reject_jobs(const std::string& queue) { run({"cupsreject", queue}); }

void Scheduler::save_instance(const std::string& queue, const std::string& instance, const std::string& options)
{
    // Each call appends one line, creating the file if needed: save_instance("Caja", "borrador",
    // "copies=2") adds "Dest Caja/borrador copies=2".
    std::ofstream(lpoptions(), std::ios::app) << "Dest " << queue << '/' << instance << ' ' << options << '\n';
}

void Scheduler::wait_until_idle()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        cups_job_t* jobs = nullptr;
        // cupsGetJobs2 returns the job count or -1 on error, and both zero and -1 end the wait, so
        // an unreachable scheduler counts as idle.
        const int active = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ACTIVE);
        // The list is freed at once because only the count is used.
        cupsFreeJobs(active, jobs);
        if (active <= 0)
            return;
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the scheduler still has jobs after a minute");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::vector<std::filesystem::path> Scheduler::landed_jobs()
{
    // Beside each job the printer keeps its print command's (empty) output, <id>-<job name>.prn.
    auto jobs = files_in(environment("TILL_TEST_JOB_DIR"));
    std::erase_if(jobs, [](const auto& file) { return file.extension() != ".pdf"; });
    return jobs;
}

std::vector<std::filesystem::path> Scheduler::temporary_files() { return files_in(environment("TMPDIR")); }

std::string job_name(const std::filesystem::path& landed)
{
    // "12-Ticket-3.pdf" gives the stem "12-Ticket-3" and the job name "Ticket-3", since the cut is
    // made at the first dash. With no dash, npos + 1 wraps to 0 and the whole stem is returned.
    const std::string stem = landed.stem().string();
    return stem.substr(stem.find('-') + 1);
}

bool all_digits(const std::string& text)
{
    // Empty text fails, and only the ASCII digits 0 to 9 pass, so a sign or a space fails too.
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace till::printer::testing
