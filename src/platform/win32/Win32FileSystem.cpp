#include "platform/win32/Win32FileSystem.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>

namespace platform::win32 {

namespace {

using core::FileRead;
using core::FileStamp;
using core::Path;

// Between two tries for a lock a writer sleeps a random time up to this long.
constexpr int MaxRetrySleepMs = 12;

std::error_code systemError(DWORD code = GetLastError()) {
    return std::error_code(int(code), std::system_category());
}

bool isBusy(DWORD code) {
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept
        : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    void reset() {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }
    HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

Handle open(const Path& path, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0) {
    return Handle(CreateFileW(path.c_str(), access, share, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL | flags, nullptr));
}

// A regular file on a disk (no folder, device or pipe), with what tells it from another.
bool regularFile(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
    return GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

FileStamp stampOf(const BY_HANDLE_FILE_INFORMATION& info) {
    const auto index = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    const auto size = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // 100-nanosecond ticks since 1601.
    const auto ticks = (std::uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32) |
                       info.ftLastWriteTime.dwLowDateTime;
    return FileStamp{info.dwVolumeSerialNumber, index, std::int64_t(size),
                     std::int64_t(ticks / 10000000), std::int64_t(ticks % 10000000) * 100};
}

FileRead readOpen(HANDLE handle, DWORD openError, std::uint64_t maxSize, bool readBytes,
                  DWORD* links = nullptr) {
    FileRead result;
    if (handle == INVALID_HANDLE_VALUE) {
        result.status = (openError == ERROR_FILE_NOT_FOUND || openError == ERROR_PATH_NOT_FOUND)
                            ? FileRead::Status::Missing
                            : FileRead::Status::Failed;
        result.error = systemError(openError);
        return result;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!regularFile(handle, info)) {
        result.error = std::make_error_code(std::errc::invalid_argument);
        return result;
    }
    result.stamp = stampOf(info);
    if (std::uint64_t(result.stamp.size) > maxSize) {
        result.error = std::make_error_code(std::errc::file_too_large);
        return result;
    }
    if (links)
        *links = info.nNumberOfLinks;
    result.status = FileRead::Status::Ok;
    if (!readBytes)
        return result;
    LARGE_INTEGER start{};
    SetFilePointerEx(handle, start, nullptr, FILE_BEGIN);
    result.bytes.resize(std::size_t(result.stamp.size));
    std::size_t done = 0;
    for (;;) {
        if (done == result.bytes.size()) {
            // The file grew since it was looked at: keep reading to its end, within the limit.
            if (result.bytes.size() >= maxSize) {
                result.status = FileRead::Status::Failed;
                result.error = std::make_error_code(std::errc::file_too_large);
                return result;
            }
            result.bytes.resize(
                std::size_t(std::min<std::uint64_t>(result.bytes.size() * 2 + 4096, maxSize)));
        }
        DWORD n = 0;
        const DWORD wanted = DWORD(std::min<std::size_t>(result.bytes.size() - done, 1u << 30));
        if (!ReadFile(handle, result.bytes.data() + done, wanted, &n, nullptr)) {
            result.status = FileRead::Status::Failed;
            result.error = systemError();
            return result;
        }
        if (n == 0)
            break;
        done += n;
    }
    result.bytes.resize(done);
    BY_HANDLE_FILE_INFORMATION after{};
    result.settled = GetFileInformationByHandle(handle, &after) && stampOf(after) == result.stamp;
    return result;
}

bool writeAll(HANDLE handle, core::BytesView bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD n = 0;
        const DWORD wanted = DWORD(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        if (!WriteFile(handle, bytes.data() + done, wanted, &n, nullptr))
            return false;
        if (n == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        done += n;
    }
    return true;
}

// Every writer holds this one byte of the file with LockFileEx while it has the file: far past
// any end a file of ours has, so that it keeps out other writers and no reader.
constexpr DWORD HeldByteHigh = 0x7FFFFFFF;

bool holdFile(HANDLE file) {
    OVERLAPPED at{};
    at.OffsetHigh = HeldByteHigh;
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
}

// Whether a handle and a path name the same file.
bool sameFile(HANDLE file, const Path& path) {
    const Handle now(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION held{};
    BY_HANDLE_FILE_INFORMATION there{};
    return now.valid() && GetFileInformationByHandle(file, &held) &&
           GetFileInformationByHandle(now.get(), &there) &&
           held.dwVolumeSerialNumber == there.dwVolumeSerialNumber &&
           held.nFileIndexHigh == there.nFileIndexHigh && held.nFileIndexLow == there.nFileIndexLow;
}

bool isFolder(const Path& dir) {
    const DWORD attributes = GetFileAttributesW(dir.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

class Win32LockedFile final : public core::LockedFile {
public:
    Win32LockedFile(Path target, Handle lock, Handle held, FileRead content, bool writeInPlace,
                    std::minstd_rand& random)
        : m_target(std::move(target)), m_lock(std::move(lock)), m_file(std::move(held)),
          m_content(std::move(content)), m_inPlace(writeInPlace), m_random(random) {}

    FileRead& content() override { return m_content; }
    bool inPlace() const override { return m_inPlace; }

    // Writes a new file beside the old one, flushes it to the disk and moves it over the old
    // one. The new file takes the folder's permissions, as every new file there does. The old
    // file is held until the new one is written; Windows moves nothing over a file that is
    // open, so it is let go just before, and a writer that opens it in that instant keeps it
    // open: the move then fails, and no write is lost. A file that was not there is not put
    // over one that someone made meanwhile.
    std::error_code replace(core::BytesView bytes) override {
        // Windows refuses to replace a read-only file; Wine would, so it is refused here.
        const DWORD attributes = GetFileAttributesW(m_target.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            return systemError(ERROR_ACCESS_DENIED);
        Path temporary;
        Handle file;
        for (int attempt = 0; !file.valid() && attempt < 100; ++attempt) {
            temporary = m_target;
            temporary +=
                L"." +
                std::to_wstring(std::uniform_int_distribution<unsigned>(100000, 999999)(m_random)) +
                L".tmp";
            file = open(temporary, GENERIC_WRITE, 0, CREATE_NEW);
            if (!file.valid() && GetLastError() != ERROR_FILE_EXISTS)
                return systemError();
        }
        if (!file.valid())
            return systemError();
        auto fail = [&](DWORD code) {
            file.reset();
            DeleteFileW(temporary.c_str());
            return systemError(code);
        };
        if (!writeAll(file.get(), bytes) || !FlushFileBuffers(file.get()))
            return fail(GetLastError());
        file.reset();
        const bool existed = m_content.status == FileRead::Status::Ok;
        m_file.reset();
        if (!MoveFileExW(temporary.c_str(), m_target.c_str(),
                         (existed ? MOVEFILE_REPLACE_EXISTING : 0) | MOVEFILE_WRITE_THROUGH))
            return fail(GetLastError());
        return {};
    }

    // Rewrites the open file where it is: its links and permissions stay.
    std::error_code writeInPlace(core::BytesView bytes, std::size_t from) override {
        LARGE_INTEGER at{};
        at.QuadPart = LONGLONG(from);
        if (!SetFilePointerEx(m_file.get(), at, nullptr, FILE_BEGIN) ||
            !writeAll(m_file.get(), bytes.substr(from)) || !SetEndOfFile(m_file.get()) ||
            !FlushFileBuffers(m_file.get()))
            return systemError();
        return {};
    }

private:
    Path m_target;
    Handle m_lock; // the lock file, gone when this handle closes
    Handle m_file; // the file as read, held against every other writer
    FileRead m_content;
    bool m_inPlace;
    std::minstd_rand& m_random;
};

} // namespace

Win32FileSystem::Win32FileSystem() : m_random(std::random_device{}() ^ GetCurrentProcessId()) {}

std::optional<FileStamp> Win32FileSystem::stamp(const Path& path) {
    const Handle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.valid() || !regularFile(file.get(), info))
        return std::nullopt;
    return stampOf(info);
}

FileRead Win32FileSystem::read(const Path& path, std::uint64_t maxSize, bool readBytes) {
    const Handle file = open(path, GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    return readOpen(file.get(), file.valid() ? 0 : GetLastError(), maxSize, readBytes);
}

// A symbolic link is followed to the file it names, which is what Windows writes through it.
std::optional<Path> Win32FileSystem::resolve(const Path& path, std::error_code& error) {
    Path absolute = std::filesystem::absolute(path, error);
    if (error)
        return std::nullopt;
    if (!std::filesystem::is_symlink(absolute, error)) {
        error.clear();
        return absolute;
    }
    Path target = std::filesystem::weakly_canonical(absolute, error);
    if (error)
        return std::nullopt;
    return target;
}

bool Win32FileSystem::mayWrite(const Path& target) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes &
             (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE));
}

void Win32FileSystem::sleepBeforeRetry(core::Clock& clock, core::Clock::TimePoint deadline) {
    const auto wanted =
        std::chrono::milliseconds(std::uniform_int_distribution<int>(1, MaxRetrySleepMs)(m_random));
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock.now());
    clock.sleepFor(std::clamp(left, std::chrono::milliseconds(0), wanted));
}

Win32FileSystem::Lock Win32FileSystem::lock(const Path& target, bool create, std::uint64_t maxSize,
                                            core::Clock& clock, core::Clock::TimePoint deadline) {
    Lock result;
    auto fail = [&result](std::error_code error) {
        result.status = Lock::Status::Failed;
        result.error = error;
        return std::move(result);
    };
    const Path dir = target.parent_path();
    if (!isFolder(dir)) {
        if (!create) {
            result.status = Lock::Status::NothingThere;
            return result;
        }
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        if (error)
            return fail(error);
    }

    // The lock file: held by whoever has it open, since nobody else may open it then, and
    // deleted by the system when that handle closes, also when its writer dies. A folder made
    // at its name, or a read-only file (no lock of ours is either), blocks nothing: the write
    // then relies on its hold of the file alone.
    Path lockPath = target;
    lockPath += L".lock";
    Handle lockFile;
    bool folderWritable = true;
    for (;;) {
        lockFile = open(lockPath, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE);
        if (lockFile.valid())
            break;
        const DWORD error = GetLastError();
        const DWORD there = GetFileAttributesW(lockPath.c_str());
        if (error == ERROR_ACCESS_DENIED && there == INVALID_FILE_ATTRIBUTES) {
            // No lock file can be made here: the file is written in place.
            folderWritable = false;
            break;
        }
        if (there != INVALID_FILE_ATTRIBUTES &&
            (there & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
            break;
        // Another writer holds it, or has just let it go and it is being deleted.
        if (!isBusy(error) && error != ERROR_ACCESS_DENIED)
            return fail(systemError(error));
        if (clock.now() >= deadline)
            return fail(std::make_error_code(std::errc::device_or_resource_busy));
        sleepBeforeRetry(clock, deadline);
    }

    // Every writer holds the file itself from before it reads until its write is done, however
    // it writes: opened so that nobody else writes it, and its far byte locked, so that a
    // writer without the lock file is kept out too. The file it holds must still be the one at
    // the path; one that another writer replaced meanwhile is let go and the new one taken.
    Handle file;
    DWORD openError = 0;
    bool inPlace = false;
    for (;;) {
        const DWORD attributes = GetFileAttributesW(target.c_str());
        const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
        if (!exists && !folderWritable && create)
            return fail(std::make_error_code(std::errc::permission_denied));
        // A file with other hard links is rewritten in place, so that they stay its links.
        DWORD links = 1;
        if (exists && folderWritable) {
            const Handle look =
                open(target, FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
            BY_HANDLE_FILE_INFORMATION info{};
            if (look.valid() && GetFileInformationByHandle(look.get(), &info))
                links = info.nNumberOfLinks;
        }
        inPlace = exists && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                  (!folderWritable || links > 1) && !(attributes & FILE_ATTRIBUTE_READONLY);
        file = open(target, inPlace ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ,
                    OPEN_EXISTING);
        if (!file.valid()) {
            openError = GetLastError();
            const bool vanished = exists && openError == ERROR_FILE_NOT_FOUND;
            if (!isBusy(openError) && !vanished)
                break; // read as missing, or failed with the reason
        } else if (holdFile(file.get())) {
            BY_HANDLE_FILE_INFORMATION info{};
            if (!regularFile(file.get(), info) || sameFile(file.get(), target))
                break;
            // Replaced meanwhile: the new file is taken.
        } else if (!isBusy(GetLastError())) {
            return fail(systemError());
        }
        file.reset();
        if (clock.now() >= deadline)
            return fail(std::make_error_code(std::errc::device_or_resource_busy));
        sleepBeforeRetry(clock, deadline);
    }
    FileRead content = readOpen(file.get(), openError, maxSize, true);
    if (content.status == FileRead::Status::Failed)
        return fail(content.error);
    result.status = Lock::Status::Locked;
    result.file = std::make_unique<Win32LockedFile>(target, std::move(lockFile), std::move(file),
                                                    std::move(content), inPlace, m_random);
    return result;
}

} // namespace platform::win32
