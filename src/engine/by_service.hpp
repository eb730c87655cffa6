#pragma once

#include "core/trial.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace keldora::engine {

/// Records grouped by their service, however its name is spelt. Whatever relates a mail, a payment
/// or an offer to the records looks at one group, so its cost does not grow with the others.
class RecordsByService {
public:
    explicit RecordsByService(std::vector<Trial> records);

    /// In the order given. Valid until the next `put`.
    [[nodiscard]] std::span<const Trial> of(std::string_view service) const;

    /// Adds a record, or replaces the one of its service that has its id.
    void put(Trial record);
    /// Takes out the record of that id, if the group of that service has it.
    void remove(std::string_view service, TrialId id);

private:
    std::unordered_map<std::string, std::vector<Trial>> groups_;
};

/// Equal for two names just when they name one service, however it is spelt.
[[nodiscard]] std::string service_key(std::string_view service);

/// False only when both addresses are known and differ.
[[nodiscard]] inline bool accounts_agree(const std::optional<std::string>& a, const std::optional<std::string>& b)
{
    return !a || !b || *a == *b;
}

} // namespace keldora::engine
