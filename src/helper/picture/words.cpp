#include "helper/picture/words.hpp"

#include "base/text.hpp"
#include "helper/errors.hpp"
#include "helper/picture/page.hpp"

#include <dlfcn.h>
#include <fmt/format.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <memory>

namespace keldora::helper::picture {
namespace {

/// Tesseract does without those that are not installed.
constexpr const char* languages = "eng+por+spa+fra+deu+hin+ara";

/// Of 100. Below it a line is leaves, bricks or an icon.
constexpr float least_confidence = 40;

/// Tesseract's threads wait for each other by spinning, which on a busy computer turns a second into a minute.
void keep_to_one_thread()
{
    if (void* const limit_nesting = ::dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"))
        reinterpret_cast<void (*)(int)>(limit_nesting)(0);
}

std::vector<std::string> lines_of(tesseract::TessBaseAPI& reader)
{
    constexpr auto line = tesseract::RIL_TEXTLINE;
    std::vector<std::string> lines;
    const std::unique_ptr<tesseract::ResultIterator> found{reader.GetIterator()};
    for (bool more = found != nullptr; more; more = found->Next(line)) {
        const std::unique_ptr<char[]> read{found->GetUTF8Text(line)};
        if (const auto words = text::trim(read ? read.get() : "");
            !words.empty() && found->Confidence(line) >= least_confidence)
            lines.emplace_back(words);
    }
    return lines;
}

} // namespace

Result<std::string> words(const std::string& path)
{
    const Page page = TRY(load_page(path));

    keep_to_one_thread();
    tesseract::TessBaseAPI reader;
    if (reader.Init(nullptr, languages) != 0)
        return fail(errors::no_language_installed);

    // Read as columns, "First charge" and the date beside it would end up far apart.
    reader.SetPageSegMode(tesseract::PSM_SINGLE_COLUMN);
    reader.SetImage(page.greys.data(), page.width, page.height, 1, page.width);
    if (reader.Recognize(nullptr) != 0)
        return fail(errors::recognition_failed);
    return fmt::format("{}", fmt::join(lines_of(reader), "\n"));
}

} // namespace keldora::helper::picture
