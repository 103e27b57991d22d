// Reading a log through the Windows API: CreateFileW, GetFileType, ReadFile.

#include <windows.h>

#include <string_view>
#include <utility>

#include "telemetry/LogFile.h"
#include "telemetry/Utf16Win32.h"

namespace orbilog {
namespace {

// Owns a Windows file handle and closes it when it goes.
class UniqueHandle {
public:
    // INVALID_HANDLE_VALUE marks the empty state, and only other values are closed.
    explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
    ~UniqueHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    // The moved-from object is left empty, so only one owner closes the handle.
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    HANDLE Get() const { return handle_; }
    // Gives up ownership, so the caller must close what it returns.
    HANDLE Release() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }

private:
    HANDLE handle_;
};

// The reason for a Windows error code, in the words the POSIX side uses.
std::string ReasonFor(DWORD error) {
    // Any code not listed, such as 12345, becomes "Windows error 12345".
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
            return "No such file or directory";
        case ERROR_ACCESS_DENIED:
            return "Permission denied";
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return "The file is in use by another program";
        case ERROR_FILENAME_EXCED_RANGE:
            return "File name too long";
        default:
            return "Windows error " + std::to_string(error);
    }
}

FileStatus StatusOf(const BY_HANDLE_FILE_INFORMATION& info) {
    FileStatus status;
    // The volume serial number fills Device, and the two halves of the file index fill Inode.
    status.Identity.Device = info.dwVolumeSerialNumber;
    // With high 1 and low 2 the result is 0x100000002.
    status.Identity.Inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    status.Size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    status.Links = info.nNumberOfLinks;
    return status;
}

// Opens path (UTF-8) with the given access, shared with every other user.
// FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened, so that it is told
// apart from a missing file.
HANDLE OpenShared(const std::string& path, DWORD access, std::string& reason) {
    std::wstring widePath;
    // A path that is not valid UTF-8, or that holds a NUL that would end the wide string early, is
    // reported as not found without calling CreateFileW.
    if (!Utf8ToUtf16(path, widePath) || widePath.find(L'\0') != std::wstring::npos) {
        reason = "No such file or directory";
        return INVALID_HANDLE_VALUE;
    }
    // OPEN_EXISTING never creates a file, so a missing one fails with its mapped reason.
    const HANDLE handle = CreateFileW(widePath.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) reason = ReasonFor(GetLastError());
    return handle;
}

class Win32LogFile final : public LogFile {
public:
    // The size is fixed here; Size never asks the file again.
    Win32LogFile(UniqueHandle&& handle, std::uint64_t size) : handle_(std::move(handle)), size_(size) {}

    std::uint64_t Size() const override { return size_; }

    bool Status(FileStatus& status, std::string& reason) const override {
        BY_HANDLE_FILE_INFORMATION info{};
        // Asks the handle each time, so it sees growth and link changes since the open.
        if (!GetFileInformationByHandle(handle_.Get(), &info)) {
            reason = ReasonFor(GetLastError());
            return false;
        }
        status = StatusOf(info);
        return true;
    }

    std::int64_t Read(char* buffer, std::size_t count, std::string& reason) override {
        // ReadFile takes a DWORD count, so one call asks for at most 0x40000000 bytes, and a
        // larger request comes back short.
        const DWORD want = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
        DWORD got = 0;
        if (!ReadFile(handle_.Get(), buffer, want, &got, nullptr)) {
            const DWORD error = GetLastError();
            // End of file reported as an error becomes a zero-byte read.
            if (error == ERROR_HANDLE_EOF) return 0;
            reason = ReasonFor(error);
            return -1;
        }
        return got;
    }

    // ReadFile at an offset moves a synchronous handle's file pointer: it is
    // put back, so that Read goes on where it was.
    std::int64_t ReadAt(std::uint64_t offset, char* buffer, std::size_t count, std::string& reason) override {
        LARGE_INTEGER zero{};
        LARGE_INTEGER here{};
        // Moving by zero from the current position only fetches the pointer, which is kept in here
        // and restored at the end.
        if (!SetFilePointerEx(handle_.Get(), zero, &here, FILE_CURRENT)) {
            reason = ReasonFor(GetLastError());
            return -1;
        }
        std::size_t done = 0;
        bool failed = false;
        DWORD error = 0;
        while (done < count) {
            OVERLAPPED at{};
            const std::uint64_t where = offset + done;
            // An offset of 0x100000010 gives OffsetHigh 1 and Offset 0x10.
            at.Offset = static_cast<DWORD>(where & 0xFFFFFFFFu);
            at.OffsetHigh = static_cast<DWORD>(where >> 32);
            const std::size_t left = count - done;
            const DWORD want = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
            DWORD got = 0;
            if (!ReadFile(handle_.Get(), buffer + done, want, &got, &at)) {
                error = GetLastError();
                // End of file stops the loop and keeps what was read; any other error fails the
                // whole call.
                failed = error != ERROR_HANDLE_EOF;
                break;
            }
            if (got == 0) break;
            done += got;
        }
        // The pointer is put back on every path, failure included.
        SetFilePointerEx(handle_.Get(), here, nullptr, FILE_BEGIN);
        if (failed) {
            reason = ReasonFor(error);
            return -1;
        }
        return static_cast<std::int64_t>(done);
    }

private:
    UniqueHandle handle_;
    std::uint64_t size_;
};

}  // namespace

// The file is shared for reading, writing and deleting, so that a receiver
// may go on writing the log while it is read.
std::unique_ptr<LogFile> OpenLogFile(const std::string& path, std::string& reason) {
    UniqueHandle handle(OpenShared(path, GENERIC_READ, reason));
    if (handle.Get() == INVALID_HANDLE_VALUE) return nullptr;
    // Pipes, consoles and character devices report other types and are refused.
    if (GetFileType(handle.Get()) != FILE_TYPE_DISK) {
        reason = "Not a regular file";
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle.Get(), &info)) {
        reason = ReasonFor(GetLastError());
        return nullptr;
    }
    // Backup semantics let a folder be opened; it is turned away here with the POSIX wording.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        reason = "Is a directory";
        return nullptr;
    }
    // The size is read once, from the same information that passed the checks.
    return std::make_unique<Win32LogFile>(std::move(handle), StatusOf(info).Size);
}

bool PathStatus(const std::string& path, FileStatus& status, std::string& reason) {
    // Attribute access is enough for GetFileInformationByHandle.
    UniqueHandle handle(OpenShared(path, FILE_READ_ATTRIBUTES, reason));
    if (handle.Get() == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle.Get(), &info)) {
        reason = ReasonFor(GetLastError());
        return false;
    }
    status = StatusOf(info);
    return true;
}

std::int64_t ReadStandardInput(char* buffer, std::size_t count, std::string& reason) {
    // The same 0x40000000 cap as Read.
    const DWORD want = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
    DWORD got = 0;
    if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, want, &got, nullptr)) {
        const DWORD error = GetLastError();
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;  // the writer has gone: the end
        // Other errors give their number, without the wording of ReasonFor.
        reason = "Windows error " + std::to_string(error);
        return -1;
    }
    return got;
}

}  // namespace orbilog
