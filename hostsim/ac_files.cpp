// .ac files on disk: reading a whole file into memory, and saving atomically.
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hostsim/ac_format.h"

namespace hostsim {

namespace {

// Builds the "PATH: what: reason" form that ac_write_file and ac_read_file promise, with the
// system's text for the error number as the reason.
std::string system_error(const std::string &path, const std::string &what, int error_number) {
    return path + ": " + what + ": " + std::strerror(error_number);
}

// Writes all of `text`, going on after short writes and interruptions.
bool write_all(int descriptor, std::string_view text) {
    while (!text.empty()) {
        ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        // A write that returns 0 is taken as failure, so the loop cannot spin forever on a
        // descriptor that accepts nothing.
        if (written <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The file a save lands in: the target of a symbolic link, so the link survives the rename.
std::string resolve_target(const std::string &path) {
    struct stat status {};
    // lstat, not stat, so only a link itself is resolved; a missing file or an ordinary one keeps
    // the path as given.
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return path;
    char *resolved = ::realpath(path.c_str(), nullptr);
    // When realpath fails, for example because the link's target does not exist, the save goes to
    // the path itself and the rename replaces the link.
    if (resolved == nullptr)
        return path;
    std::string target(resolved);
    std::free(resolved);
    return target;
}

std::string write_atomically(const std::string &path, std::string_view text) {
    if (path.empty())
        return "(empty path): cannot write to a file with no name";
    std::string target = resolve_target(path);

    // The temporary sits beside the target so the rename stays inside one file system.
    static std::atomic<unsigned> attempt_counter{0};
    std::string temporary;
    int descriptor = -1;
    // O_EXCL makes open fail with EEXIST when the name is taken, so up to 100 names are tried; the
    // process id and the shared atomic counter keep names from clashing across processes and
    // across saves in this one. Any other error stops at once.
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        temporary = target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++attempt_counter);
        descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST)
            break;
    }
    if (descriptor < 0)
        return system_error(path, "cannot create a temporary file beside it", errno);

    // errno is saved before close and unlink can change it; descriptor is set to -1 after the
    // explicit close so give_up never closes it twice.
    auto give_up = [&](const std::string &what) {
        int saved = errno;
        if (descriptor >= 0)
            ::close(descriptor);
        ::unlink(temporary.c_str());
        return system_error(path, what, saved);
    };
    // A save must not change who may read the file.
    struct stat existing {};
    // Only an existing regular file lends its mode; & 07777 keeps the permission, setuid, setgid
    // and sticky bits and drops the type bits. A new file keeps 0666 less the umask.
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        ::fchmod(descriptor, existing.st_mode & 07777) != 0)
        return give_up("cannot copy the permissions to the temporary file");
    if (!write_all(descriptor, text))
        return give_up("cannot write the temporary file");
    // The bytes are flushed before the rename, so the name never points at a file whose contents
    // have not reached the disk.
    if (::fsync(descriptor) != 0)
        return give_up("cannot flush the temporary file");
    // close can report a late write error, so its result is checked too.
    int closed = ::close(descriptor);
    descriptor = -1;
    if (closed != 0)
        return give_up("cannot close the temporary file");
    // rename swaps the file in one step; on failure give_up removes the temporary and the original
    // stays as it was.
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return give_up("cannot replace the file");
    return {};
}

AcReadResult read_whole_file(const std::string &path) {
    AcReadResult result;
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        result.error = system_error(path, "cannot open", errno);
        return result;
    }
    struct stat status {};
    // If fstat fails the read is simply attempted. Opening a folder read-only can succeed, so it
    // is refused here with a clearer message than the read error.
    if (::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(descriptor);
        result.error = path + ": cannot read: it is a folder";
        return result;
    }
    std::string text;
    // The size is only a hint; the loop reads until end of file whatever st_size says, including
    // 0.
    if (status.st_size > 0)
        text.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[1 << 16];
    for (;;) {
        ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            result.error = system_error(path, "cannot read", errno);
            ::close(descriptor);
            return result;
        }
        if (count == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
    // The path becomes the source name, so parse errors read "PATH:LINE: reason".
    return ac_read_text(text, path);
}

}  // namespace

AcReadResult ac_read_file(const std::string &path) {
    try {
        return read_whole_file(path);
    } catch (const std::bad_alloc &) {
        AcReadResult result;
        result.error = path + ": not enough memory to read the file";
        return result;
    }
}

std::string ac_write_file(const AcFile &file, const std::string &path) {
    // The text is built first, so a tree error returns before any file is created or touched.
    AcWriteResult written = ac_write_text(file);
    if (!written.ok())
        return path + ": " + written.error;
    return write_atomically(path, written.text);
}

}  // namespace hostsim
