#pragma once

#include "connectors/message/inbox.hpp"
#include "core/mail_message.hpp"

#include <cstddef>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace keldora::message {

/// A message as its mailbox keeps it, with what stands in for a missing Message-ID and Date.
struct RawMail {
    std::string raw;
    std::string fallback_id;
    UtcMoment fallback_time;
    std::shared_ptr<const Inbox> inbox; ///< None for mail that is not known to be any inbox's.
    std::optional<UtcMoment> sent;      ///< The Date header, where the source has read it already.
};

/// Decodes the messages that a source reads on several threads, while the source reads on. They come
/// out in the order in which they went in, less those without a usable sender. Only two handfuls of
/// raw messages are held at any moment, however many there are.
class Decoding {
public:
    explicit Decoding(std::vector<MailMessage>& into) : into_{into} {}
    Decoding(const Decoding&) = delete;
    Decoding& operator=(const Decoding&) = delete;
    /// Waits for the messages under way, and drops them unless `finish` was called.
    ~Decoding();

    void add(RawMail mail);

    /// Waits until every message that was added is in the list. A bug of the decoder's is thrown here.
    void finish();

private:
    /// Starts the gathered messages, once the ones before them are done.
    void hand_on();
    void take_under_way();

    std::vector<MailMessage>& into_;
    std::vector<RawMail> gathered_;
    std::size_t gathered_bytes_ = 0;
    std::future<std::vector<std::optional<MailMessage>>> under_way_;
};

} // namespace keldora::message
