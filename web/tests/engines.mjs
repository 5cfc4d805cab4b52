// The three browser engines the page is tested in, each behind the same few calls:
//   const browser = await launch('chromium' | 'firefox' | 'webkit' [, { env }]);
//   const tab = await browser.open(url [, { width, height }]);   the page's viewport
//   await tab.evaluate(fn, arg)   fn's source runs in the page with arg (JSON); its
//                                 result (awaited, JSON) comes back
//   await tab.click('#play')      a real click (the page's sound needs the gesture)
//   await tab.press('Space')      a real key: 'Space' or 'Escape'
//   await tab.close(); await browser.close();
// Chromium is driven by playwright-core; Firefox ESR over WebDriver BiDi, which it
// speaks itself (over a WebSocket, from the npm package ws: Debian 12's Node.js has
// none of its own); WebKitGTK's MiniBrowser through WebKitWebDriver (W3C
// WebDriver), on the X display in $DISPLAY. Each runs with a fresh profile of its
// own, its background connections turned off where it has a setting for them.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import WebSocket from 'ws';

// The page's viewport unless a test asks for another.
const VIEWPORT = { width: 1024, height: 800 };
// A browser that takes longer than this to answer a call is stuck.
const ANSWER_MS = 60000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The expression that runs fn(arg) in the page and gives its result as JSON text.
const call = (fn, arg) => `(async () => JSON.stringify(await (${fn})(${JSON.stringify(arg ?? null)})))()`;
const parsed = (text) => (text === undefined || text === 'undefined' ? undefined : JSON.parse(text));

function onPath(names, variable) {
  if (process.env[variable]) return process.env[variable];
  for (const name of names) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {}
  }
  throw new Error(`none of ${names.join(', ')} on the PATH (or set ${variable})`);
}

async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

// ---- Chromium, by playwright-core -------------------------------------------------

async function launchChromium() {
  const { chromium } = await import('playwright-core');
  const browser = await chromium.launch({
    executablePath: onPath(['chromium', 'chromium-browser', 'google-chrome'], 'QUIB_CHROMIUM'),
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  return {
    name: 'chromium',
    async open(url, viewport = VIEWPORT) {
      const page = await browser.newPage({ viewport });
      page.on('pageerror', (error) => console.log(`     page error: ${error.message}`));
      await page.goto(url);
      return {
        evaluate: async (fn, arg) => parsed(await page.evaluate(call(fn, arg))),
        click: (selector) => page.click(selector),
        press: (key) => page.keyboard.press(key),
        close: () => page.close(),
      };
    },
    close: () => browser.close(),
  };
}

// ---- Firefox, over WebDriver BiDi -------------------------------------------------

// Firefox's own settings for a test profile: sound without a gesture being asked
// twice, nothing fetched for the browser itself.
const FIREFOX_PREFERENCES = {
  'media.autoplay.default': 0,
  'media.autoplay.block-webaudio': false,
  'browser.shell.checkDefaultBrowser': false,
  'browser.startup.homepage_override.mstone': 'ignore',
  'datareporting.policy.dataSubmissionEnabled': false,
  'toolkit.telemetry.reportingpolicy.firstRun': false,
  'app.update.disabledForTesting': true,
  'browser.safebrowsing.malware.enabled': false,
  'browser.safebrowsing.phishing.enabled': false,
  'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false,
  'extensions.update.enabled': false,
  'remote.prefs.recommended': true,
};

class BidiConnection {
  constructor(socket) {
    this.socket = socket;
    this.next = 1;
    this.waiting = new Map();
    socket.addEventListener('message', (event) => {
      const message = JSON.parse(event.data);
      if (message.type === 'event') {
        if (message.method === 'log.entryAdded') console.log(`     console: ${message.params.text}`);
        return;
      }
      const waiter = this.waiting.get(message.id);
      if (waiter === undefined) return;
      this.waiting.delete(message.id);
      if (message.type === 'error') waiter.reject(new Error(`${message.error}: ${message.message}`));
      else waiter.resolve(message.result);
    });
  }
  send(method, params) {
    const id = this.next++;
    this.socket.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject });
      setTimeout(() => {
        if (this.waiting.delete(id)) reject(new Error(`Firefox gave no answer to ${method} in ${ANSWER_MS / 1000} s`));
      }, ANSWER_MS);
    });
  }
}

async function launchFirefox(env) {
  const profile = mkdtempSync(join(tmpdir(), 'quib-firefox-'));
  writeFileSync(join(profile, 'user.js'), Object.entries(FIREFOX_PREFERENCES)
    .map(([name, value]) => `user_pref(${JSON.stringify(name)}, ${JSON.stringify(value)});\n`).join(''));
  const port = await freePort();
  const firefox = spawn(onPath(['firefox-esr', 'firefox'], 'QUIB_FIREFOX'),
    ['--headless', '--no-remote', '--profile', profile, `--remote-debugging-port=${port}`, 'about:blank'],
    { stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, ...env } });
  const listening = new Promise((resolve, reject) => {
    let said = '';
    firefox.stderr.on('data', (chunk) => {
      said += chunk;
      if (/WebDriver BiDi listening on/.test(said)) resolve();
    });
    firefox.on('exit', (code) => reject(new Error(`Firefox ended (${code}) before it listened: ${said.trim()}`)));
  });
  await listening;
  const socket = new WebSocket(`ws://127.0.0.1:${port}/session`);
  await new Promise((resolve, reject) => {
    socket.addEventListener('open', resolve, { once: true });
    socket.addEventListener('error', () => reject(new Error('no WebDriver BiDi connection to Firefox')), { once: true });
  });
  const bidi = new BidiConnection(socket);
  await bidi.send('session.new', { capabilities: {} });
  // The page's console, when asked for (QUIB_BROWSER_CONSOLE=1): for finding out why.
  if (process.env.QUIB_BROWSER_CONSOLE) await bidi.send('session.subscribe', { events: ['log.entryAdded'] });
  const run = async (context, expression) => {
    const result = await bidi.send('script.evaluate',
      { expression, target: { context }, awaitPromise: true, resultOwnership: 'none', userActivation: false });
    if (result.type === 'exception') throw new Error(`in the page: ${result.exceptionDetails.text}`);
    return result.result;
  };
  const act = (context, actions) => bidi.send('input.performActions', { context, actions });
  // One tab, in front, as in WebKit: each page opens in it in turn (a tab opened
  // after others were closed may not be the one in front, and a page there would
  // never see its animation frames).
  const { contexts } = await bidi.send('browsingContext.getTree', { maxDepth: 0 });
  const context = contexts[0].context;
  let open = false;
  return {
    name: 'firefox',
    async open(url, viewport = VIEWPORT) {
      if (open) throw new Error('one page at a time in Firefox');
      open = true;
      await bidi.send('browsingContext.activate', { context });
      await bidi.send('browsingContext.setViewport', { context, viewport });
      await bidi.send('browsingContext.navigate', { context, url, wait: 'complete' });
      return {
        evaluate: async (fn, arg) => parsed((await run(context, call(fn, arg))).value),
        async click(selector) {
          const found = await bidi.send('script.evaluate', {
            expression: `document.querySelector(${JSON.stringify(selector)})`, target: { context },
            awaitPromise: false, resultOwnership: 'root',
          });
          const element = { sharedId: found.result.sharedId };
          await act(context, [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
            { type: 'pointerMove', x: 0, y: 0, origin: { type: 'element', element } },
            { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }] }]);
        },
        press: (key) => act(context, [{ type: 'key', id: 'keyboard', actions: [
          { type: 'keyDown', value: KEYS[key] }, { type: 'keyUp', value: KEYS[key] }] }]),
        async close() {
          await bidi.send('browsingContext.navigate', { context, url: 'about:blank', wait: 'complete' });
          open = false;
        },
      };
    },
    async close() {
      await bidi.send('browser.close', {}).catch(() => {});
      socket.close();
      await Promise.race([new Promise((resolve) => firefox.once('exit', resolve)), sleep(5000)]);
      firefox.kill();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The keys as WebDriver names them.
const KEYS = { Space: ' ', Escape: '\uE00C' };

// ---- WebKitGTK, over W3C WebDriver -------------------------------------------------

async function launchWebKit() {
  const port = await freePort();
  // What the driver and the browser say is kept, and told only if the driver fails:
  // WebKit warns on every page about services a test machine does not run (D-Bus).
  const driver = spawn(onPath(['WebKitWebDriver'], 'QUIB_WEBKIT_DRIVER'), [`--port=${port}`],
    { stdio: ['ignore', 'ignore', 'pipe'] });
  let said = '';
  driver.stderr.on('data', (chunk) => { said = (said + chunk).slice(-20000); });
  driver.on('exit', (code) => {
    if (code) console.log(`     WebKitWebDriver ended (${code}): ${said.trim()}`);
  });
  const base = `http://127.0.0.1:${port}`;
  const request = async (method, path, body) => {
    const response = await fetch(base + path, {
      method,
      signal: AbortSignal.timeout(ANSWER_MS),
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${path}: ${answer.value.error}: ${answer.value.message}`);
    return answer.value;
  };
  for (let tries = 0; ; tries++) {
    try {
      await request('GET', '/status');
      break;
    } catch (error) {
      if (tries === 50) throw new Error(`WebKitWebDriver did not answer: ${error.message}`);
      await sleep(100);
    }
  }
  const miniBrowser = process.env.QUIB_MINIBROWSER ||
    execFileSync('sh', ['-c', 'ls /usr/lib/*/webkit2gtk-4.*/MiniBrowser | head -n 1'], { encoding: 'utf8' }).trim();
  const { sessionId } = await request('POST', '/session', { capabilities: { alwaysMatch: {
    'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] } } } });
  const session = `/session/${sessionId}`;
  const act = (actions) => request('POST', `${session}/actions`, { actions });
  let open = false;
  return {
    name: 'webkit',
    // One window: each page opens in it in turn.
    async open(url, viewport = VIEWPORT) {
      if (open) throw new Error('one page at a time in WebKit');
      open = true;
      await request('POST', `${session}/window/rect`, viewport);
      await request('POST', `${session}/url`, { url });
      return {
        async evaluate(fn, arg) {
          const script = `const done = arguments[arguments.length - 1];
            ${call(fn, arg)}.then((result) => done({ result }), (error) => done({ error: String(error) }));`;
          const answer = await request('POST', `${session}/execute/async`, { script, args: [] });
          if (answer.error !== undefined) throw new Error(`in the page: ${answer.error}`);
          return parsed(answer.result);
        },
        async click(selector) {
          const element = await request('POST', `${session}/element`, { using: 'css selector', value: selector });
          await request('POST', `${session}/element/${Object.values(element)[0]}/click`, {});
        },
        press: (key) => act([{ type: 'key', id: 'keyboard', actions: [
          { type: 'keyDown', value: KEYS[key] }, { type: 'keyUp', value: KEYS[key] }] }]),
        async close() {
          await request('POST', `${session}/url`, { url: 'about:blank' });
          open = false;
        },
      };
    },
    async close() {
      await request('DELETE', session).catch(() => {});
      driver.kill();
    },
  };
}

export const ENGINES = ['chromium', 'firefox', 'webkit'];

// `env`: more of the environment for Firefox (its sound device, say).
export function launch(name, { env = {} } = {}) {
  if (name === 'chromium') return launchChromium();
  if (name === 'firefox') return launchFirefox(env);
  if (name === 'webkit') return launchWebKit();
  throw new Error(`no engine called ${name}`);
}
