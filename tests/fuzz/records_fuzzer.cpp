// The readers of the records that page script sends with the ticket commands, on
// any JSON text: each gives a record or a RecordError, never another exception.
#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "keno/records.hpp"

namespace {

template <class Read> void read_or_refuse(const nlohmann::json& value, Read read)
{
    try {
        read(value);
    } catch (const till::keno::RecordError&) {
        // A clear refusal is the reader's answer to a value it cannot take.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto value = nlohmann::json::parse(data, data + size, nullptr, false);
    if (value.is_discarded())
        return -1;
    read_or_refuse(value, till::keno::read_keno4min_ticket);
    read_or_refuse(value, till::keno::read_pdf_settings);
    return 0;
}
