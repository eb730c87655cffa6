#pragma once

#include "base/clock.hpp"
#include "connectors/mail_source.hpp"
#include "connectors/spark/tool.hpp"

namespace keldora::spark {

/// The mail that Spark holds. A fetch lists one page with Spark's tool, and asks for the thread of
/// each new mail on it. The user's own mail and their organisation's is left out.
class Spark final : public connectors::MailSource {
public:
    Spark(spark::Tool tool, SourceId id, const Clock& clock)
        : connectors::MailSource{id}, tool_{std::move(tool)}, clock_{clock}
    {}

private:
    connectors::SourceResult<connectors::Batch> read_batch(const connectors::Cursor& cursor, Reach reach,
                                                           const std::stop_token& stop) override;

    spark::Tool tool_;
    const Clock& clock_;
};

} // namespace keldora::spark
