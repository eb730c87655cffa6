/// Passing over a gigabyte of mail that is older than the look-back, against grep on the same file.

#include "base/json.hpp"
#include "base/process.hpp"
#include "connectors/thunderbird/thunderbird.hpp"
#include "profile.hpp"
#include "ratio.hpp"

#include <stdexcept>

namespace keldora::bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::size_t file_size = sized(std::size_t{1} << 30);

/// About 2 KB of headers, and a body of 2 to 40 KB.
std::string old_mail(std::size_t number)
{
    auto mail = fmt::format("From - Mon Jan  6 09:00:00 2020\nX-Mozilla-Status: 0001\nFrom: Shop <news@shop.example>\n"
                            "Date: Mon, 6 Jan 2020 09:{:02}:00 +0100\nSubject: Letter {}\n",
                            number % 60, number);
    for (int hop = 0; hop < 20; ++hop)
        mail +=
            "Received: from relay.shop.example by mail.home.example\n\twith ESMTPS; Mon, 6 Jan 2020 09:00:00 +0100\n";
    mail += '\n';
    for (std::size_t line = 0; line < 26 * (1 + number % 20); ++line)
        mail += "Straight to your door: the offers of the week, with free delivery as well.\n";
    return mail + '\n';
}

void fill_with_old_mail(std::ostream& file)
{
    for (std::size_t number = 0; file && static_cast<std::size_t>(file.tellp()) < file_size; ++number)
        file << old_mail(number);
}

/// All that this process has read so far.
double kilobytes_read()
{
    std::string label;
    double bytes = 0;
    std::ifstream{"/proc/self/io"} >> label >> bytes;
    return bytes / 1024;
}

void measure()
{
    const Profile profile{fill_with_old_mail};
    const SystemClock clock;
    thunderbird::Thunderbird source{{profile.root}, 1, clock};

    connectors::Batch batch;
    const double grep = milliseconds([&] { process::run({"grep", "-c", "^From ", profile.inbox}, 10min, {}).value(); });
    const double first = milliseconds([&] { batch = source.fetch({}, Reach::subscriptions).value(); });
    // The place keeps more than the offset, so that it knows the file again.
    const auto place = json::parse(batch.cursor.value_or("{}")).value_or(Json::object());
    if (!batch.messages.empty() || place.size() != 1 ||
        json::member(place.begin().value(), "offset") != fs::file_size(profile.inbox))
        throw std::logic_error{"the file was not passed over"};
    report({"Pass over 1 GB of old mail, against grep", first, grep, "ms", 5});
    report({"Peak memory of that pass", megabytes("VmHWM:"), 100, "MB"});

    // Reading the counter itself counts, with a hundred bytes.
    const double before = kilobytes_read();
    batch = source.fetch(batch.cursor, Reach::subscriptions).value();
    report({"Read by a second fetch", kilobytes_read() - before, 1, "KB"});
}

} // namespace
} // namespace keldora::bench

int main()
{
    keldora::bench::measure();
}
