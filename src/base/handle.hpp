#pragma once

#include <memory>

namespace keldora {

template <auto Release>
struct ReleasedBy {
    template <class T>
    void operator()(T* pointer) const
    {
        Release(pointer);
    }
};

/// Owns what a C library handed out: `Handle<sqlite3, sqlite3_close>`.
template <class T, auto Release>
using Handle = std::unique_ptr<T, ReleasedBy<Release>>;

} // namespace keldora
