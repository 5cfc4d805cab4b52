#include "hosts/live_sound.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "hosts/wall_clock.h"
#include "pc/machine.h"

namespace pc {

namespace {

// SDL's audio callback, on the device's thread: the device takes what it plays next.
void feed_device(void* queue, Uint8* stream, int bytes) {
  static_cast<SoundQueue*>(queue)->pull(reinterpret_cast<std::int16_t*>(stream),
                                        static_cast<std::size_t>(bytes) / (SoundQueue::CHANNELS * 2), steady_ns());
}

}  // namespace

LiveSound::LiveSound(double volume_db, LivePacer& pacer) : pacer_(pacer), line_out_(volume_db) {}

LiveSound::~LiveSound() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool LiveSound::open() {
  // The sound library's own complaints (a missing card, a missing server) would
  // crowd the terminal: held back while the device is sought, ours says it once.
  const int terminal = ::dup(STDERR_FILENO);
  const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (terminal >= 0 && nowhere >= 0) ::dup2(nowhere, STDERR_FILENO);
  if (nowhere >= 0) ::close(nowhere);
  bool opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (opened) {
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(RATE);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = &feed_device;
    want.userdata = &queue_;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    opened = device_ != 0;
    // A sound card plays a buffer once the one before has played; SDL's disk and
    // dummy drivers take each at the moment it is due.
    const char* driver = SDL_GetCurrentAudioDriver();
    const bool at_once = driver != nullptr && (std::strcmp(driver, "disk") == 0 || std::strcmp(driver, "dummy") == 0);
    if (opened && !at_once) device_latency_frames_ = have.samples;
  }
  if (terminal >= 0) {
    ::dup2(terminal, STDERR_FILENO);
    ::close(terminal);
  }
  if (!opened) {
    std::fprintf(stderr, "quib: no sound device (%s); playing silently\n", SDL_GetError());
    return false;
  }
  // The device starts once the queue is full (queue): playing from the first few
  // milliseconds of sound would run dry at once.
  pacer_.set_sound(LivePacer::Sound::filling);
  return true;
}

std::optional<machine_ns> LiveSound::heard(std::int64_t wall_ns) const {
  if (device_ == 0 || !given_ || muted_) return std::nullopt;
  // Back from where the sound given reaches, by all that is not heard of it yet: the
  // resampler's filter, the queue, and the device's buffer.
  const double unheard = resampler_.held_frames() + static_cast<double>(queue_.unheard_frames(wall_ns)) +
                         static_cast<double>(device_latency_frames_);
  return heard_through_chain(given_until_, unheard, RATE);
}

void LiveSound::queue(Machine& machine, bool heard) {
  Gf1* card = machine.gf1();
  if (card == nullptr) return;
  card->advance(machine.now());
  chip_sound_.clear();
  card->take_output(chip_sound_);
  if (device_ == 0 || muted_) return;
  // Given up to now, heard or not: a stretch dropped (after a catch-up) never
  // reaches the device, and the clock skips it.
  given_ = true;
  given_until_ = machine.now();
  if (!heard || chip_sound_.empty()) return;
  line_out_.apply(chip_sound_);
  // On the offline host's grid: the device plays the very samples of --wav, and the
  // clock's machine time is the card's.
  device_sound_.clear();
  resampler_.push(chip_sound_, card->run(), device_sound_);
  // Played out before more came: the device filled the wait with silence. (Not
  // after a seek, where it plays on while the new run's sound comes.)
  if (queue_.ran_dry() && pacer_.playing() && !refilling_) pacer_.ran_dry();
  if (device_sound_.empty()) return;
  queue_.push(device_sound_.data(), device_sound_.size() / SoundQueue::CHANNELS);
  start_when_queued();
}

void LiveSound::start_when_queued() {
  const bool was_playing = pacer_.playing();
  if (!pacer_.queue_full(static_cast<double>(queued_frames()), RATE)) return;
  refilling_ = false;
  if (!was_playing) start();
}

void LiveSound::start() {
  pacer_.set_sound(LivePacer::Sound::playing);
  SDL_PauseAudioDevice(device_, 0);
}

void LiveSound::flush() {
  if (device_ == 0) return;
  device_sound_.clear();
  resampler_.flush(device_sound_);
  queue_.push(device_sound_.data(), device_sound_.size() / SoundQueue::CHANNELS);
  // A show shorter than the queue is heard too.
  if (!pacer_.playing()) start();
}

void LiveSound::cut() {
  if (device_ != 0) queue_.cut();
}

void LiveSound::mute() {
  if (muted_) return;
  muted_ = true;
  unmuted_sound_ = pacer_.sound();
  pacer_.set_sound(LivePacer::Sound::resting);
  cut();
}

void LiveSound::unmute() {
  if (!muted_) return;
  muted_ = false;
  pacer_.set_sound(unmuted_sound_);
}

void LiveSound::begin_again() {
  resampler_.begin_again();  // the old stream's tail is never heard
  given_ = false;
  refilling_ = pacer_.playing();
}

}  // namespace pc
