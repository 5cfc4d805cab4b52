// The page in each browser engine (engines.mjs: Chromium, Firefox, WebKit), served
// under a strict content security policy, against the desktop build's outputs:
//   node every_engine_tests.mjs SITE_DIR EXPECTED_DIR SHOTS_DIR MS,MS,... ENGINE...
// SHOTS_DIR holds, for each moment MS, shot_MS.png (`quib --headless --screenshot-at
// MS`) and frame_MS.png (the same retrace at 320 x 200). Prints one line a test,
// each named after its engine, and exits non-zero if any fails.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launch } from './engines.mjs';
import { differingFromDesktop } from './pixel_checks.mjs';
import { serveSite } from './site_server.mjs';

const [siteDir, expectedDir, shotsDir, momentList, ...engines] = process.argv.slice(2);
if (!siteDir || !expectedDir || !shotsDir || !momentList || engines.length === 0) {
  console.error('usage: node every_engine_tests.mjs SITE_DIR EXPECTED_DIR SHOTS_DIR MS,MS,... ENGINE...');
  process.exit(2);
}
const moments = momentList.split(',').map(Number);
const expectedHashes = Object.fromEntries(
  readFileSync(join(expectedDir, 'hashes.txt'), 'utf8').trim().split('\n').map((line) => line.split(' ')));
const expectedFrames = readFileSync(join(expectedDir, 'frames.txt'), 'utf8').trim().split('\n');
const timeline = readFileSync(join(expectedDir, 'timeline.jsonl'), 'utf8').trim().split('\n').map((l) => JSON.parse(l));
const END_MESSAGE = 'this was quib by morvane first presented at the ombra 9.';
// What a strict web host allows: the page's own scripts and its WebAssembly, no more.
const STRICT_POLICY = "script-src 'self' 'wasm-unsafe-eval'";
// How long the sound's clock is held still at the start, as a slow audio device holds it.
const HELD_MS = 1500;
// How long the show is watched after that.
const LIVE_MS = 20000;

const server = await serveSite(siteDir, { policy: STRICT_POLICY });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let failures = 0;
function check(engine, name, ok, detail) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${engine}: ${name}${detail ? ': ' + detail : ''}`);
  if (!ok) failures++;
}

async function until(tab, fn, arg, timeoutMs, what) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await tab.evaluate(fn, arg);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`waited ${timeoutMs} ms for ${what}`);
    await sleep(100);
  }
}

async function openPage(browser, hash, viewport) {
  const tab = await browser.open(`${server.origin}/index.html${hash}`, viewport);
  await until(tab, () => window.quib && window.quib.phase !== 'loading', null, 20000, 'the page to load');
  return tab;
}

const report = (tab, name, timeoutMs) =>
  until(tab, (n) => window.quib.reports[n], name, timeoutMs, `the ${name} report`);
// The page's clock, the machine time on the canvas, the sound played and the status line.
const sample = (tab) => tab.evaluate(() => ({
  wall: performance.now(), shownMs: window.quib.shown.machineMs, played: window.quib.audio.played,
  status: document.getElementById('status').textContent,
}));

// The page's audio output as a browser with a slow device or none at all gives it:
// resume() settles only after `ms` (its clock stands still meanwhile), or never. (A
// browser may have let the context run before the click: it is stopped first.)
function slowAudioOutput(tab, ms) {
  return tab.evaluate((holdMs) => {
    const { resume, suspend } = AudioContext.prototype;
    let heldUntil = null;
    AudioContext.prototype.resume = function () {
      if (heldUntil === null) heldUntil = holdMs === null ? Infinity : performance.now() + holdMs;
      if (performance.now() >= heldUntil) return resume.call(this);
      const stopped = suspend.call(this);
      if (holdMs === null) return new Promise(() => {});
      setTimeout(() => resume.call(this), heldUntil - performance.now());
      return stopped;  // settles once the context has stopped: the page starts with its clock still
    };
    return true;
  }, ms);
}

async function clickToStart(tab) {
  await until(tab, () => !document.getElementById('play').disabled, null, 10000, 'the start button');
  await tab.click('#play');
  await until(tab, () => window.quib.phase === 'running', null, 10000, 'the show to start');
}

// ---- The tests, in one engine --------------------------------------------------

async function wholeShowHashes(engine, browser) {
  const tab = await openPage(browser, '#test=hash');
  const icon = await tab.evaluate(async () => {
    const link = document.querySelector('link[rel="icon"]');
    if (link === null) return 'no icon link';
    const answer = await fetch(link.href);
    const image = new Image();
    image.src = URL.createObjectURL(await answer.blob());
    await image.decode();
    return `${answer.status} ${answer.headers.get('Content-Type')} ${image.width} x ${image.height}`;
  });
  check(engine, 'the page has the show\'s icon', icon === '200 image/png 32 x 32', icon);
  const got = await report(tab, 'hashes', 180000);
  check(engine, 'the whole show gives the desktop frame and chip hashes',
        got.retraces === Number(expectedHashes.retraces) && got.all_frames === expectedHashes.all_frames &&
          got.chip === expectedHashes.chip,
        `${got.retraces} retraces, frames ${got.all_frames}, chip ${got.chip} in ${got.seconds.toFixed(2)} s`);
  await tab.close();
}

// The canvas shows the desktop's frame in whole blocks of 5 x 6 pixels, and the
// page's screenshot is the desktop's, both pixel for pixel.
async function momentPixels(engine, browser, ms) {
  const tab = await openPage(browser, `#test=shot&at=${ms}`);
  await report(tab, 'shot', 120000);
  await sleep(200);  // the canvas is drawn at the next animation frame
  const dataUrl = (name) => 'data:image/png;base64,' + readFileSync(join(shotsDir, name)).toString('base64');
  const differing = await tab.evaluate(differingFromDesktop, [dataUrl(`shot_${ms}.png`), dataUrl(`frame_${ms}.png`)]);
  check(engine, `the canvas and the screenshot at ${ms} ms are the desktop's`,
        differing.canvas === 0 && differing.screenshot === 0,
        `${differing.canvas} and ${differing.screenshot} differing values`);
  await tab.close();
}

// Space, and a tab the browser hides (as it tells a page it hides), pause the show
// for 3 s: it stands still, and goes on from there after, the pause not counted.
async function pausesHold(engine, tab, when, rate = 0) {
  const setHidden = (hidden) => tab.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    document.dispatchEvent(new Event('visibilitychange'));
    return true;
  }, hidden);
  for (const [how, pause, resume] of [['Space', () => tab.press('Space'), () => tab.press('Space')],
                                       ['a hidden tab', () => setHidden(true), () => setHidden(false)]]) {
    const before = await sample(tab);
    await pause();
    const pausedAt = await sample(tab);
    await sleep(1000);
    const held = await sample(tab);
    await sleep(2000);
    const stillHeld = await sample(tab);
    await resume();
    const resumedAt = await sample(tab);
    await sleep(2000);
    const after = await sample(tab);
    const moved = (after.shownMs - before.shownMs) - ((after.wall - before.wall) - (resumedAt.wall - pausedAt.wall));
    // With sound, the music goes on after the pause as it was (the pause is not taken
    // for a sound that stopped).
    const music = rate > 0 ? (after.played - resumedAt.played) / rate : 2;
    check(engine, `a 3 s pause by ${how} ${when} holds the show and it goes on from there`,
          held.shownMs === stillHeld.shownMs && Math.abs(moved) < 100 && after.shownMs > stillHeld.shownMs + 1500 &&
            music > 1.5,
          `the show moved ${moved.toFixed(0)} ms more than it played; held at ${(held.shownMs / 1000).toFixed(2)} s` +
            (rate > 0 ? `, ${music.toFixed(2)} s of music in the 2 s after` : ''));
  }
}

// Live play whose sound's clock stands still for its first 1.5 s: the show goes on
// at real time meanwhile and after, and the sound comes back; a 3 s pause, by Space
// or a hidden tab, holds the show; Esc ends it with the end screen and lets the
// audio output go.
async function livePlay(engine, browser) {
  server.asked.length = 0;  // what this engine asks for from here
  const tab = await openPage(browser, '');
  await slowAudioOutput(tab, HELD_MS);
  await clickToStart(tab);
  await sleep(HELD_MS);
  const first = await sample(tab);
  let worst = 0;
  let last = first;
  for (let watched = 0; watched < LIVE_MS; watched += 500) {
    await sleep(500);
    last = await sample(tab);
    worst = Math.max(worst, Math.abs((last.shownMs - first.shownMs) - (last.wall - first.wall)));
  }
  check(engine, `with the sound held still for ${HELD_MS / 1000} s at the start, the show keeps to real time`,
        worst < 200, `${((last.shownMs - first.shownMs) / 1000).toFixed(3)} s of show in ` +
          `${((last.wall - first.wall) / 1000).toFixed(3)} s, at worst ${worst.toFixed(0)} ms apart`);
  const played = await sample(tab);
  await sleep(1000);
  const playing = await sample(tab);
  const rate = await tab.evaluate(() => window.quib.audio.rate);
  check(engine, 'under the strict policy the sound worklet comes from its own file',
        server.asked.includes('/sound_worklet.js'), server.asked.filter((p) => p.endsWith('.js')).join(', '));
  // (If the page filled its queue late, the hold may end before a whole second of
  // stall: then the sound was never given up, and there is nothing to take back.)
  check(engine, 'the sound comes back and says so', playing.played - played.played > rate * 0.8 &&
          (/sound is back/.test(playing.status) || !/stopped playing|no sound/.test(playing.status)),
        `${((playing.played - played.played) / rate).toFixed(2)} s of music in 1 s; "${playing.status}"`);

  await pausesHold(engine, tab, 'with sound', rate);

  await tab.press('Escape');
  await report(tab, 'end', 5000);
  await sleep(300);
  const end = await tab.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let lit = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] > 128) lit++;
    return { printed: window.quib.printed, width: canvas.width, height: canvas.height, lit, audio: window.quib.audio.state };
  });
  check(engine, 'Esc ends the show with the end message on the text screen, the sound let go',
        end.printed.includes(END_MESSAGE) && end.width === 1440 && end.height === 1200 && end.lit > 1000 &&
          end.audio === 'closed',
        `${JSON.stringify(end.printed.trim())}, ${end.width} x ${end.height}, ${end.lit} lit pixels, audio ${end.audio}`);
  await tab.close();
}

// A browser that never starts its audio output: the show plays silently within 3 s
// of the click, and the page says so and offers to try again.
async function noAudioOutput(engine, browser, how) {
  const tab = await openPage(browser, '');
  if (how === 'simulated') await slowAudioOutput(tab, null);
  const clicked = await tab.evaluate(() => performance.now());
  await clickToStart(tab);
  const playing = await until(tab, () => window.quib.shown.machineMs > 200 && performance.now(), null, 10000, 'the show');
  await sleep(1000);
  const later = await sample(tab);
  const retry = await tab.evaluate(() => !document.getElementById('retry-sound').hidden);
  check(engine, `with no audio output (${how}) the show plays silently within 3 s and says so`,
        playing - clicked < 3000 && later.shownMs > 1000 && /no sound/.test(later.status) && retry,
        `playing ${((playing - clicked) / 1000).toFixed(2)} s after the click; "${later.status}"` +
          (retry ? ', with "try the sound again"' : ''));
  // The show is paced by the real-time clock here.
  if (how === 'simulated') await pausesHold(engine, tab, 'without sound');
  await tab.close();
}

// The page in one file, opened from disk (no origin of its own: the worklet comes
// from the copy written into the page): it plays, with its sound.
async function pageInOneFile(engine, browser) {
  const tab = await browser.open(pathToFileURL(join(siteDir, 'quib.html')).href);
  await until(tab, () => window.quib && window.quib.phase !== 'loading', null, 20000, 'the page to load');
  await clickToStart(tab);
  const rate = await tab.evaluate(() => window.quib.audio.rate);
  await until(tab, () => window.quib.audio.played > 0, null, 10000, 'the sound');
  const first = await sample(tab);
  await sleep(2000);
  const last = await sample(tab);
  const music = (last.played - first.played) / rate;
  const wall = (last.wall - first.wall) / 1000;
  check(engine, 'quib.html from disk plays with its sound',
        Math.abs(music - wall) < 0.25 && last.shownMs > first.shownMs + 1500,
        `${music.toFixed(2)} s of music in ${wall.toFixed(2)} s`);
  await tab.close();
}

// Fullscreen keeps the 4:3 picture in the middle of a 16:9 screen, or the browser's
// refusal is said on the page.
async function fullscreen(engine, browser) {
  const tab = await openPage(browser, '#sound=off', { width: 1600, height: 900 });
  await clickToStart(tab);
  await tab.evaluate(() => {
    window.quib.rejections = 0;
    window.addEventListener('unhandledrejection', () => window.quib.rejections++);
    return true;
  });
  await tab.click('#fullscreen');
  await sleep(1500);
  const got = await tab.evaluate(() => {
    const box = document.getElementById('screen').getBoundingClientRect();
    return { full: document.fullscreenElement !== null && document.fullscreenElement !== undefined,
             width: box.width, height: box.height, left: box.left, top: box.top,
             screenWidth: window.innerWidth, screenHeight: window.innerHeight,
             status: document.getElementById('status').textContent, rejections: window.quib.rejections };
  });
  const fourThree = Math.abs(got.width * 3 - got.height * 4) <= 4;
  const centred = Math.abs(got.left * 2 + got.width - got.screenWidth) <= 2 &&
    Math.abs(got.top * 2 + got.height - got.screenHeight) <= 2;
  const shape = `${got.width.toFixed(0)} x ${got.height.toFixed(0)} at ${got.left.toFixed(0)}, ${got.top.toFixed(0)} ` +
    `in ${got.screenWidth} x ${got.screenHeight}`;
  if (got.full) {
    check(engine, 'fullscreen shows the picture in 4:3 with bars', fourThree && centred, shape);
  } else {
    check(engine, 'a refused fullscreen is said, with no uncaught rejection',
          /refused fullscreen/.test(got.status) && got.rejections === 0, `"${got.status}", ${got.rejections} rejections`);
  }
  await tab.close();
}

// Paused by its button, the step buttons hold the full run's frames: back over
// scene 2's start a frame at a time, on again, and a song row on and back.
async function frameSteps(engine, browser) {
  const scene2 = timeline.find((e) => e.event === 'scene' && e.scene === 2);
  const tab = await openPage(browser, '#scene=2');
  await clickToStart(tab);
  await report(tab, 'first_frame', 60000);
  await tab.click('#pause');
  await sleep(300);
  let shown = await tab.evaluate(() => window.quib.shown.retrace);
  const path = [];
  let exact = true;
  const step = async (button, expected) => {
    await tab.evaluate(() => delete window.quib.reports.held);
    await tab.click(button);
    const held = await report(tab, 'held', 30000);
    path.push(held.retrace);
    exact &&= held.hash === expectedFrames[held.retrace - 1] && (expected === undefined || held.retrace === expected);
    shown = held.retrace;
  };
  while (shown >= scene2.frame && path.length < 60) await step('#step-back', shown - 1);
  await step('#step-on', shown + 1);
  await step('#row-on');
  const rowStart = shown;
  await step('#step-on', shown + 1);
  await step('#row-back', rowStart);
  check(engine, `the step buttons step over scene 2's start (frame ${scene2.frame}) on the full run's frames`,
        exact && path.includes(scene2.frame - 1) && rowStart > scene2.frame, path.join(' '));
  await tab.close();
}

// ---- Each engine in turn -------------------------------------------------------------

try {
  for (const engine of engines) {
    const started = Date.now();
    let browser = null;
    try {
      browser = await launch(engine);
      await wholeShowHashes(engine, browser);
      for (const ms of moments) await momentPixels(engine, browser, ms);
      await livePlay(engine, browser);
      await frameSteps(engine, browser);
      await noAudioOutput(engine, browser, 'simulated');
      await pageInOneFile(engine, browser);
      await fullscreen(engine, browser);
    } catch (error) {
      check(engine, 'the tests ran to the end', false, error.message);
    } finally {
      if (browser !== null) await browser.close();
    }
    console.log(`     ${engine}: ${((Date.now() - started) / 1000).toFixed(1)} s`);
  }
  if (engines.includes('firefox')) {
    // Firefox with no sound server to reach: its audio output never starts.
    const browser = await launch('firefox', { env: { PULSE_SERVER: 'unix:/nonexistent/quib-no-sound' } });
    try {
      await noAudioOutput('firefox', browser, 'no sound server');
    } catch (error) {
      check('firefox', 'the test without a sound server ran to the end', false, error.message);
    } finally {
      await browser.close();
    }
  }
} finally {
  server.close();
}
process.exit(failures === 0 ? 0 : 1);
