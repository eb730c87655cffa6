#pragma once

#include "base/result.hpp"

#include <filesystem>
#include <memory>

using GTlsDatabase = struct _GTlsDatabase;

namespace keldora::connectors {

/// Whose signature makes a server's certificate good. There is no way to skip the check.
class Trust {
public:
    /// The authorities that the system trusts.
    Trust() = default;
    /// Only the authority in this PEM file.
    explicit Trust(std::filesystem::path authority) : authority_{std::move(authority)} {}

    [[nodiscard]] Result<std::shared_ptr<GTlsDatabase>> database() const;

private:
    std::filesystem::path authority_;
};

/// Whether a host name or address means this computer. No proxy ever stands between it and Keldora.
[[nodiscard]] bool is_loopback(const std::string& host);

} // namespace keldora::connectors
