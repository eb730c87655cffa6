#pragma once

#include "support/scratch.hpp"

#include <filesystem>
#include <string_view>

namespace keldora::test {

/// A server's certificate and its key, as PEM files.
struct Certificate {
    std::filesystem::path file;
    std::filesystem::path key;
};

/// A certificate authority that exists for one test. A client trusts it by `Trust{authority.file()}`.
class TestAuthority {
public:
    TestAuthority();

    [[nodiscard]] std::filesystem::path file() const { return folder_ / "authority.pem"; }

    /// `names` are the certificate's alternative names.
    [[nodiscard]] Certificate issue(std::string_view names = "DNS:localhost,IP:127.0.0.1");
    /// For the right names, but no longer valid.
    [[nodiscard]] Certificate issue_expired();

private:
    ScratchFolder folder_;
    int issued_ = 0;
};

} // namespace keldora::test
