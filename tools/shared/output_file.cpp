#include "output_file.h"

#include <cerrno>
#include <cstring>  // std::strerror

namespace tools {

OutputFile::~OutputFile() {
    close();
}

bool OutputFile::open(const std::filesystem::path& path) {
    close();
    failure_.clear();
    file_ = std::fopen(path.string().c_str(), "wb");
    if (!file_)
        fail();
    return file_ != nullptr;
}

void OutputFile::write(std::string_view text) {
    if (file_ && failure_.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size())
        fail();
}

bool OutputFile::close() {
    if (!file_)
        return failure_.empty();
    if (std::fflush(file_) != 0 && failure_.empty())
        fail();
    if (std::fclose(file_) != 0 && failure_.empty())
        fail();
    file_ = nullptr;
    return failure_.empty();
}

void OutputFile::fail() {
    failure_ = std::strerror(errno);
}

bool write_whole_file(const std::filesystem::path& path, std::string_view text,
                      std::string& reason) {
    OutputFile file;
    if (file.open(path)) {
        file.write(text);
        file.close();
    }
    reason = file.failure();
    return reason.empty();
}

}  // namespace tools
