// The page around quib's program (quib.js): the canvas, the sound worklet, the keys,
// and what the address asks for. The program calls the methods of `Module.page`
// (hosts/web_page.h says what each does); everything here uses only
// standard web APIs.
//
// The address:
//   #scene=N        join at scene N (1 to 5): the show runs unseen up to there
//   #order=N        join at song position N
//   #t=MS           join at machine time MS
//   #sound=off      the run without a sound card (silent, same timing)
//   #test=hash      the whole show as fast as it runs; reports its frame and sound hashes
//   #test=shot&at=MS  the newest frame at machine time MS, shown and as a screenshot
'use strict';

(function () {
  const CHIP_RATE = 30870;  // the card's frame rate with the program's 20 voices
  const SHARP = { 320: [5, 6], 720: [2, 3] };  // whole-pixel blocks that make the screen 4:3

  const $ = (id) => document.getElementById(id);
  const screen = $('screen');
  const stage = $('stage');
  const address = new URLSearchParams(location.hash.slice(1));
  const test = address.get('test');

  // What the page shows the world, for the viewer's curiosity and for the tests.
  const quib = {
    phase: 'loading',  // loading, ready, running, ended, failed
    paused: false,
    slowness: 0,  // the speed: 1 / 2^slowness
    reports: {},
    printed: '',
    shown: { retrace: -1, machineMs: 0 },
    audio: { rate: 0, queued: 0, played: 0, dryOuts: 0, state: 'none', latency: 0 },
    // The longest stretch the program held the browser's thread, in ms: over the
    // whole run, and since the first picture was shown.
    stats: { yields: 0, longestRunMs: 0, longestRunPlayingMs: 0, startUpMs: 0 },
  };
  window.quib = quib;

  // The status line says what happened in words: an address a browser put in a
  // message (a worklet's data address can run to a thousand characters) is left out.
  function status(text) {
    $('status').textContent = String(text).replace(/\b(?:data|blob|https?|file):\S*/gi, '(an address)');
  }

  function fail(text) {
    if (quib.phase === 'failed') return;  // the first reason is the one to tell
    quib.phase = 'failed';
    closeSound();
    status(text);
    $('play').textContent = text;
    $('play').disabled = true;
  }

  // ---- Address -------------------------------------------------------------

  function programArguments() {
    if (test === 'hash') return ['--test-hash'];
    if (test === 'shot') return ['--test-shot', String(parseInt(address.get('at') || '0', 10) || 0)];
    const args = [];
    if (!$('sound').checked) args.push('--no-sound');
    const scene = address.get('scene');
    const order = address.get('order');
    const at = address.get('t');
    if (scene !== null && /^[1-5]$/.test(scene)) args.push('--start-at', scene);
    else if (order !== null && /^\d{1,4}$/.test(order)) args.push('--start-at', 'order:' + order);
    else if (at !== null && /^\d{1,6}$/.test(at)) args.push('--start-at', (Math.min(Number(at), 157000) / 1000).toFixed(3) + 's');
    return args;
  }

  // ---- Picture ---------------------------------------------------------------

  const source = document.createElement('canvas');  // the screen at its own size
  const sourceContext = source.getContext('2d');
  const screenContext = screen.getContext('2d');
  let picture = null;
  let drawPending = false;

  // The seek bar under the canvas: the scenes as segments, what has played, the
  // position and the time; a click seeks there.
  const seekBar = $('seekbar');
  function drawSeekBar() {
    const starts = quib.sceneStarts || [];
    const at = quib.shown.machineMs;
    const percent = (ms) => (100 * Math.min(Math.max(ms, 0), SHOW_MS)) / SHOW_MS + '%';
    let scene = 0;
    const segments = starts.map((start, i) => {
      if (at >= start) scene = i + 1;
      const end = i + 1 < starts.length ? starts[i + 1] : SHOW_MS;
      return `<div class="segment" style="left:${percent(start)};width:calc(${percent(end - start)} - 2px)"></div>`;
    });
    const time = (ms) => `${Math.floor(ms / 60000)}:${String(Math.floor(ms / 1000) % 60).padStart(2, '0')}.${Math.floor(ms / 100) % 10}`;
    seekBar.innerHTML = segments.join('') + `<div class="played" style="width:${percent(at)}"></div>` +
      `<div class="marker" style="left:${percent(at)}"></div>`;
    $('time').textContent = (scene > 0 ? `scene ${scene}   ` : '') + `${time(at)} / ${time(SHOW_MS)}`;
  }
  seekBar.addEventListener('click', (event) => {
    const box = seekBar.getBoundingClientRect();
    seek(0, Math.round(((event.clientX - box.left) / box.width) * SHOW_MS));
  });

  function draw() {
    drawPending = false;
    if (quib.phase === 'running') drawSeekBar();
    if (picture === null) return;
    const [bx, by] = SHARP[picture.width] || [1, 1];
    const w = picture.width * bx;
    const h = picture.height * by;
    if (source.width !== picture.width || source.height !== picture.height) {
      source.width = picture.width;
      source.height = picture.height;
    }
    if (screen.width !== w || screen.height !== h) {
      screen.width = w;
      screen.height = h;
    }
    sourceContext.putImageData(picture, 0, 0);
    screenContext.imageSmoothingEnabled = false;
    screenContext.drawImage(source, 0, 0, w, h);
  }

  function showPicture(rgba, width, height, retrace, machineMs) {
    if (picture === null || picture.width !== width || picture.height !== height)
      picture = new ImageData(width, height);
    picture.data.set(rgba);
    if (retrace >= 0) quib.shown = { retrace, machineMs };
    if (!drawPending) {
      drawPending = true;
      requestAnimationFrame(draw);
    }
  }

  // ---- Screenshots -----------------------------------------------------------

  let screenshotWanted = false;

  function download(canvas, name) {
    canvas.toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, 'image/png');
  }

  function saveScreenshot(rgb, width, height, retrace) {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const image = new ImageData(width, height);
    for (let p = 0, q = 0; p < rgb.length; p += 3, q += 4) {
      image.data[q] = rgb[p];
      image.data[q + 1] = rgb[p + 1];
      image.data[q + 2] = rgb[p + 2];
      image.data[q + 3] = 255;
    }
    canvas.getContext('2d').putImageData(image, 0, 0);
    if (test) {
      quib.reports.screenshot = canvas.toDataURL('image/png');
      return;
    }
    download(canvas, 'quib-' + String(retrace).padStart(6, '0') + '.png');
    status('screenshot of frame ' + retrace + ' saved');
  }

  function takeScreenshot() {
    if (quib.phase === 'running') {
      screenshotWanted = true;  // the program takes it from the frame being shown
    } else if (quib.phase === 'ended') {
      // The text screen: the canvas itself, scaled smoothly to 1280 x 960.
      const canvas = document.createElement('canvas');
      canvas.width = 1280;
      canvas.height = 960;
      const context = canvas.getContext('2d');
      context.imageSmoothingQuality = 'high';
      context.drawImage(screen, 0, 0, 1280, 960);
      download(canvas, 'quib-end.png');
    }
  }

  // ---- Sound -----------------------------------------------------------------

  // The worklet (sound_worklet.js) plays what the program queues. Served, the page
  // loads it from its own origin, as a strict content policy allows; the page in
  // one file has it written in, and a browser takes it there from a blob or, from
  // disk, only from a data address.
  async function loadWorklet(context) {
    const inline = document.getElementById('sound-worklet');
    if (inline === null) {
      await context.audioWorklet.addModule('sound_worklet.js');
      return;
    }
    const source = inline.textContent;
    try {
      await context.audioWorklet.addModule(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
    } catch (error) {
      await context.audioWorklet.addModule('data:text/javascript,' + encodeURIComponent(source));
    }
  }

  // How long the click waits for the browser to start its audio output: a browser
  // with no output device may never do so, and the show then goes on without sound.
  const SOUND_START_MS = 2000;

  let audio = null;  // the sound the program plays into: { context, node, report, started }
  let preparing = null;  // the sound being made ready: { context, loaded: a promise of the sound or null }
  let starting = null;  // the context whose resume has not settled yet

  function closeContext(context) {
    if (context.state !== 'closed') context.close().catch(() => {});
  }

  // At the end, or when the page has failed: the browser's audio output is let go.
  function closeSound() {
    for (const context of [audio && audio.context, starting]) {
      if (!context) continue;
      closeContext(context);
      quib.audio.state = 'closed';
    }
    audio = starting = null;
  }

  // The context and its worklet, made ready before the click where the browser
  // allows (it then waits, suspended, for the click to resume it), so that the
  // click itself has little to do. The reason it failed is for the console only.
  function prepareSound(rate) {
    let context;
    try {
      context = new AudioContext({ sampleRate: rate, latencyHint: 'interactive' });
    } catch (error) {
      console.warn('quib: no audio context:', error);
      return null;
    }
    const loaded = loadWorklet(context).then(() => {
      const node = new AudioWorkletNode(context, 'quib-sound', { outputChannelCount: [2] });
      node.connect(context.destination);
      const prepared = { context, node, report: { played: 0, dryOuts: 0, time: 0 }, started: false };
      node.port.onmessage = (event) => { prepared.report = event.data; };
      return prepared;
    }, (error) => {
      console.warn('quib: the sound worklet could not be loaded:', error);
      closeContext(context);
      return null;
    });
    return { context, loaded };
  }

  const after = (ms, value) => new Promise((resolve) => setTimeout(() => resolve(value), ms));

  function showSoundRetry(shown) { $('retry-sound').hidden = !shown; }

  // A sound whose context runs, for the program; one that came too late, let go.
  function handOver(prepared) {
    if (starting === prepared.context) starting = null;
    if (audio !== null || quib.phase === 'ended' || quib.phase === 'failed') {
      closeContext(prepared.context);
      return;
    }
    audio = prepared;
    if (quib.paused) audio.node.port.postMessage({ type: 'hold', held: true });
    showSoundRetry(false);
  }

  // Resumes the prepared sound (at once: the click's gesture allows it) and hands it
  // to the program; true if it plays within SOUND_START_MS of the click. A resume that
  // settles later still hands it over: the program takes the sound up then.
  async function startPreparedSound() {
    if (preparing === null) {
      status('no sound: the browser could not open its audio output');
      return false;
    }
    const { context, loaded } = preparing;
    preparing = null;
    quib.audio.rate = context.sampleRate;
    starting = context;
    const ready = Promise.all([loaded, context.resume()]).then(([prepared]) => {
      if (prepared !== null) handOver(prepared);
      return prepared === null ? 'refused' : 'playing';
    }, (error) => {
      console.warn('quib: the audio output did not start:', error);
      return 'failed';
    });
    const outcome = await Promise.race([ready, after(SOUND_START_MS, 'late')]);
    if (outcome === 'playing') return true;
    status(outcome === 'refused' ? 'no sound: the browser refused the page\'s sound worklet'
                                 : 'no sound: the browser has not started its audio output, the show goes on without it');
    showSoundRetry(outcome !== 'refused');
    return false;
  }

  // The viewer's "try the sound again": a new context, resumed by this click.
  async function retrySound() {
    showSoundRetry(false);
    if (starting !== null) closeContext(starting);
    starting = null;
    preparing = prepareSound(CHIP_RATE);
    if (await startPreparedSound()) status('');
  }

  function queueSound(frames, rate) {
    if (audio === null) return;
    if (rate !== audio.context.sampleRate) {
      // Only if the card ever ran another voice count than the page expects.
      fail('the sound runs at ' + rate + ' Hz, not ' + audio.context.sampleRate);
      return;
    }
    const count = frames.length / 2;
    const left = new Float32Array(count);
    const right = new Float32Array(count);
    for (let i = 0; i < count; i++) {
      left[i] = frames[2 * i] / 32768;
      right[i] = frames[2 * i + 1] / 32768;
    }
    audio.node.port.postMessage({ type: 'sound', left, right }, [left.buffer, right.buffer]);
    quib.audio.queued += count;
  }

  // Frames heard by now: the worklet's last count, moved on by the audio clock
  // since, less what is still on its way to the speakers.
  function soundPlayed() {
    if (audio === null) return 0;
    const report = audio.report;
    const context = audio.context;
    const latency = context.outputLatency || context.baseLatency || 0;
    let played = report.played;
    if (audio.started && !quib.paused && context.state === 'running')
      played += (context.currentTime - report.time - latency) * context.sampleRate;
    played = Math.max(0, Math.min(played, report.played + 4096, quib.audio.queued));
    quib.audio.played = report.played;
    quib.audio.state = context.state;
    quib.audio.latency = latency;
    quib.audio.dryOuts = report.dryOuts;
    return played;
  }

  // ---- Pause -----------------------------------------------------------------

  let pausedByViewer = false;

  function updatePause() {
    const paused = pausedByViewer || document.hidden;
    if (paused === quib.paused) return;
    quib.paused = paused;
    // The worklet holds its place and plays silence meanwhile: the audio output stays
    // open, so the sound goes on at once after (a browser may take a second or more
    // to resume a suspended context).
    if (audio !== null) audio.node.port.postMessage({ type: 'hold', held: paused });
    status(paused ? (document.hidden ? 'paused while the page is hidden' : 'paused (Space goes on; comma and period step)')
                  : '');
  }

  document.addEventListener('visibilitychange', updatePause);

  // ---- Keys ------------------------------------------------------------------

  // The PC keyboard's scan codes (set 1) of the keys a viewer may press.
  const SCAN_CODES = {
    Escape: 0x01, Digit1: 0x02, Digit2: 0x03, Digit3: 0x04, Digit4: 0x05, Digit5: 0x06, Digit6: 0x07,
    Digit7: 0x08, Digit8: 0x09, Digit9: 0x0a, Digit0: 0x0b, Minus: 0x0c, Equal: 0x0d, Backspace: 0x0e,
    Tab: 0x0f, KeyQ: 0x10, KeyW: 0x11, KeyE: 0x12, KeyR: 0x13, KeyT: 0x14, KeyY: 0x15, KeyU: 0x16,
    KeyI: 0x17, KeyO: 0x18, KeyP: 0x19, BracketLeft: 0x1a, BracketRight: 0x1b, Enter: 0x1c,
    ControlLeft: 0x1d, KeyA: 0x1e, KeyS: 0x1f, KeyD: 0x20, KeyG: 0x22, KeyH: 0x23, KeyJ: 0x24,
    KeyK: 0x25, KeyL: 0x26, Semicolon: 0x27, Quote: 0x28, Backquote: 0x29, ShiftLeft: 0x2a,
    Backslash: 0x2b, KeyZ: 0x2c, KeyX: 0x2d, KeyC: 0x2e, KeyV: 0x2f, KeyB: 0x30, KeyN: 0x31,
    KeyM: 0x32, Comma: 0x33, Period: 0x34, Slash: 0x35, ShiftRight: 0x36, AltLeft: 0x38,
    CapsLock: 0x3a, F1: 0x3b, F2: 0x3c, F3: 0x3d, F4: 0x3e, F5: 0x3f, F6: 0x40, F7: 0x41, F8: 0x42,
    F9: 0x43, F10: 0x44, ArrowUp: 0x48, ArrowLeft: 0x4b, ArrowRight: 0x4d, ArrowDown: 0x50,
  };
  const keys = [];
  const held = new Set();
  // Seeks for the program: { kind: 0 a time in ms, 1 a scene, 2 song positions to
  // move, 3 frames to step, 4 song rows to step, value }.
  const seeks = [];
  const SHOW_MS = 157134;

  function seek(kind, value) {
    if (quib.phase !== 'running') return;
    seeks.push({ kind, value });
    pausedByViewer = false;
    updatePause();
  }

  function togglePause() {
    if (quib.phase !== 'running') return;
    pausedByViewer = !pausedByViewer;
    updatePause();
  }

  // A frame step (kind 3) or a song row's (kind 4), back (-1) or on (+1), while
  // paused: the program's run is held at the new frame, the page stays paused. While
  // playing, the first press pauses. One at a time: the next goes on from its frame.
  const FRAME_STEP = 3;
  const ROW_STEP = 4;
  function step(kind, value) {
    if (quib.phase !== 'running') return;
    if (!quib.paused) {
      togglePause();
      return;
    }
    if (seeks.length > 0) return;
    quib.seekAskedAt = performance.now();
    seeks.push({ kind, value });
  }

  // The tracker view and the channels heard: the program draws the view, the page
  // shows it over the picture; a channel muted or heard again makes the show join
  // again at the frame on screen (seek kind 5), in a run with that mix.
  const trackerCanvas = $('tracker');
  const trackerContext = trackerCanvas.getContext('2d');
  const ALL_CHANNELS = 0x3f;
  quib.trackerView = false;
  quib.heardChannels = ALL_CHANNELS;
  function toggleTrackerView() {
    quib.trackerView = !quib.trackerView;
    trackerCanvas.hidden = !quib.trackerView;
  }
  function showTrackerView(rgba, width, height) {
    trackerContext.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
  }
  const channelButtons = Array.from(document.querySelectorAll('#channels button'));
  function toggleChannel(channel) {  // 1 to 6, or 0 for all
    if (quib.phase !== 'running') return;
    const heard = channel === 0 ? ALL_CHANNELS : quib.heardChannels ^ (1 << (channel - 1));
    if (heard === quib.heardChannels) return;
    quib.heardChannels = heard;
    channelButtons.forEach((button, c) => button.classList.toggle('muted', (heard & (1 << c)) === 0));
    seeks.push({ kind: 5, value: 0 });
  }
  channelButtons.forEach((button, c) => button.addEventListener('click', () => toggleChannel(c + 1)));
  $('tracker-view').addEventListener('click', toggleTrackerView);

  // Slow motion: machine time at 1 / 2^slowness of real time (1, 1/2, 1/4, 1/8); the
  // program says the speed in the status line and turns the sound off meanwhile.
  let slowness = 0;
  let slownessTaken = 0;  // what the program last read
  function changeSpeed(by) {
    if (quib.phase !== 'running') return;
    slowness = Math.min(3, Math.max(0, slowness + by));
    quib.slowness = slowness;
  }

  // The seek a key asks for, as the desktop window's keys do: [kind, value], or null.
  function seekFor(code) {
    const now = quib.shown.machineMs;
    switch (code) {
      case 'ArrowLeft': return [0, Math.max(0, now - 5000)];
      case 'ArrowRight': return [0, Math.min(SHOW_MS - 1000, now + 5000)];
      case 'PageUp': return [2, -1];
      case 'PageDown': return [2, 1];
      case 'Home': return [0, 0];
      default: {
        const scene = /^Digit([1-5])$/.exec(code);
        return scene ? [1, Number(scene[1])] : null;
      }
    }
  }

  // A browser may refuse fullscreen (no gesture, a policy, a headless browser): the
  // page says so and plays on as it is.
  async function toggleFullscreen() {
    const active = document.fullscreenElement || document.webkitFullscreenElement;
    const change = active ? document.exitFullscreen || document.webkitExitFullscreen
                          : stage.requestFullscreen || stage.webkitRequestFullscreen;
    try {
      if (typeof change !== 'function') throw new Error('no fullscreen here');
      await change.call(active ? document : stage);
    } catch (error) {
      console.warn('quib: fullscreen:', error);
      status(active ? 'the browser did not leave fullscreen' : 'the browser refused fullscreen');
    }
  }

  document.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.metaKey || event.altKey) return;  // the browser's own shortcuts
    if (event.code === 'KeyF') {
      if (!event.repeat) toggleFullscreen();
      event.preventDefault();
      return;
    }
    if (quib.phase !== 'running') return;
    if (event.code === 'Space') {
      if (!event.repeat) togglePause();
      event.preventDefault();
      return;
    }
    // The usual keys of video players; held down they repeat.
    if (event.code === 'Comma' || event.code === 'Period') {
      step(event.shiftKey ? ROW_STEP : FRAME_STEP, event.code === 'Comma' ? -1 : 1);
      event.preventDefault();
      return;
    }
    if (event.code === 'F3') {
      if (!event.repeat) toggleTrackerView();
      event.preventDefault();
      return;
    }
    const channel = event.shiftKey ? /^Digit([0-6])$/.exec(event.code) : null;
    if (channel) {
      if (!event.repeat) toggleChannel(Number(channel[1]));
      event.preventDefault();
      return;
    }
    if (event.code === 'BracketLeft' || event.code === 'BracketRight') {
      if (!event.repeat) changeSpeed(event.code === 'BracketLeft' ? 1 : -1);
      event.preventDefault();
      return;
    }
    const asked = seekFor(event.code);
    if (asked !== null) {
      if (!event.repeat) {
        quib.seekAskedAt = performance.now();
        seek(...asked);
      }
      event.preventDefault();
      return;
    }
    const code = SCAN_CODES[event.code];
    if (code === undefined) return;
    event.preventDefault();
    if (event.repeat) return;
    // While paused the keyboard is held, but for Esc, which still ends the show.
    if (quib.paused) {
      if (code !== 0x01) return;
      pausedByViewer = false;
      updatePause();
    }
    held.add(code);
    keys.push(code);
  });

  document.addEventListener('keyup', (event) => {
    const code = SCAN_CODES[event.code];
    if (code === undefined || !held.has(code)) return;
    held.delete(code);
    keys.push(code | 0x80);
  });

  $('fullscreen').addEventListener('click', toggleFullscreen);
  $('screenshot').addEventListener('click', takeScreenshot);
  $('pause').addEventListener('click', togglePause);
  $('step-back').addEventListener('click', () => step(FRAME_STEP, -1));
  $('step-on').addEventListener('click', () => step(FRAME_STEP, 1));
  $('row-back').addEventListener('click', () => step(ROW_STEP, -1));
  $('row-on').addEventListener('click', () => step(ROW_STEP, 1));
  $('slower').addEventListener('click', () => changeSpeed(1));
  $('faster').addEventListener('click', () => changeSpeed(-1));

  // On a tablet: a tap on the picture pauses (and goes on), a swipe to the left
  // steps a frame back, to the right a frame on. (A mouse does the same.)
  const SWIPE_PX = 30;
  const TAP_PX = 10;
  let pressedAt = null;
  screen.addEventListener('pointerdown', (event) => { pressedAt = { x: event.clientX, y: event.clientY }; });
  screen.addEventListener('pointercancel', () => { pressedAt = null; });
  screen.addEventListener('pointerup', (event) => {
    if (pressedAt === null) return;
    const dx = event.clientX - pressedAt.x;
    const dy = event.clientY - pressedAt.y;
    pressedAt = null;
    if (Math.abs(dx) >= SWIPE_PX && Math.abs(dx) > 2 * Math.abs(dy)) step(FRAME_STEP, dx < 0 ? -1 : 1);
    else if (Math.abs(dx) < TAP_PX && Math.abs(dy) < TAP_PX) togglePause();
  });

  // ---- Yielding ----------------------------------------------------------------

  // A message to oneself comes back as the browser's next task, without the
  // minimum delay that nested timers get.
  const channel = new MessageChannel();
  const woken = [];
  channel.port1.onmessage = () => woken.shift()();
  let resumedAt = 0;

  function yieldToBrowser(ms) {
    const now = performance.now();
    const ran = now - resumedAt;
    if (quib.stats.yields++ === 0) quib.stats.startUpMs = ran;
    quib.stats.longestRunMs = Math.max(quib.stats.longestRunMs, ran);
    if (quib.shown.retrace >= 0) quib.stats.longestRunPlayingMs = Math.max(quib.stats.longestRunPlayingMs, ran);
    return new Promise((resolve) => {
      const resume = () => {
        resumedAt = performance.now();
        resolve();
      };
      if (ms > 0) {
        setTimeout(resume, ms);
      } else {
        woken.push(resume);
        channel.port2.postMessage(0);
      }
    });
  }

  // ---- The program's calls -----------------------------------------------------

  function report(event, value) {
    if (value !== null && typeof value === 'object') value.at = performance.now();  // for timing seeks
    quib.reports[event] = value;
    if (event === 'end') {
      quib.phase = 'ended';
      closeSound();
      showSoundRetry(false);
      status(test ? '' : 'the end (reload the page to see it again)');
    }
    if (test) {
      const shown = $('report');
      shown.hidden = false;
      shown.textContent += event + ' ' + JSON.stringify(value) + '\n';
    }
    document.dispatchEvent(new CustomEvent('quib-report', { detail: { event, value } }));
  }

  const page = {
    yieldToBrowser,
    // Held until the page goes on, or a seek or a new speed is asked for.
    paused: () => quib.paused && seeks.length === 0 && slowness === slownessTaken,
    slowness: () => (slownessTaken = slowness),
    nextKey: () => (keys.length > 0 ? keys.shift() : -1),
    nextSeek: () => (seeks.length > 0 ? seeks.shift() : null),
    cutSound: () => {
      if (audio !== null) audio.node.port.postMessage({ type: 'cut' });
    },
    showSceneStarts: (starts) => {
      quib.sceneStarts = starts;
      drawSeekBar();
    },
    hasSound: () => audio !== null,
    queueSound,
    startSound: () => {
      if (audio === null) return;
      audio.started = true;
      audio.node.port.postMessage({ type: 'start' });
      // A browser may have stopped its audio output meanwhile.
      if (audio.context.state === 'suspended' && !quib.paused) audio.context.resume().catch(() => {});
    },
    stopSound: () => {
      if (audio === null) return;
      audio.started = false;
      audio.node.port.postMessage({ type: 'stop' });
    },
    soundPlayed,
    soundDryOuts: () => (audio === null ? 0 : audio.report.dryOuts),
    showPicture,
    trackerViewShown: () => quib.trackerView,
    showTrackerView,
    // Every bit set when all are heard, as the card's mix counts its voices.
    heardChannels: () => (quib.heardChannels === ALL_CHANNELS ? -1 : quib.heardChannels),
    screenshotWanted: () => {
      const wanted = screenshotWanted;
      screenshotWanted = false;
      return wanted;
    },
    saveScreenshot,
    status,
    report,
  };

  // ---- Start -----------------------------------------------------------------

  function run() {
    $('start').hidden = true;
    quib.phase = 'running';
    resumedAt = performance.now();
    Module.callMain(programArguments());
  }

  async function startWithGesture() {
    $('play').disabled = true;
    if ($('sound').checked) {
      await startPreparedSound();
    } else if (preparing !== null) {
      closeContext(preparing.context);
      preparing = null;
    }
    run();
  }

  const hasWebAudio = typeof AudioContext === 'function' && typeof AudioWorkletNode === 'function';
  if (!hasWebAudio) {
    $('sound').checked = false;
    $('sound').disabled = true;
    status('this browser has no Web Audio: the show plays without sound');
  }
  if (address.get('sound') === 'off') $('sound').checked = false;
  if (hasWebAudio && !test) preparing = prepareSound(CHIP_RATE);
  $('retry-sound').addEventListener('click', retrySound);

  window.Module = {
    page,
    noInitialRun: true,
    print: (line) => {
      quib.printed += line + '\n';
      console.log(line);
    },
    printErr: (line) => console.warn(line),
    onRuntimeInitialized: () => {
      quib.phase = 'ready';
      if (test) {
        run();
        return;
      }
      $('play').textContent = 'click to start';
      $('play').disabled = false;
      $('play').addEventListener('click', startWithGesture, { once: true });
    },
    onAbort: (what) => fail('quib stopped: ' + what),
  };

  if (typeof WebAssembly !== 'object') fail('this browser has no WebAssembly: quib cannot run here');
})();
