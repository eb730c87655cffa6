#pragma once

/// A list that its copies share until one of them is changed, so that handing a long list on costs nothing, and
/// changing one entry of a list that nobody else holds costs that entry alone.

#include "base/json.hpp"

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace keldora {

template <class T>
class SharedList {
public:
    using value_type = T;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    SharedList() : SharedList(std::vector<T>{}) {}
    // Not explicit: a list of entries is what stands in for one.
    SharedList(std::vector<T> items) : shared_{std::make_shared<Shared>(std::move(items))} {}
    SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}

    // A moved-from list still holds what it held, so no copy is ever left empty by surprise.
    SharedList(const SharedList& other) noexcept : shared_{other.shared_} { hold(); }
    SharedList& operator=(const SharedList& other) noexcept
    {
        if (this != &other) {
            SharedList copy{other};
            std::swap(shared_, copy.shared_);
        }
        return *this;
    }
    ~SharedList() { release(); }

    [[nodiscard]] const std::vector<T>& items() const { return shared_->items; }
    // Not explicit: it reads as the list that it is wherever one is read.
    operator const std::vector<T>&() const { return items(); }

    [[nodiscard]] const_iterator begin() const { return items().begin(); }
    [[nodiscard]] const_iterator end() const { return items().end(); }
    [[nodiscard]] std::size_t size() const { return items().size(); }
    [[nodiscard]] bool empty() const { return items().empty(); }
    [[nodiscard]] const T* data() const { return items().data(); }
    [[nodiscard]] const T& operator[](std::size_t at) const { return items()[at]; }
    [[nodiscard]] const T& front() const { return items().front(); }
    [[nodiscard]] const T& back() const { return items().back(); }

    /// The list to change, this copy's own from now on. An iterator taken before this call is not one of it.
    [[nodiscard]] std::vector<T>& edit()
    {
        // Acquiring, so that whatever the last other holder read of the list was read before it is changed.
        if (shared_->holders.load(std::memory_order_acquire) != 1) {
            auto own = std::make_shared<Shared>(shared_->items);
            release();
            shared_ = std::move(own);
        }
        return shared_->items;
    }

    [[nodiscard]] iterator begin() { return edit().begin(); }
    [[nodiscard]] iterator end() { return edit().end(); }
    [[nodiscard]] T& operator[](std::size_t at) { return edit()[at]; }
    [[nodiscard]] T& front() { return edit().front(); }
    [[nodiscard]] T& back() { return edit().back(); }
    void push_back(T item) { edit().push_back(std::move(item)); }
    void reserve(std::size_t count) { edit().reserve(count); }
    iterator insert(iterator at, T item) { return edit().insert(at, std::move(item)); }
    iterator erase(iterator at) { return edit().erase(at); }

    [[nodiscard]] bool operator==(const SharedList& other) const
    {
        return shared_ == other.shared_ || items() == other.items();
    }

private:
    struct Shared {
        explicit Shared(std::vector<T> list) : items{std::move(list)} {}
        std::vector<T> items;
        /// The copies that hold it. Unlike a `shared_ptr`'s own count, it is read with the ordering that tells
        /// when the others have let go.
        std::atomic<std::size_t> holders{1};
    };

    void hold() { shared_->holders.fetch_add(1, std::memory_order_relaxed); }
    void release()
    {
        if (shared_)
            shared_->holders.fetch_sub(1, std::memory_order_release);
    }

    std::shared_ptr<Shared> shared_;
};

template <class T>
void to_json(Json& json, const SharedList<T>& list)
{
    json = list.items();
}

} // namespace keldora
