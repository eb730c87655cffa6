#include "support/test_authority.hpp"

#include <fmt/core.h>

#include <cstdlib>
#include <stdexcept>

// The leak check of g++ 12 misjudges the thread-local storage of a library that was loaded late, as
// GnuTLS is, and crashes on it. This file is linked into every test program that speaks TLS.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

namespace keldora::test {
namespace {

void make_certificate(const ScratchFolder& folder, std::string_view name, std::string_view options)
{
    const auto command = fmt::format("cd '{0}' && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -noenc "
                                     "-days 2 -subj /CN={1} -keyout {1}.key -out {1}.pem {2} 2>/dev/null",
                                     folder.path().string(), name, options);
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error{"failed: " + command};
}

} // namespace

TestAuthority::TestAuthority()
{
    make_certificate(folder_, "authority", "");
}

Certificate TestAuthority::issue(std::string_view names)
{
    const auto name = fmt::format("server-{}", ++issued_);
    make_certificate(folder_, name,
                     fmt::format("-CA authority.pem -CAkey authority.key -addext basicConstraints=CA:FALSE "
                                 "-addext subjectAltName={}",
                                 names));
    return {folder_ / (name + ".pem"), folder_ / (name + ".key")};
}

Certificate TestAuthority::issue_expired()
{
    // Only a certificate that is signed after its request can be given a lifetime that has ended.
    const auto name = fmt::format("server-{}", ++issued_);
    const auto command =
        fmt::format("cd '{0}' && printf 'subjectAltName=DNS:localhost\\nbasicConstraints=CA:FALSE\\n' >{1}.ext && "
                    "openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -noenc -subj /CN={1} -keyout {1}.key "
                    "-out {1}.csr 2>/dev/null && openssl x509 -req -in {1}.csr -CA authority.pem -CAkey authority.key "
                    "-days -1 -extfile {1}.ext -out {1}.pem 2>/dev/null",
                    folder_.path().string(), name);
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error{"failed: " + command};
    return {folder_ / (name + ".pem"), folder_ / (name + ".key")};
}

} // namespace keldora::test
