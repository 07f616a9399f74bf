/*
 * Replaces a file's whole content so that a crash leaves either the old or the new bytes, and
 * reads a file back whole. The writer creates the folder and writes a hidden temporary sibling
 * made by mkstemp. It then syncs and closes that file, renames it over the target and syncs the
 * folder. Any failure before the rename removes the temporary file.
 */
#include "services/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "unique_fd.hpp"

namespace vantoro::services {

namespace {

Error system_error(const std::string& what, int error) {
  return Error{what + ": " + std::strerror(error)};
}

}  // namespace

Status write_file_atomically(const std::filesystem::path& file, const std::string& content) {
  // A bare file name has no parent, so the temporary file goes to the current folder, which keeps
  // it on the same file system as the target for the rename.
  const auto folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Error{"cannot create " + folder.string() + ": " + ec.message()};

  // For "state.json" the template is ".state.json.XXXXXX"; mkstemp replaces the six X's in place,
  // so temp then holds the real name that cleanup and rename use.
  std::string temp = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
  UniqueFd fd(::mkstemp(temp.data()));
  if (fd.get() < 0) return system_error("cannot create a file in " + folder.string(), errno);

  bool keep_temp = false;
  auto cleanup = [&] {
    if (!keep_temp) ::unlink(temp.c_str());
  };
  const char* data = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    ssize_t written = ::write(fd.get(), data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      cleanup();
      return system_error("cannot write " + file.string(), error);
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  if (::fsync(fd.get()) != 0 || ::close(fd.release()) != 0) {
    int error = errno;
    cleanup();
    return system_error("cannot write " + file.string(), error);
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    int error = errno;
    cleanup();
    return system_error("cannot replace " + file.string(), error);
  }
  keep_temp = true;
  // Make the rename itself durable.
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return Status::success();
}

std::optional<std::string> read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return content;
}

}  // namespace vantoro::services
