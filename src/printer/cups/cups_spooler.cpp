#include "printer/cups/cups_spooler.hpp"

#include <cups/cups.h>

#include <exception>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "handles/unique_handle.hpp"

namespace till::printer::cups {
namespace {

using Connection = handles::UniqueHandle<http_t*, &httpClose>;
using DestInfo = handles::UniqueHandle<cups_dinfo_t*, &cupsFreeDestInfo>;

// A destination copied out of an enumeration: an array of one.
void free_destination(cups_dest_t* dest) { cupsFreeDests(1, dest); }
using Destination = handles::UniqueHandle<cups_dest_t*, &free_destination>;

constexpr int connect_timeout_ms = 30'000;
constexpr double points_per_hundredth_mm = 72.0 / 2540.0;

bool succeeded(ipp_status_t status) { return status < IPP_STATUS_REDIRECTION_OTHER_SITE; }

// The destinations are the scheduler's own, so their jobs go to the scheduler itself
// (cupsConnectDest would try the queue's advertised address, which misses a scheduler
// that listens on a local socket only).
Connection connect_to_scheduler()
{
    return Connection(
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, connect_timeout_ms, nullptr));
}

class CupsJob final : public Spooler::Job {
public:
    CupsJob(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, int id, std::string title)
        : http_(http),
          dest_(dest),
          info_(info),
          id_(id),
          title_(std::move(title))
    {
    }
    CupsJob(const CupsJob&) = delete;
    CupsJob& operator=(const CupsJob&) = delete;

    ~CupsJob() override
    {
        if (!finished_)
            cancel();
    }

    bool write(std::span<const unsigned char> bytes) override
    {
        // The document is started with its first bytes, so that a job failing before
        // any byte is cancelled with nothing in flight.
        if (!document_started_) {
            if (cupsStartDestDocument(http_, dest_, info_, id_, title_.c_str(), CUPS_FORMAT_PDF, 0, nullptr, 1)
                != HTTP_STATUS_CONTINUE)
                return false;
            document_started_ = true;
        }
        return cupsWriteRequestData(http_, reinterpret_cast<const char*>(bytes.data()), bytes.size())
            == HTTP_STATUS_CONTINUE;
    }

    bool finish() override
    {
        const ipp_status_t status = document_started_ ? cupsFinishDestDocument(http_, dest_, info_)
                                                      : cupsCloseDestJob(http_, dest_, info_, id_);
        finished_ = succeeded(status);
        return finished_;
    }

private:
    void cancel()
    {
        if (!document_started_) {
            cupsCancelDestJob(http_, dest_, id_);
            return;
        }
        // A document cut off mid-way still holds its connection.
        if (const auto other = connect_to_scheduler())
            cupsCancelDestJob(other.get(), dest_, id_);
    }

    http_t* http_;
    cups_dest_t* dest_;
    cups_dinfo_t* info_;
    int id_;
    std::string title_;
    bool document_started_ = false;
    bool finished_ = false;
};

class CupsPrinter final : public Spooler::Printer {
public:
    explicit CupsPrinter(Destination dest) : dest_(std::move(dest)), name_(dest_->name) { }

    const std::string& name() const override { return name_; }

    std::optional<Sheet> load_defaults() override
    {
        http_ = connect_to_scheduler();
        if (!http_)
            return std::nullopt;
        info_.reset(cupsCopyDestInfo(http_.get(), dest_.get()));
        if (!info_)
            return std::nullopt;
        cups_size_t media{};
        if (!cupsGetDestMediaDefault(http_.get(), dest_.get(), info_.get(), CUPS_MEDIA_FLAGS_DEFAULT, &media))
            return std::nullopt;
        return Sheet{media.width * points_per_hundredth_mm, media.length * points_per_hundredth_mm};
    }

    std::unique_ptr<Spooler::Job> start_job(const std::string& title) override
    {
        if (!info_)
            return nullptr;
        int id = 0;
        // The destination's options are the user's defaults for it (those of a saved
        // instance included); every setting they leave out is the queue's default.
        // They go with the job as lp sends them.
        if (!succeeded(cupsCreateDestJob(
                http_.get(), dest_.get(), info_.get(), &id, title.c_str(), dest_->num_options, dest_->options)))
            return nullptr;
        return std::make_unique<CupsJob>(http_.get(), dest_.get(), info_.get(), id, title);
    }

private:
    Destination dest_;
    std::string name_;
    Connection http_;
    DestInfo info_;
};

struct Enumeration {
    std::vector<std::unique_ptr<Spooler::Printer>> printers;
    std::exception_ptr failure;
};

int collect_destination(void* user_data, unsigned flags, cups_dest_t* dest)
{
    auto& enumeration = *static_cast<Enumeration*>(user_data);
    if (flags & CUPS_DEST_FLAGS_REMOVED)
        return 1;
    // No exception may cross the C library.
    try {
        cups_dest_t* copy = nullptr;
        cupsCopyDest(dest, 0, &copy);
        Destination owned(copy);
        if (!owned)
            throw std::bad_alloc();
        enumeration.printers.push_back(std::make_unique<CupsPrinter>(std::move(owned)));
        return 1;
    } catch (...) {
        enumeration.failure = std::current_exception();
        return 0;
    }
}

} // namespace

std::vector<std::unique_ptr<Spooler::Printer>> CupsSpooler::printers()
{
    Enumeration enumeration;
    // No time for network discovery, and the mask leaves discovered printers out.
    cupsEnumDests(CUPS_DEST_FLAGS_NONE, 0, nullptr, 0, CUPS_PRINTER_DISCOVERED, &collect_destination, &enumeration);
    if (enumeration.failure)
        std::rethrow_exception(enumeration.failure);
    // cupsEnumDests answers success even when the scheduler cannot be reached; the
    // status of its request to the scheduler tells. "Not found" means no printer.
    const ipp_status_t status = cupsLastError();
    if (!succeeded(status) && status != IPP_STATUS_ERROR_NOT_FOUND)
        throw PrinterEnumerationError(std::string("Failed to get printers: ") + cupsLastErrorString());
    return std::move(enumeration.printers);
}

} // namespace till::printer::cups
