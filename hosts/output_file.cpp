/*
 * Resolves an output's name to where its bytes will really go, then writes them so that a
 * half-written file does not take the place of a finished one. An ordinary file is written under a
 * temporary name beside its final path, and commit renames it into place once flush and close have
 * both succeeded. Standard output, devices and pipes are written directly, with no rename. The
 * first write error is kept until commit reports it, so callers may go on writing without checking
 * each call. An output destroyed or reopened before commit is discarded.
 */
#include "hosts/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "hosts/unfinished_files.h"

namespace pc {

namespace {

namespace fs = std::filesystem;

// Standard output as it was before keep_standard_output_for_data, or -1.
int data_output = -1;

// Where a chain of symlinks ends that leads to nothing yet (ELOOP's limit of links).
fs::path follow_links(const fs::path& name) {
  fs::path path = name;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::error_code ec;
    const fs::path to = fs::read_symlink(path, ec);
    if (ec) break;
    // A relative link counts from the folder that holds it: /a/b pointing to c/d leads to /a/c/d.
    path = to.is_absolute() ? to : path.parent_path() / to;
  }
  return path;
}

}  // namespace

std::string cannot_write(const std::string& name, const std::string& reason) {
  return "cannot write " + name + ": " + reason;
}

std::optional<OutputTarget> resolve_output(const std::string& name, std::string& error) {
  OutputTarget target;
  target.name = name;
  if (name.empty()) {
    error = "an output needs a file name, not an empty one";
    return std::nullopt;
  }
  if (name == STANDARD_OUTPUT_NAME) {
    target.standard_output = true;
    target.final_path = name;
    return target;
  }
  // The kernel follows an existing name's links, /proc's own among them (where
  // /dev/stdout leads); a new name may still be a link waiting for its target.
  std::error_code ec;
  fs::path absolute;
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      error = cannot_write(name, "it is a folder");
      return std::nullopt;
    }
    // A device or pipe is written in place: renaming a file over it would replace the node itself.
    if (!S_ISREG(st.st_mode)) {
      target.final_path = name;
      return target;
    }
    // With the links resolved, the later rename replaces the file they lead to and leaves the
    // links standing.
    absolute = fs::canonical(name, ec);
  } else if (errno == ENOENT) {
    absolute = fs::absolute(follow_links(name), ec);
    // Accepts a path whose last parts do not exist yet; a missing folder therefore shows up only
    // when the file is opened.
    if (!ec) absolute = fs::weakly_canonical(absolute, ec);
  } else {
    error = cannot_write(name, std::strerror(errno));
    return std::nullopt;
  }
  if (ec) {
    error = cannot_write(name, ec.message());
    return std::nullopt;
  }
  target.final_path = absolute.string();
  // In the same folder, since a rename cannot cross file systems: out.wav is written as
  // out.wav.part.
  target.temporary = target.final_path + ".part";
  return target;
}

void keep_standard_output_for_data() {
  // A second call would save standard error as the data output.
  if (data_output >= 0) return;
  // Text still buffered must leave before the descriptor changes, or it would come out on standard
  // error.
  std::fflush(stdout);
  data_output = ::dup(STDOUT_FILENO);
  if (data_output >= 0) ::dup2(STDERR_FILENO, STDOUT_FILENO);
}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::string& name, std::string& error) {
  discard();
  const auto target = resolve_output(name, error);
  if (!target) return false;
  target_ = *target;
  if (target_.standard_output) {
    // A duplicate, so that closing the stream leaves the process's own descriptor open.
    const int fd = ::dup(data_output >= 0 ? data_output : STDOUT_FILENO);
    stream_ = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (stream_ == nullptr && fd >= 0) ::close(fd);
  } else {
    // Listed before it is created, so the file never exists unlisted.
    if (!target_.direct()) unfinished_slot_ = add_unfinished_file(target_.temporary);
    stream_ = std::fopen(target_.direct() ? target_.name.c_str() : target_.temporary.c_str(), "wb");
  }
  if (stream_ == nullptr) {
    error = cannot_write(name, std::strerror(errno));
    return false;
  }
  return true;
}

void OutputFile::write(const void* bytes, std::size_t size) {
  if (stream_ == nullptr || size == 0) return;
  errno = 0;
  // A buffered stream may take the bytes and fail only in passing them on.
  const bool short_write = std::fwrite(bytes, 1, size, stream_) != size;
  // Later errors do not overwrite the first; EIO stands in when the library set no errno.
  if (first_failure_ == 0 && (short_write || std::ferror(stream_) != 0)) first_failure_ = errno != 0 ? errno : EIO;
}

bool OutputFile::failed() const { return first_failure_ != 0 || (stream_ != nullptr && std::ferror(stream_) != 0); }

bool OutputFile::commit(std::string& error) {
  if (stream_ == nullptr) {
    error = cannot_write(target_.name, "it was never opened");
    return false;
  }
  // Asked before the exchange below clears the recorded failure.
  const bool failed_before = failed();
  errno = 0;
  const bool flushed = std::fflush(stream_) == 0;
  int reason = std::exchange(first_failure_, 0);
  if (reason == 0) reason = errno;
  const bool closed = std::fclose(stream_) == 0;
  // The earliest cause wins: a write, then the flush, then the close.
  if (reason == 0) reason = errno;
  stream_ = nullptr;
  const OutputTarget target = target_;
  target_ = {};  // closed: whatever happens now, nothing is left to discard
  bool placed = false;
  if (failed_before || !flushed || !closed) {
    error = cannot_write(target.name, reason != 0 ? std::strerror(reason) : "a write failed");
    if (!target.direct()) std::remove(target.temporary.c_str());
  } else {
    placed = place_output(target, error);
  }
  // Only now, with the temporary file renamed or removed, does it leave the list.
  drop_unfinished_file(std::exchange(unfinished_slot_, -1));
  return placed;
}

void OutputFile::discard() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (!target_.direct()) std::remove(target_.temporary.c_str());
  drop_unfinished_file(std::exchange(unfinished_slot_, -1));
  target_ = {};
  first_failure_ = 0;
}

bool place_output(const OutputTarget& target, std::string& error) {
  if (target.direct()) return true;
  // Replaces an existing file in one step; if it fails, that file keeps its old content.
  if (std::rename(target.temporary.c_str(), target.final_path.c_str()) != 0) {
    error = cannot_write(target.name, std::strerror(errno));
    std::remove(target.temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace pc
