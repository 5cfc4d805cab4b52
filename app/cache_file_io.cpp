/*
 * Moves whole files between disk and a byte vector through raw descriptors, reporting failure as
 * false with a one-line error. The reader checks type and size on the descriptor it then reads, so
 * swapping the path in between changes nothing. Both loop, since one call may transfer only part.
 */
#include "app/cache_file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quib::app {

namespace {

// Closes the descriptor whatever way the function leaves.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

bool read_cache_file(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes, std::string& error) {
  bytes.clear();
  // Without O_NONBLOCK a FIFO would wait for a writer that never comes.
  const Descriptor file{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) {
    error = errno == ELOOP ? "a symlink, not a snapshot file" : std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "not a regular file";
    return false;
  }
  // Exactly 64 << 20 = 67108864 bytes still passes; checking before the resize bounds the
  // allocation.
  if (static_cast<std::uintmax_t>(st.st_size) > LARGEST_SNAPSHOT_FILE) {
    error = "far larger than a snapshot";
    return false;
  }
  bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(file.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // shorter than it was a moment ago: cut short
    done += static_cast<std::size_t>(n);
  }
  // Drops the zeroed tail when reading ended early; the result is still true, with fewer bytes.
  bytes.resize(done);
  return true;
}

bool write_new_cache_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                          std::string& error) {
  // O_EXCL fails on an existing name, so the unlink below is reached only after this call created
  // a file.
  const Descriptor file{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)};
  if (file.fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(file.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Set before unlink, which may overwrite errno.
      error = n < 0 ? std::strerror(errno) : "nothing written";
      ::unlink(path.c_str());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace quib::app
