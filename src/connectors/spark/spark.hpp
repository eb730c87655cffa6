#pragma once

#include "base/clock.hpp"
#include "connectors/mail_source.hpp"
#include "connectors/spark/tool.hpp"

namespace keldora {

/// The mail that Spark holds. A fetch lists one page with Spark's tool, and asks for the thread of
/// each new mail on it. The user's own mail and their organisation's is left out.
class Spark final : public MailSource {
public:
    Spark(spark::Tool tool, SourceId id, const Clock& clock) : MailSource{id}, tool_{std::move(tool)}, clock_{clock} {}

private:
    SourceResult<Batch> read_batch(const Cursor& cursor, Reach reach, const std::stop_token& stop) override;

    spark::Tool tool_;
    const Clock& clock_;
};

} // namespace keldora
