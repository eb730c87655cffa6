#include "connectors/search_terms/search_terms.hpp"

#include "base/text.hpp"
#include "connectors/embedded.hpp"

namespace keldora::connectors {
namespace {

std::vector<std::string_view> lines_of(std::string_view first, std::string_view second)
{
    auto lines = text::split(first, '\n');
    const auto more = text::split(second, '\n');
    lines.insert(lines.end(), more.begin(), more.end());
    std::erase(lines, "");
    return lines;
}

} // namespace

std::vector<std::string_view> search_terms(Reach reach)
{
    return lines_of(embedded::trial_terms(), reach == Reach::subscriptions ? embedded::subscription_terms() : "");
}

std::vector<std::string_view> imap_search_terms(Reach reach)
{
    return lines_of(embedded::imap_trial_terms(),
                    reach == Reach::subscriptions ? embedded::imap_subscription_terms() : "");
}

} // namespace keldora::connectors
