#pragma once

#include "core/reminders.hpp"

#include <filesystem>
#include <span>
#include <vector>

namespace keldora::store {

/// The reminders that reached the user while the database could not note them, kept in a folder that may
/// still be written, such as the runtime folder, until it can: otherwise each start would bring them again.
class GivenAside {
public:
    /// Without a folder they are kept for the run alone.
    explicit GivenAside(const std::filesystem::path& folder = {});

    /// None when there is no file, or it can't be read.
    [[nodiscard]] std::vector<Given> load() const;
    /// All that have not been noted in the database yet; none removes the file.
    void keep(std::span<const Given> given) const;

private:
    std::filesystem::path file_;
};

} // namespace keldora::store
