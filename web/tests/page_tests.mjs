// The page in a real browser (headless Chromium, driven by playwright-core), against
// the desktop build's expected outputs:
//   node page_tests.mjs SITE_DIR EXPECTED_DIR NATIVE_SCREENSHOT_PNG NATIVE_FRAME_PNG MS [--bench]
// SITE_DIR is build-web/site; EXPECTED_DIR is tests/expected; the screenshot is what
// `quib --headless --screenshot-at MS` saved, the frame the same retrace as
// `quib --headless --frames` saves it (320 x 200). Chromium is the one on the
// PATH, or $QUIB_CHROMIUM. Prints one line a test and exits non-zero if any fails;
// with --bench also the page's speed figures.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { differingFromDesktop } from './pixel_checks.mjs';
import { serveSite } from './site_server.mjs';

const [siteDir, expectedDir, nativeShotPath, nativeFramePath, shotMs] = process.argv.slice(2);
const bench = process.argv.includes('--bench');
if (!siteDir || !expectedDir || !nativeShotPath || !nativeFramePath || !shotMs) {
  console.error('usage: node page_tests.mjs SITE_DIR EXPECTED_DIR NATIVE_SCREENSHOT_PNG NATIVE_FRAME_PNG MS [--bench]');
  process.exit(2);
}

const expectedHashes = Object.fromEntries(
  readFileSync(join(expectedDir, 'hashes.txt'), 'utf8').trim().split('\n').map((line) => line.split(' ')));
const expectedFrames = readFileSync(join(expectedDir, 'frames.txt'), 'utf8').trim().split('\n');
const timeline = readFileSync(join(expectedDir, 'timeline.jsonl'), 'utf8').trim().split('\n').map((l) => JSON.parse(l));
const VGA_HZ = 25175000 / 359200;
const END_MESSAGE = 'this was quib by morvane first presented at the ombra 9.';

const server = await serveSite(siteDir);
const origin = server.origin;

// ---- Chromium ------------------------------------------------------------------

function findChromium() {
  if (process.env.QUIB_CHROMIUM) return process.env.QUIB_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {}
  }
  throw new Error('no Chromium on the PATH (install Debian\'s chromium, or set QUIB_CHROMIUM)');
}

const browser = await chromium.launch({
  executablePath: findChromium(),
  headless: true,
  // A closed network: no background connections, nothing fetched for the browser
  // itself. (Playwright gives it a fresh profile.)
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
});

let failures = 0;
function check(name, ok, detail) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
  if (!ok) failures++;
}

async function openPage(hash) {
  const page = await browser.newPage({ viewport: { width: 1024, height: 800 } });
  page.on('pageerror', (error) => console.log(`     page error: ${error.message}`));
  await page.goto(`${origin}/index.html${hash}`);
  await page.waitForFunction(() => window.quib && window.quib.phase !== 'loading');
  return page;
}

const report = (page, name, timeout) =>
  page.waitForFunction((n) => window.quib.reports[n], name, { timeout, polling: 100 }).then((h) => h.jsonValue());

// The page as a browser shows a tab that is not in front.
async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// A frame step on a paused page: the frame it is held on, by retrace and hash.
async function stepOnPage(page, act) {
  await page.evaluate(() => { delete window.quib.reports.held; });
  await act();
  return report(page, 'held', 30000);
}

async function clickToStart(page) {
  await page.click('#play');
  await page.waitForFunction(() => window.quib.phase === 'running');
}

// ---- The tests ---------------------------------------------------------------

try {
  {
    // The whole show as fast as it runs: the desktop build's hashes.
    const page = await openPage('#test=hash');
    const got = await report(page, 'hashes', 180000);
    const same = got.retraces === Number(expectedHashes.retraces) && got.all_frames === expectedHashes.all_frames &&
      got.chip === expectedHashes.chip;
    check('the whole show gives the desktop frame and chip hashes', same,
          `${got.retraces} retraces, frames ${got.all_frames}, chip ${got.chip}`);
    const stats = await page.evaluate(() => window.quib.stats);
    if (bench) {
      console.log(`     offline run: ${got.seconds.toFixed(2)} s for ${got.machine_seconds.toFixed(1)} s of show, ` +
                  `${(got.machine_seconds / got.seconds).toFixed(1)}x real time; ${stats.yields} yields, ` +
                  `longest stretch ${stats.longestRunMs.toFixed(1)} ms (the program's start-up ${stats.startUpMs.toFixed(1)} ms)`);
    }
    await page.close();
  }
  {
    // A moment of the show: the canvas shows the desktop build's frame there, in
    // whole blocks of 5 x 6 pixels, and the page's screenshot is the desktop's, both
    // pixel for pixel.
    const page = await openPage(`#test=shot&at=${shotMs}`);
    await report(page, 'shot', 120000);
    await page.waitForTimeout(100);  // the canvas is drawn at the next animation frame
    const dataUrl = (path) => 'data:image/png;base64,' + readFileSync(path).toString('base64');
    const differing = await page.evaluate(differingFromDesktop, [dataUrl(nativeShotPath), dataUrl(nativeFramePath)]);
    check(`the canvas at ${shotMs} ms shows the desktop frame`, differing.canvas === 0,
          `${differing.canvas} differing values`);
    check(`the screenshot at ${shotMs} ms is the desktop screenshot`, differing.screenshot === 0,
          `${differing.screenshot} differing values`);
    await page.close();
  }
  {
    // Live play with sound: the music advances in real time and the picture with it;
    // Esc ends the show with the end message on the text screen.
    const page = await openPage('');
    await clickToStart(page);
    // From a second of music on: a sound device may take a moment to settle (and a
    // browser its estimate of the output's latency), and a sound that stalls at the
    // start is tried again 3 s later.
    await page.waitForFunction(() => window.quib.audio.played > window.quib.audio.rate && window.quib.shown.retrace > 0,
                               null, { timeout: 15000 });
    const sample = () => page.evaluate(() => ({ wall: performance.now(), played: window.quib.audio.played,
                                                 rate: window.quib.audio.rate, shownMs: window.quib.shown.machineMs }));
    const before = await sample();
    await page.waitForTimeout(10000);
    const after = await sample();
    const wallSeconds = (after.wall - before.wall) / 1000;
    const musicSeconds = (after.played - before.played) / after.rate;
    const pictureSeconds = (after.shownMs - before.shownMs) / 1000;
    check('10 s of live play advance the music by 10 s', Math.abs(musicSeconds - wallSeconds) < 0.25,
          `${musicSeconds.toFixed(3)} s of music in ${wallSeconds.toFixed(3)} s`);
    check('the picture keeps in step with the music', Math.abs(pictureSeconds - musicSeconds) < 0.1,
          `the picture moved ${pictureSeconds.toFixed(3)} s`);
    const stats = await page.evaluate(() => window.quib.stats);
    const dryOuts = await page.evaluate(() => window.quib.audio.dryOuts);
    if (bench) {
      console.log(`     live play: longest stretch between yields ${stats.longestRunPlayingMs.toFixed(1)} ms ` +
                  `(the program's start-up ${stats.startUpMs.toFixed(1)} ms), ${dryOuts} dry-outs`);
    }
    // The screenshot button saves the frame being shown.
    const shownBefore = await page.evaluate(() => window.quib.shown.retrace);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#screenshot')]);
    const shownAfter = await page.evaluate(() => window.quib.shown.retrace);
    const retrace = Number((download.suggestedFilename().match(/^quib-(\d{6})\.png$/) || [])[1]);
    check('the screenshot button saves the frame being shown as a PNG', retrace >= shownBefore && retrace <= shownAfter,
          `${download.suggestedFilename()}, frames ${shownBefore} to ${shownAfter} shown meanwhile`);
    // Space, and a hidden tab, hold the music and the picture; both go on after.
    for (const [how, pause, resume] of [
      ['Space', () => page.keyboard.press('Space'), () => page.keyboard.press('Space')],
      ['a hidden tab', () => setHidden(page, true), () => setHidden(page, false)],
    ]) {
      await pause();
      await page.waitForTimeout(300);
      const held = await sample();
      await page.waitForTimeout(1500);
      const still = await sample();
      await resume();
      await page.waitForTimeout(1500);
      const going = await sample();
      check(`${how} pauses the show and it goes on after`,
            still.played === held.played && still.shownMs === held.shownMs && going.played > still.played + after.rate &&
              going.shownMs > still.shownMs + 1000,
            `held at ${(held.played / after.rate).toFixed(2)} s of music, ${(going.played / after.rate).toFixed(2)} s after`);
    }
    await page.keyboard.press('Escape');
    await report(page, 'end', 5000);
    const printed = await page.evaluate(() => window.quib.printed);
    check('Esc ends the show with the end message', printed.includes(END_MESSAGE), JSON.stringify(printed.trim()));
    await page.waitForTimeout(300);
    const lit = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let count = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i] > 128) count++;
      return { width: canvas.width, height: canvas.height, count };
    });
    check('the canvas shows the text screen', lit.width === 1440 && lit.height === 1200 && lit.count > 1000,
          `${lit.width} x ${lit.height}, ${lit.count} lit pixels`);
    await page.close();
  }
  {
    // Without the card (the viewer's "no sound"): the real-time clock paces the show.
    const page = await openPage('#sound=off');
    await clickToStart(page);
    await page.waitForFunction(() => window.quib.shown.retrace > 0, null, { timeout: 10000 });
    const before = await page.evaluate(() => ({ wall: performance.now(), shownMs: window.quib.shown.machineMs }));
    await page.waitForTimeout(3000);
    const after = await page.evaluate(() => ({ wall: performance.now(), shownMs: window.quib.shown.machineMs }));
    const wallSeconds = (after.wall - before.wall) / 1000;
    const pictureSeconds = (after.shownMs - before.shownMs) / 1000;
    check('without sound the picture keeps to real time', Math.abs(pictureSeconds - wallSeconds) < 0.1,
          `${pictureSeconds.toFixed(3)} s of show in ${wallSeconds.toFixed(3)} s`);
    await page.close();
  }
  // A browser that lacks what the page needs is told so on the page.
  for (const [lacking, remove, expected] of [
    ['Web Audio', () => { delete window.AudioContext; delete window.AudioWorkletNode; }, /no Web Audio/],
    ['WebAssembly', () => { delete window.WebAssembly; }, /no WebAssembly/],
  ]) {
    const page = await browser.newPage();
    await page.addInitScript(remove);
    await page.goto(`${origin}/index.html`);
    await page.waitForTimeout(500);
    const said = await page.evaluate(() => document.getElementById('status').textContent);
    check(`a browser without ${lacking} is told so`, expected.test(said), JSON.stringify(said));
    await page.close();
  }
  {
    // Joining at scene 4: the first frame shown is the full run's frame there, the
    // retrace at which the scene begins.
    const scene4 = timeline.find((e) => e.event === 'scene' && e.scene === 4);
    const page = await openPage('#scene=4');
    const started = Date.now();
    await clickToStart(page);
    const first = await report(page, 'first_frame', 60000);
    const joinSeconds = (Date.now() - started) / 1000;
    const expected = expectedFrames[first.retrace - 1];
    check('#scene=4 joins at scene 4 with the full run\'s frame',
          first.retrace === scene4.frame && first.hash === expected,
          `first frame ${first.retrace} (scene 4 begins at ${scene4.frame}), hash ${first.hash}`);
    if (bench) console.log(`     joining scene 4: ${joinSeconds.toFixed(2)} s to the first frame`);
    await page.close();
  }
  {
    // Seeking: the keys start a new run from the newest snapshot the page keeps
    // before the target; its first frame is the full run's there.
    const page = await openPage('#t=30000');
    await clickToStart(page);
    const joined = await report(page, 'first_frame', 60000);
    check('#t=30000 joins at 30 s with the full run\'s frame',
          Math.abs(joined.retrace - Math.ceil(30 * 70.086)) <= 2 && joined.hash === expectedFrames[joined.retrace - 1],
          `first frame ${joined.retrace}, hash ${joined.hash}`);
    await page.waitForTimeout(6000);
    const seeks = [['ArrowLeft', 'back 5 s', true], ['Digit2', 'to scene 2', true], ['ArrowRight', 'on 5 s', true],
                   ['Digit4', 'to scene 4, past what was played', true]];
    for (const [key, what, fromSnapshot] of seeks) {
      const shownBefore = await page.evaluate(() => window.quib.shown.machineMs);
      await page.evaluate(() => { delete window.quib.reports.first_frame; });
      const asked = Date.now();
      await page.keyboard.press(key);
      const first = await report(page, 'first_frame', 60000);
      // As the page has it: from the key to the new run's first frame.
      const took = Math.round(first.at - await page.evaluate(() => window.quib.seekAskedAt));
      check(`a seek ${what} shows the full run's frame there${fromSnapshot ? ', from a snapshot' : ''}`,
            first.hash === expectedFrames[first.retrace - 1] && first.resumed === fromSnapshot,
            `from ${(shownBefore / 1000).toFixed(2)} s to frame ${first.retrace} in ${took} ms` +
              (first.resumed ? ', from a snapshot' : ', from power-on'));
      await page.waitForTimeout(2500);
    }
    await page.close();
  }
  {
    // Frame steps while paused, each held on the full run's frame at its retrace. In
    // scene 2, just before song position 10 begins: frames back and on, and song rows
    // on over the position's start, then back and on over it.
    const position10 = timeline.find((e) => e.event === 'order' && e.position === 10);
    const position10Frame = Math.ceil((position10.t_ms * VGA_HZ) / 1000);  // the first retrace at or after it
    const page = await openPage(`#t=${position10.t_ms - 400}`);
    await clickToStart(page);
    await report(page, 'first_frame', 60000);
    await page.keyboard.press('Space');
    await page.waitForTimeout(300);
    let shown = await page.evaluate(() => window.quib.shown.retrace);
    const landings = [];
    const press = async (key, expected) => {
      const held = await stepOnPage(page, () => page.keyboard.press(key));
      landings.push(`${key} ${held.retrace}`);
      check(`${key} from frame ${shown} holds the full run's frame ${held.retrace}`,
            held.hash === expectedFrames[held.retrace - 1] && (expected === undefined || held.retrace === expected),
            `frame ${held.retrace}${expected === undefined ? '' : ` (${expected} expected)`}, hash ${held.hash}`);
      shown = held.retrace;
    };
    check('the page is paused', await page.evaluate(() => window.quib.paused), '');
    await press('Comma', shown - 1);
    await press('Comma', shown - 1);
    await press('Period', shown + 1);
    for (let rows = 0; shown < position10Frame && rows < 30; rows++) await press('Shift+Period');
    check('song rows on land on the first frame of song position 10', landings.includes(`Shift+Period ${position10Frame}`),
          landings.join(', '));
    await press('Comma', position10Frame - 1);
    await press('Period', position10Frame);
    await press('Shift+Comma');
    await press('Shift+Period', position10Frame);
    await page.close();
  }
  {
    // On a tablet: a tap on the picture pauses; swipes step back over scene 3's start
    // and the step button on again. Then slow motion: a quarter of real time, the
    // sound off, and at full speed the show joins again at the frame shown, with sound.
    const scene3 = timeline.find((e) => e.event === 'scene' && e.scene === 3);
    const page = await openPage('#scene=3');
    await clickToStart(page);
    await report(page, 'first_frame', 60000);
    await page.waitForTimeout(200);
    const box = await page.locator('#screen').boundingBox();
    const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
    await page.mouse.click(x, y);
    await page.waitForTimeout(300);
    check('a tap on the picture pauses', await page.evaluate(() => window.quib.paused), '');
    const swipe = async (dx) => {
      await page.mouse.move(x, y);
      await page.mouse.down();
      await page.mouse.move(x + dx, y, { steps: 5 });
      await page.mouse.up();
    };
    let shown = await page.evaluate(() => window.quib.shown.retrace);
    let exact = true;
    const path = [];
    const stepTo = async (how, act, expected) => {
      const held = await stepOnPage(page, act);
      path.push(held.retrace);
      exact &&= held.retrace === expected && held.hash === expectedFrames[held.retrace - 1];
      shown = held.retrace;
    };
    while (shown >= scene3.frame && path.length < 60) await stepTo('swipe', () => swipe(-120), shown - 1);
    await stepTo('button', () => page.click('#step-on'), shown + 1);
    await stepTo('swipe', () => swipe(120), shown + 1);
    check(`swipes and the step button step over scene 3's start (frame ${scene3.frame}) on the full run's frames`,
          exact && path.includes(scene3.frame - 1) && shown === scene3.frame + 1, path.join(' '));

    const sample = () => page.evaluate(() => ({ wall: performance.now(), shownMs: window.quib.shown.machineMs,
                                                 played: window.quib.audio.played, rate: window.quib.audio.rate }));
    const statusText = () => page.evaluate(() => document.getElementById('status').textContent);
    await page.mouse.click(x, y);  // goes on
    await page.keyboard.press('BracketLeft');
    await page.click('#slower');
    await page.waitForTimeout(500);
    const slowSaid = await statusText();
    const before = await sample();
    await page.waitForTimeout(2000);
    const after = await sample();
    const speed = (after.shownMs - before.shownMs) / (after.wall - before.wall);
    check('slow motion 1/4 runs the show at a quarter of real time with the sound off',
          slowSaid === 'slow motion 1/4: sound off' && Math.abs(speed - 0.25) < 0.05 && after.played === before.played,
          `"${slowSaid}", ${speed.toFixed(3)} of real time`);
    await page.evaluate(() => { delete window.quib.reports.first_frame; });
    await page.keyboard.press('BracketRight');
    await page.keyboard.press('BracketRight');
    const rejoined = await report(page, 'first_frame', 20000);
    await page.waitForTimeout(2500);
    const going = await sample();
    check('back at full speed the show joins again at the frame shown, with its sound',
          Math.abs(rejoined.retrace - Math.round((after.shownMs * VGA_HZ) / 1000)) <= 30 &&
            rejoined.hash === expectedFrames[rejoined.retrace - 1] && going.played > after.played + after.rate,
          `joined at frame ${rejoined.retrace}, "${await statusText()}"`);
    await page.close();
  }
  {
    // The tracker view over the picture (F3), and a channel muted (Shift+2): the show
    // joins again at the frame shown, and that frame is the full run's.
    const page = await openPage('#t=61000');
    await clickToStart(page);
    await report(page, 'first_frame', 60000);
    await page.keyboard.press('F3');
    await page.waitForTimeout(800);
    const view = await page.evaluate(() => {
      const canvas = document.getElementById('tracker');
      const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let lit = 0;
      for (let i = 0; i < pixels.length; i += 4) lit += pixels[i] + pixels[i + 1] + pixels[i + 2] > 384 ? 1 : 0;
      return { shown: !canvas.hidden, lit };
    });
    check('F3 shows the tracker view over the picture', view.shown && view.lit > 2000, JSON.stringify(view));
    await page.evaluate(() => { delete window.quib.reports.first_frame; });
    await page.keyboard.press('Shift+Digit2');
    const rejoined = await report(page, 'first_frame', 20000);
    const muted = await page.evaluate(() => ({
      heard: window.quib.heardChannels,
      button: document.querySelectorAll('#channels button')[1].classList.contains('muted'),
    }));
    check('Shift+2 mutes channel 2 and the show goes on from the full run\'s frame',
          muted.heard === 0x3d && muted.button && rejoined.hash === expectedFrames[rejoined.retrace - 1],
          `heard ${muted.heard}, frame ${rejoined.retrace}`);
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
process.exit(failures === 0 ? 0 : 1);
