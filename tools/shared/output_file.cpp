#include "output_file.h"

#include <cerrno>
#include <cstring>  // std::strerror
#include <system_error>

#include "interrupts.h"
#include "system_file.h"

namespace tools {

namespace fs = std::filesystem;

OutputFile::~OutputFile() {
    abandon();
}

bool OutputFile::prepare(const fs::path& path) {
    // equivalent mutant (statement): every caller prepares an output that is not prepared: a new
    //     one, or one committed, abandoned or failed before
    abandon();
    failure_.clear();
    // equivalent mutant (flag): open_own sets it on every path
    bool own = false;
    if (std::FILE* file = atomic_file::system::open_own(path, own)) {
        file_ = file;
        in_place_ = true;
        path_ = path;
        return true;
    }
    // With `own` set and no stream, the name must not fall through to the replacement route, so
    // errno's reason ends it here.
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
        // path_ is what marks the output as prepared; file_ stays null until open_in_place() opens
        // landing_.
        path_ = path;
        return true;
    }
    if (!replacement_.begin(landing_)) {
        fail(replacement_.failure());
        return false;
    }
    // From here an interrupt can remove the temporary, so each way out of the replacement route
    // has to unregister it again.
    register_temporary(replacement_.temporary());
    // Prepared only once the place is claimed: an output that failed here
    // is not written, nor counted as being written.
    path_ = path;
    return true;
}

bool OutputFile::open_in_place() {
    // A failed open is not tried again: the recorded failure answers for each later call.
    if (file_ || !failure_.empty())
        return file_ != nullptr;
    file_ = atomic_file::system::open_in_place(landing_);
    if (!file_)
        fail(std::strerror(errno));
    return file_ != nullptr;
}

void OutputFile::write(std::string_view text) {
    // equivalent mutants (logical, condition `false`): an unprepared output's replacement is
    //     inactive and writes nothing; after a failure the replacement has failed too, and a device
    //     that failed fails again
    if (path_.empty() || !failure_.empty() || text.empty())
        // equivalent mutant (statement): what follows writes nothing more: an unprepared output has
        //     no file open, a failed one keeps its first failure, an empty text is no bytes, and an
        //     in-place output that already failed fails again on the same device
        return;
    if (!in_place_) {
        replacement_.write(text);
        // equivalent mutants (negated, condition): the atomic file keeps a failed write's failure
        //     too, and its commit then fails with that same reason: the run says the same, only
        //     later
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
    // equivalent mutant (condition `false`): an unprepared output's replacement is inactive:
    //     committing it changes nothing, and its failure is still empty
    if (path_.empty())
        return failure_.empty();
    if (in_place_) {
        open_in_place();  // an empty output still opens, and so truncates, a device
        if (file_) {
            // equivalent mutant (condition `false`): fclose flushes, and fails for the same reason
            if (std::fflush(file_) != 0)
                fail(std::strerror(errno));
            if (std::fclose(file_) != 0)
                fail(std::strerror(errno));
            // fclose ends the stream even when it reports an error, so the pointer is dropped to
            // keep abandon() from closing it twice.
            file_ = nullptr;
        }
    } else {
        // Copied before the replacement is committed or abandoned, since the name is still needed
        // to unregister it afterwards.
        const fs::path temporary = replacement_.temporary();
        // equivalent mutant (condition `false`): after a failed write the atomic file's own commit
        //     fails with that failure, and the output is abandoned next either way
        if (!failure_.empty())
            // equivalent mutant (statement): the abandon() at the end of commit() drops the same
            //     temporary file, which is still open
            replacement_.abandon();
        else if (!replacement_.commit())
            fail(replacement_.failure());
        unregister_temporary(temporary);
    }
    const bool ok = failure_.empty();
    abandon();
    return ok;
}

void OutputFile::abandon() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    // equivalent mutants (ignored, condition `true`): an inactive replacement has no temporary name
    //     to drop or let go
    // equivalent mutant (negated): the replacement's own destructor abandons it as well, before the
    //     run returns: nothing outside the program can tell when
    if (replacement_.active()) {
        const fs::path temporary = replacement_.temporary();
        replacement_.abandon();
        unregister_temporary(temporary);
    }
    in_place_ = false;
    path_.clear();
}

void OutputFile::fail(std::string reason) {
    // equivalent mutant (condition `true`): the failures that can follow a first one are the same
    //     system error again (a full device, a reader gone)
    if (failure_.empty())
        failure_ = std::move(reason);
}

bool write_whole_file(const fs::path& path, std::string_view text, std::string& reason) {
    OutputFile file;
    // equivalent mutant (ignored): unprepared, write and commit do nothing, and the failure read is
    //     prepare's
    if (file.prepare(path)) {
        file.write(text);
        file.commit();
    }
    // commit()'s result can be ignored here because the failure outlives the reset it ends with.
    reason = file.failure();
    return reason.empty();
}

}  // namespace tools
