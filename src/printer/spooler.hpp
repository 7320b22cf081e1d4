#pragma once

#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace till::printer {

// The paper a printer puts a page on, in PDF points (1/72 inch).
struct Sheet {
    double width = 0;
    double height = 0;
};

// The spooler could not list its printers. what() begins "Failed to get printers".
struct PrinterEnumerationError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The print spooler, the only place where the platform's printing calls are made,
// so that a test can put in its place a spooler that fails where a real one will not.
// Each object serves one command call on one thread.
class Spooler {
public:
    // One print job: the document streamed into it. A job lives no longer than the
    // printer that started it.
    class Job {
    public:
        // A job that was not finished is cancelled, so nothing of it is printed.
        virtual ~Job() = default;
        // Appends document bytes; false when the spooler takes no more.
        virtual bool write(std::span<const unsigned char> bytes) = 0;
        // Hands the job over to be printed. A job nothing was written to ends without
        // a page. False when the spooler refuses it.
        virtual bool finish() = 0;
    };

    // One printer as the spooler lists it.
    class Printer {
    public:
        virtual ~Printer() = default;
        virtual const std::string& name() const = 0;
        // Takes every job setting from the printer's defaults for the user and answers
        // the sheet of the default media; nullopt when the printer cannot give them.
        virtual std::optional<Sheet> load_defaults() = 0;
        // Starts a job listed in the queue under `title`, with the defaults loaded
        // before; null when the spooler refuses it.
        virtual std::unique_ptr<Job> start_job(const std::string& title) = 0;
    };

    virtual ~Spooler() = default;
    // The local printers and the user's printer connections, in the spooler's order,
    // duplicates kept. Throws PrinterEnumerationError.
    virtual std::vector<std::unique_ptr<Printer>> printers() = 0;
};

} // namespace till::printer
