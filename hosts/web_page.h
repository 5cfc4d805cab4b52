// What the page around the browser build does for its host: the clock, yielding
// to the browser, the canvas, the sound worklet and the keys. Each call goes to a
// method of the page's `Module.page` object (web/page.js).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc::page {

// The browser's clock, in milliseconds.
double now_ms();
// Hands the browser's main thread back for its own work (input, painting, the
// sound's messages) and resumes at once, or after `ms`. The program's stack is kept
// meanwhile (Asyncify): the logic's blocking loops stay as they are.
void yield_now();
void sleep_ms(double ms);

// A seek the viewer asked for (keys, the seek bar, the step buttons, a swipe), if
// any: its kind (0 a time in ms, 1 a scene, 2 song positions to move, 3 frames to
// step, 4 song rows to step, 5 join again at the frame on screen: the channels
// heard changed) in `kind` and its value; false if none.
bool next_seek(int& kind, double& value);
// At a seek: what plays fades out and the rest is dropped; what comes next fades in.
void cut_sound();
// The scenes' start times known so far, in ms, for the page's seek bar.
void show_scene_starts(const std::vector<double>& starts_ms);

// Space, a tap on the picture or a hidden tab: machine time stands still until the
// page resumes, or the viewer asks for a seek (a frame step leaves the page paused).
bool paused();
// The speed the viewer chose ([ and ], the speed buttons): 1 / 2^slowness of real time.
int slowness();
// The next key the viewer pressed or let go for the emulated keyboard: its scan
// code (| 0x80 for a release), or -1. Keys that the page itself uses never come.
int next_key();

// Sound: false when the viewer chose none, the browser has no Web Audio, or its
// audio output could not be started (it may be there later: the viewer can try again).
bool has_sound();
// Stereo frames (left, right interleaved) at `rate` frames a second, to be played
// after those already handed over.
void queue_sound(const std::int16_t* frames, int count, double rate);
// Starts playing what is queued (held back until the queue is full).
void start_sound();
// Drops what is queued and plays nothing until the next start_sound.
void stop_sound();
// How many of the handed-over frames have been played.
double sound_played();
// How many times playing has found the queue empty since it started.
int sound_dry_outs();

// The picture: width x height RGBA, shown in the canvas in the 4:3 shape.
void show_picture(const std::uint8_t* rgba, int width, int height, std::int64_t retrace, double machine_ms);
// Whether the viewer asked for a screenshot since the last call.
bool screenshot_wanted();
// A screenshot as width x height RGB, saved as a PNG file.
void save_screenshot(const std::uint8_t* rgb, int width, int height, std::int64_t retrace);

// The tracker view (F3, its button): whether the viewer wants it, and its picture,
// width x height RGBA, shown over the canvas.
bool tracker_view_shown();
void show_tracker_view(const std::uint8_t* rgba, int width, int height);
// The channels the viewer hears (Shift+1 to Shift+6, the channel buttons): bit
// c - 1 for channel c; every bit set when all are heard.
std::uint32_t heard_channels();

// The page's status line.
void status(const std::string& text);
// A result for whoever watches the page (the tests): an event name and its JSON.
void report(const std::string& event, const std::string& json);

}  // namespace pc::page
