#pragma once

#include "base/clock.hpp"
#include "connectors/mail_source.hpp"
#include "connectors/thunderbird/profiles.hpp"

namespace keldora::thunderbird {

/// The mail that Thunderbird keeps on this computer. The cursor says how far each file has been read.
class Thunderbird final : public connectors::MailSource {
public:
    Thunderbird(thunderbird::Roots roots, SourceId id, const Clock& clock)
        : connectors::MailSource{id}, roots_{std::move(roots)}, clock_{clock}
    {}

private:
    connectors::SourceResult<connectors::Batch> read_batch(const connectors::Cursor& cursor, Reach reach,
                                                           const std::stop_token& stop) override;

    thunderbird::Roots roots_;
    const Clock& clock_;
};

} // namespace keldora::thunderbird
