#include "support/faulty_writes.hpp"

#include <cstddef>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace keldora::test {
namespace {

/// What SQLite knows of a file: ours, and after it the system's own.
struct Shim {
    sqlite3_file base;
    FaultyWrites* owner;
};

constexpr std::size_t real_offset =
    (sizeof(Shim) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

sqlite3_file* real(sqlite3_file* file)
{
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + real_offset);
}

const sqlite3_io_methods& real_methods(sqlite3_file* file)
{
    return *real(file)->pMethods;
}

FaultyWrites& owner_of(sqlite3_vfs* vfs)
{
    return *static_cast<FaultyWrites*>(vfs->pAppData);
}

sqlite3_vfs& real_vfs(sqlite3_vfs* vfs)
{
    return owner_of(vfs).system();
}

/// A method of a file's that passes the call on to the system's own file.
template <class Method>
struct Forward;

template <class R, class... Args>
struct Forward<R (*)(sqlite3_file*, Args...)> {
    template <R (*sqlite3_io_methods::*method)(sqlite3_file*, Args...)>
    static R call(sqlite3_file* file, Args... args)
    {
        return (real_methods(file).*method)(real(file), args...);
    }
};

template <auto method>
constexpr auto forward =
    &Forward<std::remove_cvref_t<decltype(std::declval<sqlite3_io_methods>().*method)>>::template call<method>;

int remove(sqlite3_vfs* vfs, const char* name, int sync_folder)
{
    return real_vfs(vfs).xDelete(&real_vfs(vfs), name, sync_folder);
}

int access(sqlite3_vfs* vfs, const char* name, int flags, int* result)
{
    return real_vfs(vfs).xAccess(&real_vfs(vfs), name, flags, result);
}

int full_pathname(sqlite3_vfs* vfs, const char* name, int size, char* out)
{
    return real_vfs(vfs).xFullPathname(&real_vfs(vfs), name, size, out);
}

} // namespace

FaultyWrites::FaultyWrites() : real_{sqlite3_vfs_find(nullptr)}
{
    if (real_ == nullptr || real_->iVersion < 3)
        throw std::logic_error("SQLite has no file system of its own to pass writes on to");
    // The rest of the system's calls, for time, randomness and libraries, don't look at the file system they are
    // given, and are taken over as they are.
    vfs_ = *real_;
    vfs_.szOsFile = static_cast<int>(real_offset) + real_->szOsFile;
    vfs_.zName = "faulty-writes";
    vfs_.pAppData = this;
    vfs_.pNext = nullptr;
    vfs_.xOpen = &FaultyWrites::open;
    vfs_.xDelete = &remove;
    vfs_.xAccess = &access;
    vfs_.xFullPathname = &full_pathname;
    sqlite3_vfs_register(&vfs_, 1);
}

FaultyWrites::~FaultyWrites()
{
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
}

void FaultyWrites::fail_write(int nth)
{
    failed_ = false;
    countdown_ = nth;
}

bool FaultyWrites::take_failure()
{
    countdown_ = 0;
    return failed_.exchange(false);
}

int FaultyWrites::open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags)
{
    using M = sqlite3_io_methods;
    static constexpr sqlite3_io_methods methods{
        3,
        forward<&M::xClose>,
        forward<&M::xRead>,
        &FaultyWrites::write,
        forward<&M::xTruncate>,
        forward<&M::xSync>,
        forward<&M::xFileSize>,
        forward<&M::xLock>,
        forward<&M::xUnlock>,
        forward<&M::xCheckReservedLock>,
        forward<&M::xFileControl>,
        forward<&M::xSectorSize>,
        forward<&M::xDeviceCharacteristics>,
        forward<&M::xShmMap>,
        forward<&M::xShmLock>,
        forward<&M::xShmBarrier>,
        forward<&M::xShmUnmap>,
        forward<&M::xFetch>,
        forward<&M::xUnfetch>,
    };
    auto& shim = *reinterpret_cast<Shim*>(file);
    shim.owner = &owner_of(vfs);
    const int code = real_vfs(vfs).xOpen(&real_vfs(vfs), name, real(file), flags, out_flags);
    // SQLite closes a file only where it has methods, so one that the system didn't open has none.
    shim.base.pMethods = real(file)->pMethods != nullptr ? &methods : nullptr;
    return code;
}

int FaultyWrites::write(sqlite3_file* file, const void* data, int size, sqlite3_int64 offset)
{
    auto& owner = *reinterpret_cast<Shim*>(file)->owner;
    // Only the chosen write fails: a countdown that has reached nothing stays there.
    const int left = owner.countdown_;
    if (left > 0)
        owner.countdown_ = left - 1;
    if (left == 1) {
        owner.failed_ = true;
        return SQLITE_IOERR_WRITE;
    }
    return real_methods(file).xWrite(real(file), data, size, offset);
}

} // namespace keldora::test
