#include "base/url.hpp"

#include "base/text.hpp"

#include <fmt/format.h>
#include <libpsl.h>

#include <algorithm>
#include <utility>

namespace keldora::url {

std::string encode(std::string_view text, std::string_view keep)
{
    std::string encoded;
    for (const char byte : text) {
        if (text::is_ascii_letter(byte) || text::is_ascii_digit(byte) || keep.find(byte) != std::string_view::npos)
            encoded += byte;
        else
            encoded += fmt::format("%{:02X}", static_cast<unsigned char>(byte));
    }
    return encoded;
}

std::string form_encode(std::string_view text, std::string_view keep)
{
    return text::replace_all(encode(text, keep), "%20", "+");
}

std::string decode(std::string_view text)
{
    std::string decoded;
    while (!text.empty()) {
        const bool may_escape = text.front() == '%' && text.size() >= 3;
        const auto byte = may_escape ? text::parse_number<unsigned char>(text.substr(1, 2), 16) : std::nullopt;
        decoded += byte ? static_cast<char>(*byte) : text.front();
        text.remove_prefix(byte ? 3 : 1);
    }
    return decoded;
}

std::string form(const Pairs& pairs)
{
    constexpr auto keep = "*-._";
    std::string encoded;
    for (const auto& [name, value] : pairs)
        encoded +=
            fmt::format("{}{}={}", encoded.empty() ? "" : "&", form_encode(name, keep), form_encode(value, keep));
    return encoded;
}

namespace {

/// A name or a value of a query, decoded.
std::string plain(std::string_view part)
{
    return text::valid_utf8(decode(text::replace_all(part, "+", " ")));
}

} // namespace

std::map<std::string, std::string> query_of(std::string_view address)
{
    address = address.substr(0, address.find('#'));
    const auto start = address.find('?');
    if (start == std::string_view::npos)
        return {};

    std::map<std::string, std::string> pairs;
    for (const auto pair : text::split(address.substr(start + 1), '&')) {
        const auto equals = pair.find('=');
        if (!pair.empty())
            pairs[plain(pair.substr(0, equals))] =
                equals == std::string_view::npos ? "" : plain(pair.substr(equals + 1));
    }
    return pairs;
}

std::string with_pair(std::string_view address, std::string_view name, std::string_view value)
{
    const auto fragment = std::min(address.find('#'), address.size());
    const auto start = std::min(address.find('?'), fragment);
    const auto query = start < fragment ? address.substr(start + 1, fragment - start - 1) : std::string_view{};

    // The pairs that stay are not written anew: a service may read its own links byte for byte.
    std::vector<std::string> pairs;
    bool is_set = false;
    for (const auto pair : text::split(query, '&')) {
        if (pair.empty())
            continue;
        if (plain(pair.substr(0, pair.find('='))) != name)
            pairs.emplace_back(pair);
        else if (!std::exchange(is_set, true))
            pairs.push_back(form({{std::string{name}, std::string{value}}}));
    }
    if (!is_set)
        pairs.push_back(form({{std::string{name}, std::string{value}}}));
    return fmt::format("{}?{}{}", address.substr(0, start), fmt::join(pairs, "&"), address.substr(fragment));
}

bool is_in_domain(std::string_view host, std::string_view domain)
{
    if (host.size() < domain.size())
        return false;
    const auto below = host.size() - domain.size();
    return (below == 0 || host[below - 1] == '.') && text::equal_ignoring_ascii_case(host.substr(below), domain);
}

std::string organisation_of(std::string_view domain)
{
    // The system's copy of the list follows new suffixes sooner than the one built into the library.
    static const psl_ctx_t* const suffixes = [] {
        const psl_ctx_t* const latest = psl_latest(nullptr);
        return latest ? latest : psl_builtin();
    }();
    auto name = text::lower(domain);
    if (name.ends_with('.'))
        name.pop_back();
    if (name.empty() || name.starts_with('.') || text::contains(name, "..") || !suffixes)
        return {};
    const char* const registered = psl_registrable_domain(suffixes, name.c_str());
    return registered ? std::string{registered} : std::string{};
}

} // namespace keldora::url
