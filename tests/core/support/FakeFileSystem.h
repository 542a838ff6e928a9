#pragma once

#include "core/FileSystem.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

// Files held in memory, for the engine's tests that need the system to fail on cue or to
// report what the engine asked of it. Paths are taken as they are; there are no links.
class FakeFileSystem final : public core::FileSystem {
public:
    struct File {
        core::Bytes bytes;
        std::uint64_t inode = 0;
        bool inPlace = false; // must be rewritten where it is
    };

    // What the engine last asked for.
    struct Calls {
        int reads = 0;
        int locks = 0;
        std::optional<std::size_t> inPlaceFrom;
        std::optional<std::chrono::milliseconds> lockWait; // the deadline, from now
    };

    void put(const core::Path& path, core::Bytes bytes, bool inPlace = false) {
        m_files[path.native()] = File{std::move(bytes), ++m_nextInode, inPlace};
    }
    const File* file(const core::Path& path) const {
        const auto found = m_files.find(path.native());
        return found == m_files.end() ? nullptr : &found->second;
    }
    // The next write fails with this reason.
    void failNextWrite(std::errc reason) { m_writeFailure = std::make_error_code(reason); }
    Calls calls;

    std::optional<core::FileStamp> stamp(const core::Path& path) override {
        const File* found = file(path);
        if (!found)
            return std::nullopt;
        return core::FileStamp{1, found->inode, std::int64_t(found->bytes.size()), 0, 0};
    }
    core::FileRead read(const core::Path& path, std::uint64_t, bool readBytes) override {
        ++calls.reads;
        core::FileRead result;
        const File* found = file(path);
        if (!found) {
            result.status = core::FileRead::Status::Missing;
            return result;
        }
        result.status = core::FileRead::Status::Ok;
        result.stamp = *stamp(path);
        result.settled = true;
        if (readBytes)
            result.bytes = found->bytes;
        return result;
    }
    std::optional<core::Path> resolve(const core::Path& path, std::error_code&) override {
        return path;
    }
    bool mayWrite(const core::Path& target) override { return file(target) != nullptr; }
    Lock lock(const core::Path& target, bool, std::uint64_t maxSize, core::Clock& clock,
              core::Clock::TimePoint deadline) override {
        ++calls.locks;
        calls.lockWait =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock.now());
        Lock result;
        result.status = Lock::Status::Locked;
        result.file = std::make_unique<Locked>(*this, target, read(target, maxSize, true));
        return result;
    }

private:
    class Locked final : public core::LockedFile {
    public:
        Locked(FakeFileSystem& files, core::Path target, core::FileRead content)
            : m_files(files), m_target(std::move(target)), m_content(std::move(content)) {}
        core::FileRead& content() override { return m_content; }
        bool inPlace() const override {
            const File* found = m_files.file(m_target);
            return found && found->inPlace;
        }
        std::error_code replace(core::BytesView bytes) override {
            if (const std::error_code failure = std::exchange(m_files.m_writeFailure, {}))
                return failure;
            m_files.put(m_target, core::Bytes(bytes));
            return {};
        }
        std::error_code writeInPlace(core::BytesView bytes, std::size_t from) override {
            m_files.calls.inPlaceFrom = from;
            if (const std::error_code failure = std::exchange(m_files.m_writeFailure, {}))
                return failure;
            File& file = m_files.m_files[m_target.native()];
            file.bytes = core::Bytes(bytes);
            return {};
        }

    private:
        FakeFileSystem& m_files;
        core::Path m_target;
        core::FileRead m_content;
    };

    std::map<core::Path::string_type, File> m_files;
    std::uint64_t m_nextInode = 0;
    std::error_code m_writeFailure;
};
