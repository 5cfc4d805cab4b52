// The live window's frames on their way to the screen: each is due once the
// listener hears its machine time, and a present shows the newest due one, or, on
// a display that is not 70 Hz, the blend of those heard since the present before,
// each by how long it was on screen (frame_blend.h).
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/frame_blend.h"
#include "hosts/pending_frames.h"
#include "pc/host.h"

namespace pc {

class ShownFrames {
 public:
  void set_blending(bool on) { blending_ = on; }
  void add(const Snapshot& snapshot) { pending_.add(snapshot); }

  // Takes in every frame due by machine time `heard`; whether there was any.
  bool take_due(machine_ns heard);
  // Whether the frame taken is a seek's first; asked once a frame is to be shown.
  bool landed() { return pending_.landed(); }
  // The picture of the frames taken, as heard up to `heard`: 320 x 200 RGB.
  const std::vector<std::uint8_t>& make_picture(machine_ns heard);
  // The picture of the newest frame taken alone, never blended: a frame held still.
  const std::vector<std::uint8_t>& make_still_picture();

  // Whether any frame waits to be due, and how long until the next is, the viewer
  // seeing machine time `seen` (a second when none waits).
  bool waiting() const { return !pending_.empty(); }
  std::int64_t until_next_due(machine_ns seen) const;

  // The newest frame taken, and whether a picture has been made at all.
  const Snapshot& shown() const { return shown_; }
  bool any_shown() const { return any_shown_; }
  // The picture last made.
  const std::vector<std::uint8_t>& picture() const { return picture_; }

  // A seek: the new run's first frame shows with its sound, or at once (a frame
  // step's, held); the old run's frames go.
  void begin_again(PendingFrames::Landing landing = PendingFrames::Landing::with_its_sound);

 private:
  void count_shown_until(machine_ns t);

  bool blending_ = false;
  PendingFrames pending_;
  Snapshot shown_;
  bool any_shown_ = false;
  FrameBlend blend_;           // the frames heard since the last picture
  machine_ns blended_to_ = 0;  // the time up to which they are in the blend
  std::vector<std::uint8_t> picture_ = std::vector<std::uint8_t>(320 * 200 * 3);
};

}  // namespace pc
