#include "engine/open_sheet.hpp"

#include "store/values.hpp"

namespace keldora::engine {
namespace {

constexpr auto key = "open_sheet";

/// What a person types into one sheet fits many times over.
constexpr std::size_t largest_sheet = 64 * 1024;

} // namespace

store::StoreResult<Json> load_open_sheet(store::Store& store)
{
    const auto text = TRY(store::get_value(store, key));
    if (!text)
        return Json{};
    // A sheet that can't be read is one that doesn't come back, not a database that can't be opened.
    auto sheet = json::parse(*text).value_or(Json{});
    return sheet.is_object() ? sheet : Json{};
}

store::StoreResult<> save_open_sheet(store::Store& store, const Json& sheet)
{
    auto text = sheet.is_object() ? json::write(sheet) : "null";
    if (text.size() > largest_sheet)
        text = "null";
    return store::put_value(store, key, text);
}

} // namespace keldora::engine
