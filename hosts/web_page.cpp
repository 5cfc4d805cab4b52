/*
 * Carries calls from the C++ host to the JavaScript object Module.page and brings its answers
 * back. Each call passes through two layers: a JavaScript body compiled in by Emscripten's macros,
 * and a thin function in pc::page that converts types, such as int to bool or a string to a C
 * pointer. Bulk data crosses as an address in the WebAssembly heap, which the JavaScript side
 * turns into a view or a copy. No state is kept here.
 */
#include "hosts/web_page.h"

#include <emscripten.h>

// clang-format off
EM_JS(double, page_now_ms, (), { return performance.now(); });
// Suspends the C++ call stack until the promise settles, so the browser can run its own work
// meanwhile. The other bridges return without suspending.
EM_ASYNC_JS(void, page_yield, (double ms), { await Module.page.yieldToBrowser(ms); });
EM_JS(int, page_paused, (), { return Module.page.paused() ? 1 : 0; });
EM_JS(int, page_slowness, (), { return Module.page.slowness(); });
EM_JS(int, page_next_key, (), { return Module.page.nextKey(); });
// The pointers are byte addresses, so they are shifted into element indices: address 4096 is
// HEAP32[1024] or HEAPF64[512]. With no seek waiting, both outputs stay untouched.
EM_JS(int, page_next_seek, (int* kind, double* value), {
  const seek = Module.page.nextSeek();
  if (seek === null) return 0;
  HEAP32[kind >> 2] = seek.kind;
  HEAPF64[value >> 3] = seek.value;
  return 1;
});
EM_JS(void, page_cut_sound, (), { Module.page.cutSound(); });
// Array.from copies the times, so the page's list does not depend on the caller's vector.
EM_JS(void, page_show_scene_starts, (const double* starts, int count), {
  Module.page.showSceneStarts(Array.from(HEAPF64.subarray(starts >> 3, (starts >> 3) + count)));
});
EM_JS(int, page_has_sound, (), { return Module.page.hasSound() ? 1 : 0; });
// A frame is two samples, hence count * 2. The subarray is a view of the caller's buffer, not a
// copy, so its contents hold only until that buffer is reused.
EM_JS(void, page_queue_sound, (const std::int16_t* frames, int count, double rate), {
  Module.page.queueSound(HEAP16.subarray(frames >> 1, (frames >> 1) + count * 2), rate);
});
EM_JS(void, page_start_sound, (), { Module.page.startSound(); });
EM_JS(void, page_stop_sound, (), { Module.page.stopSound(); });
EM_JS(double, page_sound_played, (), { return Module.page.soundPlayed(); });
EM_JS(int, page_sound_dry_outs, (), { return Module.page.soundDryOuts(); });
// Four bytes a pixel: a 320 x 200 picture spans 256,000 bytes.
EM_JS(void, page_show_picture, (const std::uint8_t* rgba, int width, int height, double retrace, double machine_ms), {
  Module.page.showPicture(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, retrace, machine_ms);
});
EM_JS(int, page_screenshot_wanted, (), { return Module.page.screenshotWanted() ? 1 : 0; });
EM_JS(void, page_save_screenshot, (const std::uint8_t* rgb, int width, int height, double retrace), {
  Module.page.saveScreenshot(HEAPU8.subarray(rgb, rgb + width * height * 3), width, height, retrace);
});
EM_JS(int, page_tracker_view_shown, (), { return Module.page.trackerViewShown() ? 1 : 0; });
EM_JS(void, page_show_tracker_view, (const std::uint8_t* rgba, int width, int height), {
  Module.page.showTrackerView(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(int, page_heard_channels, (), { return Module.page.heardChannels(); });
EM_JS(void, page_status, (const char* text), { Module.page.status(UTF8ToString(text)); });
// The json text must be well formed, since JSON.parse throws otherwise.
EM_JS(void, page_report, (const char* event, const char* json), {
  Module.page.report(UTF8ToString(event), JSON.parse(UTF8ToString(json)));
});
// clang-format on

namespace pc::page {

double now_ms() { return page_now_ms(); }
void yield_now() { page_yield(0); }
void sleep_ms(double ms) { page_yield(ms); }
bool paused() { return page_paused() != 0; }
int slowness() { return page_slowness(); }
bool next_seek(int& kind, double& value) { return page_next_seek(&kind, &value) != 0; }
void cut_sound() { page_cut_sound(); }
void show_scene_starts(const std::vector<double>& starts_ms) {
  page_show_scene_starts(starts_ms.data(), static_cast<int>(starts_ms.size()));
}
int next_key() { return page_next_key(); }
bool has_sound() { return page_has_sound() != 0; }
void queue_sound(const std::int16_t* frames, int count, double rate) { page_queue_sound(frames, count, rate); }
void start_sound() { page_start_sound(); }
void stop_sound() { page_stop_sound(); }
double sound_played() { return page_sound_played(); }
int sound_dry_outs() { return page_sound_dry_outs(); }
// The retrace number crosses as a double, an ordinary JavaScript number, exact up to 2^53.
void show_picture(const std::uint8_t* rgba, int width, int height, std::int64_t retrace, double machine_ms) {
  page_show_picture(rgba, width, height, static_cast<double>(retrace), machine_ms);
}
bool screenshot_wanted() { return page_screenshot_wanted() != 0; }
void save_screenshot(const std::uint8_t* rgb, int width, int height, std::int64_t retrace) {
  page_save_screenshot(rgb, width, height, static_cast<double>(retrace));
}
bool tracker_view_shown() { return page_tracker_view_shown() != 0; }
void show_tracker_view(const std::uint8_t* rgba, int width, int height) { page_show_tracker_view(rgba, width, height); }
// JavaScript's bitwise results are signed; the cast restores the mask, so -1 becomes 0xFFFFFFFF.
std::uint32_t heard_channels() { return static_cast<std::uint32_t>(page_heard_channels()); }
void status(const std::string& text) { page_status(text.c_str()); }
void report(const std::string& event, const std::string& json) { page_report(event.c_str(), json.c_str()); }

}  // namespace pc::page
