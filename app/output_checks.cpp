#include "app/output_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace quib::app {

namespace {

namespace fs = std::filesystem;

// What a name stands for: its final path, and the file itself where one exists,
// which catches a second name for it (a link, /dev/stdout for "-").
struct Identity {
  // A folder has no temporary. An input from inputs() has neither path, just the device and inode.
  std::string path, temporary;
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
};

void identify(Identity& id, const struct stat& st) {
  id.exists = true;
  id.device = st.st_dev;
  id.inode = st.st_ino;
}

// Device and inode settle it when both files exist; an inode number alone is unique just within
// one file system. The path comparison covers files not made yet, such as a new out.wav given
// twice. The temporaries are compared because writing one output would otherwise replace another
// one of that name.
bool same_file(const Identity& a, const Identity& b) {
  if (a.exists && b.exists && a.device == b.device && a.inode == b.inode) return true;
  return a.path == b.path || (!a.temporary.empty() && a.temporary == b.path) ||
         (!b.temporary.empty() && b.temporary == a.path);
}

// A frame file in the frames folder: --frames writes those names.
bool inside_frames(const Identity& file, const Identity& folder) {
  const fs::path path(file.path);
  const std::string name = path.filename().string();
  // For a folder /a/shots this matches /a/shots/frame_notes.txt, but not /a/shots/sound.wav or a
  // file in a subfolder. The paths are compared as text, so both must be in resolved form.
  return path.parent_path() == fs::path(folder.path) && name.rfind("frame_", 0) == 0;
}

// What the run itself reads: overwriting it would destroy the run's own input.
std::vector<Identity> inputs() {
  std::vector<Identity> read;
  struct stat st {};
  if (::stat("/proc/self/exe", &st) == 0) identify(read.emplace_back(), st);
  // Only a regular file counts: a terminal or /dev/null may be standard input and an output at
  // once, with nothing overwritten.
  if (::fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode)) identify(read.emplace_back(), st);
  return read;
}

// An existing folder is tried with a probe file; one still to be made needs its
// nearest existing parent to be a folder it can write in. Nothing is made here:
// the folder comes once every check of the run has passed (make_frames_folder).
bool check_writable_folder(const std::string& folder, std::string& error) {
  std::error_code ec;
  const fs::path wanted = fs::absolute(folder, ec);
  fs::path at = wanted;  // the nearest part of the path that exists
  for (std::error_code missing; at.has_relative_path() && !fs::exists(fs::symlink_status(at, missing));)
    at = at.parent_path();
  if (at == wanted) {
    const std::string probe = folder + "/.quib-write-test";
    std::FILE* f = std::fopen(probe.c_str(), "w");
    if (f == nullptr) {
      error = "cannot write in " + folder + ": " + std::strerror(errno);
      return false;
    }
    std::fclose(f);
    std::remove(probe.c_str());
    return true;
  }
  if (!fs::is_directory(at, ec)) {
    error = "cannot save frames in " + folder + ": " + at.string() + " is not a folder";
    return false;
  }
  if (::access(at.c_str(), W_OK | X_OK) != 0) {
    error = "cannot make " + folder + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// A regular file is tried through its temporary (then removed); a special file or
// standard output is only asked: opening a FIFO would wait for its reader.
bool check_writable_file(const pc::OutputTarget& target, std::string& error) {
  if (target.standard_output) return true;
  if (target.direct()) {
    if (::access(target.name.c_str(), W_OK) == 0) return true;
    error = pc::cannot_write(target.name, std::strerror(errno));
    return false;
  }
  // Trying the temporary leaves a finished file from an earlier run untouched. The message gives
  // the name the user typed, not the temporary's.
  std::FILE* f = std::fopen(target.temporary.c_str(), "wb");
  if (f == nullptr) {
    error = pc::cannot_write(target.name, std::strerror(errno));
    return false;
  }
  std::fclose(f);
  std::remove(target.temporary.c_str());
  return true;
}

std::optional<Identity> identify_folder(const PlannedOutput& output, std::string& error) {
  Identity id;
  struct stat st {};
  if (::stat(output.name.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) {
      const char* what = output.option == "--wav-stems" ? "the channels' WAV files" : "frames";
      error = std::string("cannot save ") + what + " in " + output.name + ": it is not a folder";
      return std::nullopt;
    }
    identify(id, st);
  }
  std::error_code ec;
  id.path = fs::weakly_canonical(fs::absolute(output.name, ec), ec).string();
  return id;
}

Identity identify_file(const PlannedOutput& output, const pc::OutputTarget& target) {
  Identity id;
  id.path = target.final_path;
  id.temporary = target.temporary;
  struct stat st {};
  // Standard output is asked by descriptor, since "-" is no path. With "--wav - --timeline out >
  // out" both then show the same inode, and the clash is found.
  const bool found = target.standard_output ? ::fstat(STDOUT_FILENO, &st) == 0 : ::stat(output.name.c_str(), &st) == 0;
  if (found) identify(id, st);
  return id;
}

}  // namespace

std::optional<std::vector<pc::OutputTarget>> check_outputs(const std::vector<PlannedOutput>& outputs,
                                                           std::string& error) {
  std::vector<pc::OutputTarget> targets;
  std::vector<Identity> ids;
  const std::vector<Identity> read = inputs();
  for (const PlannedOutput& output : outputs) {
    // A folder is exempt: "--frames -" means a folder of that name.
    if (output.name == pc::STANDARD_OUTPUT_NAME && !output.streams && !output.folder) {
      error = output.option + " cannot write to standard output: give it a file name";
      return std::nullopt;
    }
    std::optional<Identity> id;
    if (output.folder) {
      id = identify_folder(output, error);
    } else {
      const auto target = pc::resolve_output(output.name, error);
      if (!target) return std::nullopt;
      targets.push_back(*target);
      id = identify_file(output, *target);
    }
    if (!id) return std::nullopt;
    // ids has one entry for each output already passed, in the same order, so ids[i] belongs to
    // outputs[i]. The frames test is made both ways round because the folder may come before or
    // after the file.
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const PlannedOutput& other = outputs[i];
      const bool clash = same_file(*id, ids[i]) || (other.folder && !output.folder && inside_frames(*id, ids[i])) ||
                         (output.folder && !other.folder && inside_frames(ids[i], *id));
      if (clash) {
        error = other.option + " and " + output.option + " would both write " + output.name + ": give each its own";
        return std::nullopt;
      }
    }
    for (const Identity& input : read) {
      if (id->exists && input.device == id->device && input.inode == id->inode) {
        error = output.option + " would overwrite " + output.name + ", which this run reads";
        return std::nullopt;
      }
    }
    ids.push_back(*id);
  }
  // Only now anything is tried: the probes, each removed at once.
  std::size_t file = 0;
  // targets has no entry for folders, so it needs its own index: for a file, a folder and a file,
  // the files use targets[0] and targets[1].
  for (const PlannedOutput& output : outputs) {
    const bool writable =
        output.folder ? check_writable_folder(output.name, error) : check_writable_file(targets[file++], error);
    if (!writable) return std::nullopt;
  }
  return targets;
}

bool make_frames_folder(const std::string& folder, std::string& error) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!ec) return true;
  error = "cannot make " + folder + ": " + ec.message();
  return false;
}

}  // namespace quib::app
