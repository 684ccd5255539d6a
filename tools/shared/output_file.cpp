#include "output_file.h"

#include <cerrno>
#include <climits>  // LONG_MAX
#include <cstring>  // std::strerror
#include <system_error>

#include "interrupts.h"
#include "temporary_file.h"

namespace tools {

namespace fs = std::filesystem;

bool is_temporary_name(const std::string& name, const std::string& target_name) {
    // TARGET.<16 hex digits>.tmp
    if (name.size() != target_name.size() + 21 || !name.starts_with(target_name) ||
        name[target_name.size()] != '.' || !name.ends_with(".tmp"))
        return false;
    const std::string digits = name.substr(target_name.size() + 1, 16);
    return digits.find_first_not_of("0123456789abcdef") == std::string::npos;
}

bool writer_holds(const fs::path& name) {
    std::error_code error;
    const fs::path target = fs::absolute(name, error);
    remove_stale_temporaries(target);
    const std::string target_name = target.filename().string();
    for (const auto& entry : fs::directory_iterator(target.parent_path(), error))
        if (is_temporary_name(entry.path().filename().string(), target_name))
            return true;
    return false;
}

fs::path landing_place(fs::path path) {
    std::error_code error;
    path = fs::absolute(path, error);
    for (int hops = 0; hops < 40 && fs::is_symlink(path, error); ++hops) {
        const fs::path target = fs::read_symlink(path, error);
        if (error)
            break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return fs::weakly_canonical(path, error);
}

bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code error;
    if (fs::equivalent(a, b, error))
        return true;  // one file under two names, hard links included
    return landing_place(a) == landing_place(b);
}

OutputFile::~OutputFile() {
    abandon();
}

bool OutputFile::prepare(const fs::path& path) {
    abandon();
    failure_.clear();
    landing_ = landing_place(path);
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
    // Prepared only once the place is claimed: an output that failed here
    // is not written, nor counted as being written.
    path_ = path;
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        // A device or a FIFO is written in place at the first write; a FIFO
        // would wait here for its reader.
        return true;
    }
    remove_stale_temporaries(landing_);
    file_ = create_temporary(landing_, temporary_);
    if (!file_) {
        fail(std::strerror(errno));
        temporary_.clear();
        path_.clear();
        return false;
    }
    register_temporary(temporary_);
    return true;
}

bool OutputFile::open_in_place() {
    if (file_ || !failure_.empty())
        return file_ != nullptr;
    file_ = tools::open_in_place(landing_);
    if (!file_)
        fail(std::strerror(errno));
    return file_ != nullptr;
}

void OutputFile::write(std::string_view text) {
    if (path_.empty() || !failure_.empty() || text.empty())
        return;
    if (temporary_.empty() && !open_in_place())
        return;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size())
        fail(std::strerror(errno));
}

bool OutputFile::overwrite(std::uint64_t offset, std::string_view text) {
    if (!failure_.empty() || !file_ || temporary_.empty())
        return false;
    if (offset > static_cast<std::uint64_t>(LONG_MAX) ||
        std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0 ||
        std::fwrite(text.data(), 1, text.size(), file_) != text.size() ||
        std::fseek(file_, 0, SEEK_END) != 0) {
        fail(std::strerror(errno));
        return false;
    }
    return true;
}

bool OutputFile::commit() {
    if (path_.empty())
        return failure_.empty();
    if (temporary_.empty())
        open_in_place();  // an empty output still opens, and so truncates, a device
    if (file_) {
        if (std::fflush(file_) != 0 && failure_.empty())
            fail(std::strerror(errno));
        if (std::fclose(file_) != 0 && failure_.empty())
            fail(std::strerror(errno));
        file_ = nullptr;
    }
    if (!temporary_.empty() && failure_.empty()) {
        // The old file's permissions, as an editor keeps them.
        std::error_code error;
        const fs::file_status old = fs::status(landing_, error);
        if (fs::is_regular_file(old))
            fs::permissions(temporary_, old.permissions(), fs::perm_options::replace, error);
        fs::rename(temporary_, landing_, error);
        if (error)
            fail(error.message());
    }
    const bool ok = failure_.empty();
    abandon();
    return ok;
}

void OutputFile::abandon() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) {
        std::error_code ignored;
        fs::remove(temporary_, ignored);  // gone already after a rename
        unregister_temporary(temporary_);
    }
    temporary_.clear();
    path_.clear();
}

void OutputFile::fail(std::string reason) {
    if (failure_.empty())
        failure_ = std::move(reason);
}

bool write_whole_file(const fs::path& path, std::string_view text, std::string& reason) {
    OutputFile file;
    if (file.prepare(path)) {
        file.write(text);
        file.commit();
    }
    reason = file.failure();
    return reason.empty();
}

}  // namespace tools
