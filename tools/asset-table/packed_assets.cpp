/*
 * Deduplicates file contents, compresses each distinct content once across several threads, and
 * lays the streams end to end in one blob. Each file then gets an entry pointing at its content's
 * stream, so files with identical bytes share an offset and a size. Script hashes are taken from
 * the uncompressed contents of the ".js" files, in file order.
 */
#include "packed_assets.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "brotli_compression.hpp"
#include "script_hash.hpp"

namespace till::asset_table {

namespace {

// Threads pull the next index from an atomic counter, so each content is compressed by one thread
// only and written to its own slot.
std::vector<std::vector<std::uint8_t>> compress_all(const std::vector<std::string_view>& contents)
{
    std::vector<std::vector<std::uint8_t>> streams(contents.size());
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failure_mutex;
    const auto worker = [&] {
        // next++ yields the old value, so the indices 0, 1, 2 and on are each handed out once; a
        // worker stops when its index passes the end.
        for (auto i = next++; i < contents.size(); i = next++) {
            try {
                streams[i] = compress_brotli(contents[i]);
            } catch (...) {
                const std::scoped_lock lock(failure_mutex);
                failure = std::current_exception();
            }
        }
    };
    {
        // Uses as many threads as there are processors, but no more than there are contents and at
        // least one; with 8 processors and 3 contents, 3 threads start.
        const auto count = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, contents.size());
        // The jthreads join at the end of this block, before failure and streams are read.
        std::vector<std::jthread> workers;
        for (std::size_t i = 0; i < count; ++i) {
            workers.emplace_back(worker);
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return streams;
}

} // namespace

PackedAssets pack_assets(const std::vector<AssetFile>& files)
{
    std::vector<std::string_view> distinct;
    std::unordered_map<std::string_view, std::size_t> index_of_contents;
    std::vector<std::size_t> stream_of_file;
    for (const auto& file : files) {
        // The map's views point into the callers' files, which outlive it. For contents A, B, A,
        // this gives distinct = [A, B] and stream_of_file = [0, 1, 0].
        const auto [place, added] = index_of_contents.try_emplace(file.contents, distinct.size());
        if (added) {
            distinct.push_back(file.contents);
        }
        stream_of_file.push_back(place->second);
    }

    const auto streams = compress_all(distinct);
    PackedAssets packed;
    std::vector<std::size_t> offsets;
    for (const auto& stream : streams) {
        // Each offset is the blob's size before the append, so streams of 10 and 7 bytes get
        // offsets 0 and 10.
        offsets.push_back(packed.blob.size());
        packed.blob.insert(packed.blob.end(), stream.begin(), stream.end());
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto stream = stream_of_file[i];
        packed.entries.push_back({files[i].key, offsets[stream], streams[stream].size()});
        // Hashes the uncompressed contents.
        if (files[i].key.ends_with(".js")) {
            packed.script_hashes.push_back(script_hash(files[i].contents));
        }
    }
    return packed;
}

} // namespace till::asset_table
