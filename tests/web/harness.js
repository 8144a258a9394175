// What the browser tests share: the site served from a scratch copy, Debian's chromium on a
// phone viewport with touch, touches held for real time, and `screens play` / `screens check`.
import { spawn, spawnSync } from 'node:child_process';
import { accessSync, constants, cpSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { once } from 'node:events';
import { chromium } from 'playwright-core';

const here = path.dirname(new URL(import.meta.url).pathname);

/// Settings from the environment (ctest passes them; see CMakeLists.txt here).
export const settings = {
  site: process.env.SCREENS_WEB_SITE ?? path.resolve(here, '../../build/web'),
  screens: process.env.SCREENS_BIN ?? path.resolve(here, '../../build/bin/screens'),
  server: path.resolve(here, '../../app/web/serve.py'),
  screenshots: process.env.SCREENS_WEB_SCREENSHOTS ?? path.resolve(here, '../../build/tests/web/screenshots'),
  badContent: path.resolve(here, '../reliability/bad_content'),
  examples: path.resolve(here, '../../examples'),
};

function onPath(name) {
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    const candidate = path.join(dir, name);
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not here
    }
  }
  return null;
}

/// Debian's chromium: $SCREENS_CHROMIUM, else chromium (or chromium-browser) on PATH.
export function chromiumPath() {
  return process.env.SCREENS_CHROMIUM || onPath('chromium') || onPath('chromium-browser') || '/usr/bin/chromium';
}

/// A copy of the site with extra files beside it, served on 127.0.0.1 at a free port.
export class Site {
  constructor(extra = {}, folders = {}) {
    this.dir = mkdtempSync(path.join(tmpdir(), 'screens-site-'));
    // Times kept: a compressed copy is served only while it is not older than its file.
    cpSync(settings.site, this.dir, { recursive: true, preserveTimestamps: true });
    for (const [name, from] of Object.entries(folders)) cpSync(from, path.join(this.dir, name), { recursive: true });
    for (const [name, text] of Object.entries(extra)) writeFileSync(path.join(this.dir, name), text);
  }

  async start() {
    this.process = spawn('python3', [settings.server, '--dir', this.dir, '--port', '0', '--quiet'], {
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    const [line] = await once(this.process.stdout, 'data');
    const port = /:(\d+)\//.exec(line.toString())?.[1];
    if (!port) throw new Error(`the server said: ${line}`);
    this.url = `http://127.0.0.1:${port}/`;
    return this;
  }

  async stop() {
    // A server ended by a signal has no exit code, only the signal's name.
    if (!this.process || this.process.exitCode !== null || this.process.signalCode !== null) return;
    this.process.kill();
    await once(this.process, 'exit');
  }

  async close() {
    await this.stop();
    rmSync(this.dir, { recursive: true, force: true });
  }
}

/// Headless chromium; playwright adds --no-sandbox itself where it must (as root).
export async function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
    // The popup blocker stays on, as in a browser people use.
    ignoreDefaultArgs: ['--disable-popup-blocking'],
  });
}

/// A phone: 390 x 844 CSS px at 3 dots per px, touch, a mobile viewport.
export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

/// Opens the app and waits for its first screen, drawn by the module (the page as built shows
/// it before, but takes no press on it), or for its message.
export async function openApp(context, url) {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.goto(url);
  await page.waitForFunction(() => performance.getEntriesByName('screens:drawn').length > 0 ||
    !document.querySelector('#message').hidden);
  return page;
}

/// Counts, in every page of the context, the frames it asks for and the timers it sets
/// (window.calls), to see that an idle page runs nothing.
export async function countFramesAndTimers(context) {
  await context.addInitScript(() => {
    window.calls = { frames: 0, timers: 0 };
    const frame = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => { window.calls.frames++; return frame(callback); };
    for (const name of ['setTimeout', 'setInterval']) {
      const original = window[name].bind(window);
      window[name] = (...args) => { window.calls.timers++; return original(...args); };
    }
  });
}

export async function heading(page) {
  return page.locator('#title').textContent();
}

/// How long after a screen change the page takes no press (view/press_rule.hpp): the second
/// tap of a double tap, up to this long after the first.
export const guardMs = 350;

/// Waits for the screen, then as long as a person takes to see it: a press within the page's
/// guard time after a screen change is ignored (a double tap's second tap).
export async function waitForScreen(page, name, { look = true } = {}) {
  // The module's screen, not the page as built (which shows main_menu before the module comes).
  await page.waitForFunction((n) => document.querySelector('#title').textContent === n &&
    performance.getEntriesByName('screens:drawn').length > 0, name, { timeout: 5000 });
  if (look) await sleep(guardMs + 50);
}

/// Reads `read(arg)` in the page (it may be async: the caches, the worker) until `until` holds
/// for what it gives, and returns that; throws with the last reading after `timeout` ms.
/// page.waitForFunction cannot do this: it takes an async function's promise for a true answer
/// and returns after its first call, whatever the promise then gives.
export async function pollPage(page, read, until, { arg, what = 'the page', timeout = 5000, polling = 100 } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await page.evaluate(read, arg);
    if (until(value)) return value;
    if (Date.now() >= end) throw new Error(`${what} is still ${JSON.stringify(value)} after ${timeout} ms`);
    await sleep(polling);
  }
}

/// The centre of a control's button, by its label.
export async function centreOf(page, label) {
  const box = await page.locator('button.control', { has: page.locator('.label', { hasText: new RegExp(`^${label}$`) }) })
    .boundingBox();
  if (box === null) throw new Error(`no button ${label}`);
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

/// A finger on the touch screen, held as long as a person would: raw touch events, so the
/// page sees touchstart, touchmove and touchend with real time between them.
export class Finger {
  constructor(page) {
    this.page = page;
  }

  async session() {
    this.cdp ??= await this.page.context().newCDPSession(this.page);
    return this.cdp;
  }

  async touch(type, point) {
    const cdp = await this.session();
    const touchPoints = type === 'touchEnd' || type === 'touchCancel' ? [] : [{ x: point.x, y: point.y, id: 1 }];
    await cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  }

  down(point) { return this.touch('touchStart', point); }
  move(point) { return this.touch('touchMove', point); }
  up() { return this.touch('touchEnd'); }
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export function screenshotPath(name) {
  mkdirSync(settings.screenshots, { recursive: true });
  return path.join(settings.screenshots, name);
}

/// Runs `screens ARGS` with the text on standard input.
export function screens(args, input = '', cwd = undefined) {
  const run = spawnSync(settings.screens, args, { input, cwd, encoding: 'utf8' });
  if (run.error) throw run.error;
  return run;
}
