#include "engine/window_size.hpp"

#include "store/documents.hpp"

namespace keldora::engine {
namespace {

constexpr auto key = "window_size";

bool is_plausible(WindowSize size)
{
    return size.width >= 1280 && size.width < 8000 && size.height >= 800 && size.height < 5000;
}

} // namespace

std::optional<WindowSize> load_window_size(store::Store& store)
{
    const auto numbers = store::load_document<std::vector<double>>(store, key);
    if (!numbers || numbers->size() != 2)
        return std::nullopt;
    const WindowSize size{numbers->front(), numbers->back()};
    return is_plausible(size) ? std::optional{size} : std::nullopt;
}

store::StoreResult<> save_window_size(store::Store& store, WindowSize size)
{
    if (load_window_size(store) == size)
        return {};
    return store::save_document(store, key, Json::array({size.width, size.height}));
}

} // namespace keldora::engine
