/*
 * Carries an output from a claimed place to a finished file along one of two routes: in place
 * through file_, or through replacement_, which takes over the name at commit. prepare picks the
 * route, write and commit follow it, and abandon leaves the object unprepared. A non-empty path_
 * marks a claimed place; the first reason in failure_ stops later writing and makes commit return
 * false until the next prepare.
 */
#include "output_file.h"

#include <cerrno>
#include <cstring>  // std::strerror
#include <system_error>

#include "interrupts.h"
#include "system_file.h"

namespace outputs {

namespace fs = std::filesystem;

OutputFile::~OutputFile() {
    abandon();
}

bool OutputFile::prepare(const fs::path& path) {
    // Preparing again drops an unfinished output first, so its temporary file and registration do
    // not linger.
    abandon();
    failure_.clear();
    bool own = false;
    if (std::FILE* file = atomic_file::system::open_own(path, own)) {
        file_ = file;
        in_place_ = true;
        path_ = path;
        return true;
    }
    // The name is one of the program's own descriptors but did not open, so no replacement beside
    // it is tried.
    if (own) {
        fail(std::strerror(errno));
        return false;
    }
    std::string refusal;
    landing_ = landing_place(path, &refusal);
    if (!refusal.empty()) {
        fail(refusal);
        return false;
    }
    std::error_code error;
    const fs::file_status status = fs::status(landing_, error);
    if (fs::is_directory(status)) {
        fail("it is a folder");
        return false;
    }
    if (fs::is_socket(status)) {
        fail("it is a socket");
        return false;
    }
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        // A device or a FIFO is written in place at the first write; a FIFO
        // would wait here for its reader.
        in_place_ = true;
        path_ = path;
        return true;
    }
    if (!replacement_.begin(landing_)) {
        fail(replacement_.failure());
        return false;
    }
    // From here until it is unregistered, a second signal can remove the temporary file.
    register_temporary(replacement_.temporary());
    // Prepared only once the place is claimed: an output that failed here
    // is not written, nor counted as being written.
    path_ = path;
    return true;
}

bool OutputFile::open_in_place() {
    // A stream prepare opened is used as it is, and a failed open is not tried again.
    if (file_ || !failure_.empty())
        return file_ != nullptr;
    file_ = atomic_file::system::open_in_place(landing_);
    if (!file_)
        fail(std::strerror(errno));
    return file_ != nullptr;
}

void OutputFile::write(std::string_view text) {
    if (path_.empty() || !failure_.empty() || text.empty())
        return;
    if (!in_place_) {
        replacement_.write(text);
        if (!replacement_.failure().empty())
            fail(replacement_.failure());
        return;
    }
    if (open_in_place() && std::fwrite(text.data(), 1, text.size(), file_) != text.size())
        fail(std::strerror(errno));
}

bool OutputFile::overwrite(std::uint64_t offset, std::string_view text) {
    if (path_.empty() || in_place_ || !failure_.empty())
        return false;
    if (!replacement_.overwrite(offset, text))
        fail(replacement_.failure());
    return failure_.empty();
}

bool OutputFile::commit() {
    // With no place claimed, this is false after a failed prepare and true when no output was ever
    // asked for.
    if (path_.empty())
        return failure_.empty();
    if (in_place_) {
        open_in_place();  // an empty output still opens, and so truncates, a device
        if (file_) {
            if (std::fflush(file_) != 0)
                fail(std::strerror(errno));
            if (std::fclose(file_) != 0)
                fail(std::strerror(errno));
            file_ = nullptr;
        }
    } else {
        // Read before the commit or abandon, since unregistering needs the name afterwards.
        const fs::path temporary = replacement_.temporary();
        if (!failure_.empty())
            replacement_.abandon();
        else if (!replacement_.commit())
            fail(replacement_.failure());
        unregister_temporary(temporary);
    }
    const bool ok = failure_.empty();
    abandon();
    return ok;
}

// Also the final reset after commit. failure_ is kept, so the reason can still be read.
void OutputFile::abandon() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    if (replacement_.active()) {
        const fs::path temporary = replacement_.temporary();
        replacement_.abandon();
        unregister_temporary(temporary);
    }
    in_place_ = false;
    path_.clear();
}

void OutputFile::fail(std::string reason) {
    if (failure_.empty())
        failure_ = std::move(reason);
}

bool write_whole_file(const fs::path& path, std::string_view text, std::string& reason) {
    OutputFile file;
    if (file.prepare(path)) {
        // The results can go unchecked because failure() keeps the first reason, and commit drops
        // the replacement after a failed write.
        file.write(text);
        file.commit();
    }
    reason = file.failure();
    return reason.empty();
}

}  // namespace outputs
