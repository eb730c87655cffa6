#include "helper/picture/words.hpp"

#include "base/text.hpp"
#include "helper/errors.hpp"
#include "helper/picture/page.hpp"

#include <dlfcn.h>
#include <fmt/format.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <array>
#include <future>
#include <memory>

namespace keldora::helper::picture {
namespace {

/// Pages in Hindi and Arabic have their brands and prices in Latin letters.
constexpr std::array languages{"eng", "por", "spa", "fra", "deu", "hin+eng", "ara+eng"};

/// Of 100. Below it a line is leaves, bricks or an icon.
constexpr float least_confidence = 40;

constexpr std::size_t lines_of_a_sample = 5;
/// All languages read plain English about equally well, and no such tie is worth a second reading.
constexpr double head_start_of_english = 1.005;

struct Line {
    std::string words;
    float confidence = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

using Lines = std::vector<Line>;

/// Tesseract's own threads wait for each other by spinning, which is very slow on a busy computer.
void keep_to_this_thread()
{
    if (void* const limit_nesting = ::dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"))
        reinterpret_cast<void (*)(int)>(limit_nesting)(0);
}

Lines collect_lines(tesseract::TessBaseAPI& reader)
{
    constexpr auto level = tesseract::RIL_TEXTLINE;
    Lines lines;
    const std::unique_ptr<tesseract::ResultIterator> found{reader.GetIterator()};
    for (bool more = found != nullptr; more; more = found->Next(level)) {
        const std::unique_ptr<char[]> read{found->GetUTF8Text(level)};
        Line line{std::string{text::trim(read ? read.get() : "")}, found->Confidence(level)};
        if (!line.words.empty() && found->BoundingBox(level, &line.left, &line.top, &line.right, &line.bottom))
            lines.push_back(std::move(line));
    }
    return lines;
}

Result<Lines> read_in(const char* language, const Page& page)
{
    keep_to_this_thread();
    tesseract::TessBaseAPI reader;
    if (reader.Init(nullptr, language) != 0)
        return fail(errors::no_language_installed);

    // Read as columns, "First charge" and the date beside it would end up far apart.
    reader.SetPageSegMode(tesseract::PSM_SINGLE_COLUMN);
    reader.SetImage(page.greys.data(), page.width, page.height, 1, page.width);
    if (reader.Recognize(nullptr) != 0)
        return fail(errors::recognition_failed);
    return collect_lines(reader);
}

Result<Lines> read_in_any_language(const Page& page)
{
    Result<Lines> lines;
    for (const char* const language : languages) {
        lines = read_in(language, page);
        if (lines)
            break;
    }
    return lines;
}

/// A short page made of the long lines that were read with the most doubt.
Page sample_of(const Page& page, Lines lines)
{
    const auto doubt = [](const Line& line) { return (100.0 - line.confidence) * (line.right - line.left); };
    std::ranges::sort(lines, std::greater{}, doubt);
    lines.resize(std::min(lines.size(), lines_of_a_sample));

    Page sample{.width = page.width};
    for (const Line& line : lines) {
        const int margin = (line.bottom - line.top) / 4;
        const int top = std::max(line.top - margin, 0);
        const int bottom = std::min(line.bottom + margin, page.height);
        sample.greys.insert(sample.greys.end(), page.greys.begin() + top * page.width,
                            page.greys.begin() + bottom * page.width);
        sample.height += bottom - top;
    }
    return sample;
}

double confidence_in(const char* language, const Page& page)
{
    const auto lines = read_in(language, page);
    if (!lines)
        return -1;
    double sum = 0;
    for (const Line& line : *lines)
        sum += line.confidence;
    return sum;
}

/// Given all languages at once, Tesseract settles for the first that half fits a word, and "März"
/// becomes "Marz". So each reads a sample on its own.
const char* surest_language(const Page& sample)
{
    std::array<std::future<double>, languages.size()> trials;
    std::ranges::transform(languages, trials.begin(), [&](const char* language) {
        return std::async(std::launch::async, confidence_in, language, std::cref(sample));
    });
    std::array<double, languages.size()> confidences{};
    std::ranges::transform(trials, confidences.begin(), &std::future<double>::get);
    confidences.front() *= head_start_of_english;
    return languages[std::ranges::max_element(confidences) - confidences.begin()];
}

} // namespace

Result<std::string> words(const std::string& path)
{
    const Page page = TRY(load_page(path));
    auto lines = TRY(read_in_any_language(page));
    if (lines.empty())
        return "";
    if (const char* const language = surest_language(sample_of(page, lines)); language != languages.front())
        lines = TRY(read_in(language, page));

    std::vector<std::string_view> legible;
    for (const Line& line : lines)
        if (line.confidence >= least_confidence)
            legible.push_back(line.words);
    return fmt::format("{}", fmt::join(legible, "\n"));
}

} // namespace keldora::helper::picture
