// An IMAP server's answers.

#include "connectors/imap/dates.hpp"
#include "connectors/imap/response.hpp"
#include "fuzzer.hpp"

namespace keldora {
namespace {

// The view is taken by value, so each call cuts up the input from its start and leaves the
// caller's view as it was.
std::vector<imap::Response> read_all(std::string_view input, std::size_t packet_size)
{
    // With 7 bytes and a packet size of 3 it hands out 3, 3 and 1 bytes, since substr stops at the
    // end, and empty packets after that.
    const auto receive = [&]() -> Result<std::string> {
        const auto packet = input.substr(0, packet_size);
        input.remove_prefix(packet.size());
        return std::string{packet};
    };
    std::vector<imap::Response> responses;
    imap::ResponseReader reader;
    // The first error from the reader ends the loop, and the error itself is dropped: two readings
    // are compared only by the responses before it.
    while (auto response = reader.next(receive))
        responses.push_back(std::move(*response));
    return responses;
}

} // namespace

void fuzz(std::string_view input)
{
    const auto responses = read_all(input, input.size());
    require(responses == read_all(input, 3), "the size of the packets makes no difference");

    for (const auto& response : responses) {
        if (const auto* status = std::get_if<imap::Status>(&response))
            std::ignore = status->code("UIDNEXT");
        if (const auto* fetched = std::get_if<imap::Fetched>(&response))
            std::ignore = imap::parse_date_time(fetched->internal_date.value_or(""));
    }
}

} // namespace keldora
