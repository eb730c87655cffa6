#pragma once

#include "base/clock.hpp"
#include "connectors/mail_source.hpp"
#include "connectors/thunderbird/profiles.hpp"

namespace keldora {

/// The mail that Thunderbird keeps on this computer. The cursor says how far each file has been read.
class Thunderbird final : public MailSource {
public:
    Thunderbird(thunderbird::Roots roots, SourceId id, const Clock& clock)
        : MailSource{id}, roots_{std::move(roots)}, clock_{clock}
    {}

private:
    SourceResult<Batch> read_batch(const Cursor& cursor, Reach reach, const std::stop_token& stop) override;

    thunderbird::Roots roots_;
    const Clock& clock_;
};

} // namespace keldora
