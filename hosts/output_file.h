// Where every output file goes (a WAV, a timeline, a module, a PNG, a video), by one
// rule. A regular file, new or existing, is written under a temporary name beside it
// and renamed into place only when complete, so that a failed run leaves what was
// there before; a symlink is followed to its final target, which gets the file, and
// stays a link. Anything else (a device, a FIFO, a socket, /dev/stdout) is written
// directly: renaming onto it would replace the device or the pipe by a plain file.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace pc {

// "-": standard output, for the outputs that can stream to it.
inline constexpr const char* STANDARD_OUTPUT_NAME = "-";

struct OutputTarget {
  std::string name;        // as the user gave it, for messages
  std::string final_path;  // absolute, through every symlink (a special file: the name)
  std::string temporary;   // beside final_path; empty when written directly
  bool standard_output = false;

  bool direct() const { return temporary.empty(); }
};

// Decides where `name` goes without touching anything; nothing, with a one-line
// `error`, for an empty name, a folder or a path that cannot be looked up.
std::optional<OutputTarget> resolve_output(const std::string& name, std::string& error);

// Sets standard output aside for data written to "-" and points the program's own
// standard output (the end message) at standard error, so the data stays clean.
void keep_standard_output_for_data();

// The one-line message for a failed write of `name`.
std::string cannot_write(const std::string& name, const std::string& reason);

// An output opened by that rule, as a stdio stream. Its temporary is known to the
// stop handler (unfinished_files.h) from before it exists until it has its name.
class OutputFile {
 public:
  OutputFile() = default;
  // Not committed: the temporary goes; a direct output is only closed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool open(const std::string& name, std::string& error);
  std::FILE* stream() const { return stream_; }
  // Writes through the stream; the first failure's reason is kept for the message.
  void write(const void* bytes, std::size_t size);
  const OutputTarget& target() const { return target_; }
  bool is_open() const { return stream_ != nullptr; }
  // A write has failed already (the run may stop early).
  bool failed() const;

  // Flushes and closes, reporting any write that failed (a full disk or device, a
  // closed pipe), then gives a temporary its final name.
  bool commit(std::string& error);

 private:
  void discard();

  OutputTarget target_;
  int unfinished_slot_ = -1;  // the temporary, for a stop that cannot wait
  std::FILE* stream_ = nullptr;
  int first_failure_ = 0;  // errno of the first write that failed
};

// Gives a finished temporary its final name; false with a one-line `error` (and the
// temporary removed) when it cannot.
bool place_output(const OutputTarget& target, std::string& error);

}  // namespace pc
