#include "connectors/spark/place.hpp"

#include "base/json.hpp"
#include "base/text.hpp"

namespace keldora::spark {
namespace {

constexpr Days window_length{14};
constexpr Days listed_again{3};
/// A search begins a day early, and Spark's days need not be those of UTC.
constexpr Days seen_margin{2};

Result<Place::Seen> read_seen(const Json& pair)
{
    if (!pair.is_array() || pair.size() != 2)
        return json::invalid_type(pair, "a key and a day");
    const auto day = TRY(json::as<Day>(pair[1]));
    auto key = TRY(json::as<std::string>(pair[0]));
    return Place::Seen{std::move(key), day};
}

Result<Place> parse_place(std::string_view cursor)
{
    auto value = TRY(json::parse(cursor));
    if (value.is_array() && value.size() == 4)
        value = Json{{"start", value[0]}, {"trash", value[1]}, {"page", value[2]}, {"seen", value[3]}};

    Place place;
    TRY(json::read(value, "start", place.start));
    TRY(json::read(value, "trash", place.trash));
    TRY(json::read(value, "page", place.page));
    for (const Json& pair : TRY(json::field<std::vector<Json>>(value, "seen")))
        place.seen.push_back(TRY(read_seen(pair)));
    return place;
}

bool window_is_closed(const Place& place, Day today)
{
    return place.start + window_length < today;
}

std::string filter_day(Day day)
{
    return text::replace_all(iso::format(day), "-", "/");
}

} // namespace

Place Place::from_cursor(const connectors::Cursor& cursor, Reach reach, Day today)
{
    return parse_place(cursor.value_or("")).value_or(Place{.start = today - connectors::look_back(reach)});
}

std::string Place::to_cursor() const
{
    auto pairs = Json::array();
    for (const auto& [key, day] : seen)
        pairs.push_back(Json::array({key, day}));
    return json::write({{"start", start}, {"trash", trash}, {"page", page}, {"seen", std::move(pairs)}});
}

std::vector<std::string> Place::search_arguments(Day today) const
{
    auto filter = "after:" + filter_day(start - Days{1});
    if (window_is_closed(*this, today))
        filter += " before:" + filter_day(start + window_length + Days{1});

    std::vector<std::string> arguments{"search", "--filter", filter, "--order", "ascending"};
    arguments.insert(arguments.end(), {"--page", std::to_string(page), "--page-size", "100"});
    if (trash)
        arguments.insert(arguments.end(), {"--in", "Trash"});
    return arguments;
}

bool Place::advance(bool page_was_empty, Day today)
{
    bool more = true;
    page = page_was_empty ? 1 : page + 1;
    if (page_was_empty) {
        if (trash) {
            more = window_is_closed(*this, today);
            start = more ? start + window_length : today - listed_again;
        }
        trash = !trash;
    }
    std::erase_if(seen, [this](const Seen& mail) { return mail.day + seen_margin < start; });
    return more;
}

} // namespace keldora::spark
