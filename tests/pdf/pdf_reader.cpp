/*
 * Runs external PDF tools on a PDF saved in a scratch folder and turns their output into strings,
 * word boxes, page sizes, JSON objects, image samples and decoded QR texts. Every reader goes
 * through run_tool, which spawns the program with its standard output on a pipe, reads the pipe to
 * its end and only then checks the exit status. Each reader runs its tool afresh on every call.
 * The image and QR readers also leave their files in the same scratch folder as the PDF.
 */
#include "pdf_reader.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace till::pdf::testing {

namespace {

// Reads a whole pipe; closes it.
std::string drain(int fd)
{
    std::string out;
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t n = read(fd, buffer.data(), buffer.size());
        // A return of 0 marks end of file, which comes once the last write end is closed; an error
        // ends the loop too.
        if (n <= 0) {
            break;
        }
        out.append(buffer.data(), static_cast<std::size_t>(n));
    }
    close(fd);
    return out;
}

// The samples of a binary PPM file (P6) with a maximum value of 255.
std::vector<std::uint8_t> ppm_samples(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    std::size_t width = 0;
    std::size_t height = 0;
    int maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get(); // the one white-space character before the samples
    // A failed header read, another magic, or a maximum other than 255 all throw before anything
    // is allocated.
    if (!in || magic != "P6" || maximum != 255) {
        throw std::runtime_error("not an 8-bit PPM file: " + file.string());
    }
    // Three bytes per pixel, R then G then B, row after row: a 4 × 2 image gives 24 samples.
    std::vector<std::uint8_t> samples(width * height * 3);
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size()));
    if (!in) {
        throw std::runtime_error("samples cut short in " + file.string());
    }
    return samples;
}

std::string unescape_html(std::string text)
{
    for (const auto& [entity, plain] : std::array<std::pair<std::string, std::string>, 4>{
             {{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}}}) {
        // After a replacement the search resumes one place past where the entity began, so the
        // inserted character is not scanned again for the same entity.
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
            text.replace(at, entity.size(), plain);
        }
    }
    return text;
}

} // namespace

std::string run_tool(const std::vector<std::string>& arguments)
{
    std::array<int, 2> pipe_ends{};
    if (pipe(pipe_ends.data()) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, standard output becomes the pipe's write end and the read end is closed, so
    // only the parent reads.
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    // argv must end with a null pointer; the pointers borrow from arguments, which outlive the
    // spawn.
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawnp looks the program up on PATH and passes this process's environment, so no shell
    // is involved and arguments need no quoting.
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end at once; while it stayed open the pipe could never reach end
    // of file and drain would block.
    close(pipe_ends[1]);
    if (spawned != 0) {
        close(pipe_ends[0]);
        throw std::runtime_error("cannot start " + arguments.front());
    }
    // The output is read before waiting: a child whose output filled the pipe would block on
    // writing while the parent blocked in waitpid.
    std::string out = drain(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal fails here just as one exiting non-zero does; the message carries
    // the raw wait status, not the exit code.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(arguments.front() + " failed with status " + std::to_string(status));
    }
    return out;
}

// file_ is built from folder_, which works because folder_ is declared first in the class and so
// is constructed first.
PdfOnDisk::PdfOnDisk(const std::vector<std::uint8_t>& bytes) : file_(folder_.path() / "ticket.pdf")
{
    // The temporary stream is flushed and closed at the end of this statement, before any tool
    // opens the file.
    std::ofstream(file_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string PdfOnDisk::text() const { return run_tool({"pdftotext", "-enc", "UTF-8", file_.string(), "-"}); }

std::string PdfOnDisk::text_around_page(int margin_points) const
{
    // The crop starts margin_points left of the page at its top and is as tall as it is wide, so
    // texts placed left of a narrow page are read too.
    const std::string side = std::to_string(2 * margin_points + 15000);
    return run_tool({"pdftotext", "-enc", "UTF-8", "-x", std::to_string(-margin_points), "-y", "0", "-W", side, "-H",
        side, file_.string(), "-"});
}

std::vector<Word> PdfOnDisk::words() const
{
    const std::string html = run_tool({"pdftotext", "-enc", "UTF-8", "-bbox", file_.string(), "-"});
    // Matches only words whose four unsigned coordinates come in this order; group 5 is the text,
    // whose HTML entities are then undone.
    static const std::regex word_pattern(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<Word> found;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word_pattern); it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        found.push_back({unescape_html(m[5]), std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
    }
    return found;
}

Word PdfOnDisk::word(const std::string& text) const
{
    // Each call reruns pdftotext, and the first match in reading order wins.
    for (const auto& w : words()) {
        if (w.text == text) {
            return w;
        }
    }
    throw std::runtime_error("no word \"" + text + "\" on the page");
}

std::string PdfOnDisk::info() const { return run_tool({"pdfinfo", "-isodates", file_.string()}); }

PageSize PdfOnDisk::page_size() const
{
    // The two numbers are width then height, in points.
    static const std::regex size_pattern(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)");
    const std::string text = info();
    std::smatch m;
    if (!std::regex_search(text, m, size_pattern)) {
        throw std::runtime_error("pdfinfo shows no page size");
    }
    return {std::stod(m[1]), std::stod(m[2])};
}

std::string PdfOnDisk::fonts() const { return run_tool({"pdffonts", file_.string()}); }

std::string PdfOnDisk::images() const { return run_tool({"pdfimages", "-list", file_.string()}); }

std::string PdfOnDisk::qpdf_check() const { return run_tool({"qpdf", "--check", file_.string()}); }

nlohmann::json PdfOnDisk::objects() const
{
    const auto document = nlohmann::json::parse(run_tool({"qpdf", "--json", "--json-key=qpdf", file_.string()}));
    nlohmann::json objects = nlohmann::json::object();
    // Under the "qpdf" key, the second element maps each "obj:N 0 R" to its entry. Plain objects
    // keep their value and streams only their dictionary; any other entry is left out.
    for (const auto& [key, entry] : document.at("qpdf").at(1).items()) {
        if (entry.contains("value")) {
            objects[key] = entry.at("value");
        } else if (entry.contains("stream")) {
            objects[key] = entry.at("stream").at("dict");
        }
    }
    return objects;
}

std::vector<std::vector<std::uint8_t>> PdfOnDisk::image_rgb_samples() const
{
    const auto images = folder_.path() / "images";
    std::filesystem::create_directory(images);
    // pdfimages writes one file per image under the prefix "image".
    run_tool({"pdfimages", file_.string(), (images / "image").string()});
    // Numbered image-000, image-001, ... as the page draws them.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(images)) {
        files.push_back(entry.path());
    }
    // Directory iteration order is unspecified, so sorting by name restores the numbered drawing
    // order.
    std::sort(files.begin(), files.end());
    std::vector<std::vector<std::uint8_t>> samples;
    for (const auto& file : files) {
        samples.push_back(ppm_samples(file));
    }
    return samples;
}

std::vector<std::string> PdfOnDisk::qr_codes(int dots_per_inch) const
{
    const auto prefix = folder_.path() / "page";
    // -singlefile drops the page number from the output name, so the picture is the prefix plus
    // ".png".
    run_tool({"pdftoppm", "-r", std::to_string(dots_per_inch), "-gray", "-png", "-singlefile", file_.string(),
        prefix.string()});
    // zbarimg exits with 4 when it finds no symbol; that is a finding here, not a failure.
    std::string out;
    try {
        // Only QR decoding is enabled, and --raw prints each symbol's data alone, one per line.
        out = run_tool({"zbarimg", "--quiet", "--raw", "-Sdisable", "-Sqrcode.enable", prefix.string() + ".png"});
    } catch (const std::runtime_error&) {
        // Any failure, including zbarimg not starting, reads as no code found.
        return {};
    }
    std::vector<std::string> codes;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        codes.push_back(line);
    }
    return codes;
}

} // namespace till::pdf::testing
