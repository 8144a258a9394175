// The web app as a phone's own apps behave: back returns to a screen where it was scrolled,
// focus rings for the keyboard only, the dark theme, names that break where they may at any
// zoom, a hint for a tap on a hold control, links said to be links, and a way out of content
// that fails. Screenshots of each state, light and dark, go to build/tests/web/screenshots.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import {
  Finger, Site, centreOf, heading, launch, openApp, phone, screenshotPath, sleep, waitForScreen,
} from './harness.js';
import { keptContent } from './fixtures.js';

/// The contrast of every text on the page against what it is drawn on (WCAG's ratio), and of
/// the ink on a hold's fill: the lowest ones first.
function contrasts() {
  const rgb = (text) => (text.match(/[\d.]+/g) ?? []).map(Number);
  const luminance = ([r, g, b]) => {
    const f = (c) => { const v = c / 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; };
    return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
  };
  const ratio = (a, b) => {
    const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (hi + 0.05) / (lo + 0.05);
  };
  const background = (element) => {
    for (let at = element; at !== null; at = at.parentElement) {
      const colour = rgb(getComputedStyle(at).backgroundColor);
      if (colour.length === 3 || colour[3] > 0) return colour.slice(0, 3);
    }
    return [255, 255, 255];
  };
  const found = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
    const element = node.parentElement;
    if (node.textContent.trim() === '' || element.closest('[hidden], .visually-hidden, noscript')) continue;
    const style = getComputedStyle(element);
    if (style.display === 'none' || style.visibility === 'hidden') continue;
    found.push({ text: node.textContent.trim().slice(0, 30), ratio: ratio(rgb(style.color).slice(0, 3), background(element)) });
  }
  const hold = document.querySelector('button.control.hold');
  if (hold) {
    const fill = rgb(getComputedStyle(hold.querySelector('.fill')).backgroundColor);
    found.push({ text: 'a hold button on its fill', ratio: ratio(rgb(getComputedStyle(hold).color), fill) });
  }
  return found.sort((a, b) => a.ratio - b.ratio);
}

describe('the web app as a phone app', () => {
  let site;
  let browser;
  let context;

  before(async () => {
    site = await new Site({ 'kept.json': keptContent(), 'broken.json': '{"start": "main_menu", "screens": {"main_menu": [}' })
      .start();
    browser = await launch();
  });

  after(async () => {
    await browser?.close();
    await site?.close();
  });

  async function phonePage(query = '', options = {}) {
    context = await browser.newContext({ ...phone, serviceWorkers: 'block', ...options });
    return openApp(context, `${site.url}${query}`);
  }

  async function done(page) {
    assert.deepEqual(page.errors, []);
    await page.context().close();
  }

  test('back returns to a screen where it was scrolled; a hold opens one at its top', async () => {
    const page = await phonePage('?start=ltr_00');
    const finger = new Finger(page);
    const scrollY = () => page.evaluate(() => window.scrollY);
    await page.evaluate(() => window.scrollTo(0, 600));
    await sleep(100);
    const scrolled = await scrollY();
    assert.ok(scrolled > 300, `ltr_00 scrolls: ${scrolled}`);
    // A hold control in the middle of the phone's screen, further down the list.
    const label = await page.evaluate(() => document.elementFromPoint(195, 500).closest('button.control').querySelector('.label').textContent);
    const openIt = async () => {
      await finger.down(await centreOf(page, label));
      await waitForScreen(page, label, { look: false });
      await finger.up();
      await sleep(400);
    };
    await openIt();
    assert.equal(await scrollY(), 0, `${label} opens at its top`);
    await page.evaluate(() => window.scrollTo(0, 200));
    await page.locator('#back').tap();
    await waitForScreen(page, 'ltr_00');
    assert.equal(await scrollY(), scrolled, 'back: where ltr_00 was left');
    await openIt();
    assert.equal(await scrollY(), 0, `${label} opened again, not by back: at its top`);
    await done(page);
  });

  test('after a touch the heading has the focus and shows no ring; after a key it does', async () => {
    const page = await phonePage();
    const ring = (selector) => page.evaluate((s) => getComputedStyle(document.querySelector(s)).outlineStyle, selector);
    await page.touchscreen.tap(...Object.values(await centreOf(page, 'ltr_00')));
    await waitForScreen(page, 'ltr_00');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'title', 'a screen reader starts at the heading');
    assert.equal(await ring('#title'), 'none', 'no ring after a touch');
    await page.screenshot({ path: screenshotPath('focus-after-touch.png') });
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle), 'solid', 'Tab: a ring on the control');
    await page.keyboard.press('Escape');
    await waitForScreen(page, 'main_menu');
    assert.equal(await ring('#title'), 'solid', 'a new screen by a key: a ring on the heading');
    await page.screenshot({ path: screenshotPath('focus-after-key.png') });
    await done(page);
  });

  test('both themes follow the phone and every text has 7:1 contrast or more', async () => {
    for (const colorScheme of ['light', 'dark']) {
      for (const [query, shot] of [['?content=kept.json', 'kept'], ['?start=ltr_00', 'ltr_00'], ['?content=broken.json', 'message']]) {
        const page = await phonePage(query, { colorScheme });
        if (shot === 'ltr_00') {
          // A hold under way, its fill under the button's text.
          const finger = new Finger(page);
          await finger.down(await centreOf(page, 'ltr_01'));
          await sleep(300);
          await page.screenshot({ path: screenshotPath(`theme-${colorScheme}-hold.png`) });
          await page.evaluate(() => {
            document.querySelector('button.control.hold .fill').style.transform = 'scaleX(1)';
          });
          const low = (await page.evaluate(contrasts)).filter((found) => found.ratio < 7);
          assert.deepEqual(low, [], `${colorScheme}, a hold under way`);
          await finger.up();
        }
        const low = (await page.evaluate(contrasts)).filter((found) => found.ratio < 7);
        assert.deepEqual(low, [], `${colorScheme}, ${query}`);
        const dark = await page.evaluate(() => matchMedia('(prefers-color-scheme: dark)').matches);
        assert.equal(dark, colorScheme === 'dark');
        await page.screenshot({ path: screenshotPath(`theme-${colorScheme}-${shot}.png`) });
        await done(page);
      }
    }
  });

  test('content that cannot be read or used says what failed and offers the built-in content', async () => {
    for (const [file, said, heading_] of [
      ['missing.json', /missing\.json: error: cannot be read \(HTTP 404\)/, 'The content cannot be read'],
      ['broken.json', /^broken\.json: error: line 1, column \d+: syntax error/, 'The content cannot be used'],
    ]) {
      const page = await phonePage(`?content=${file}`);
      assert.match(await page.locator('#message-lines').textContent(), said);
      assert.equal(await page.locator('#message-title').textContent(), heading_);
      const way = page.getByRole('button', { name: 'Open the built-in content' });
      assert.ok(await way.isVisible());
      await way.tap();
      await page.waitForURL(site.url);
      await waitForScreen(page, 'main_menu', { look: false });
      assert.ok(await page.locator('button.control').count() > 0);
      await done(page);
    }
  });

  test('at 200 % zoom names break only after an underscore and the top bar takes a quarter at most', async () => {
    // 200 % on a 390 x 844 phone: 195 x 422 CSS px.
    const zoomed = { viewport: { width: 195, height: 422 }, deviceScaleFactor: 6 };
    for (const screen of ['lts_btb_time_timesection', 'lts_btb_time_lastnext', 'main_menu', 'lts_btb_whq_whatkind']) {
      const page = await phonePage(`?start=${screen}`, zoomed);
      const bar = await page.locator('.bar').boundingBox();
      assert.ok(bar.height <= 422 / 4, `${screen}: the top bar is ${bar.height} px high`);
      // Each run of a name between underscores stays on one line where it fits on one.
      const broken = await page.evaluate(() => {
        const found = [];
        for (const element of document.querySelectorAll('#title, .control .label, .group > h2, #back')) {
          const width = element.getBoundingClientRect().width;
          for (const node of element.childNodes) {
            if (node.nodeType !== Node.TEXT_NODE || node.textContent === '_') continue;
            const range = document.createRange();
            range.selectNodeContents(node);
            const lines = new Set([...range.getClientRects()].map((rect) => Math.round(rect.top)));
            if (lines.size > 1 && range.getBoundingClientRect().width < width) found.push(node.textContent);
          }
        }
        return found;
      });
      assert.deepEqual(broken, [], `${screen}: words broken inside`);
      await page.screenshot({ path: screenshotPath(`zoom-200-${screen}.png`) });
      await done(page);
    }
  });

  test('a short tap on a hold control says "Hold to open"; a hold that fires vibrates', async () => {
    const page = await phonePage('?start=ltr_00');
    await page.evaluate(() => {
      window.vibrations = [];
      navigator.vibrate = (pattern) => { window.vibrations.push(pattern); return true; };
    });
    await page.touchscreen.tap(...Object.values(await centreOf(page, 'ltr_01')));
    const hint = page.locator('.hint');
    await hint.waitFor();
    assert.equal(await hint.textContent(), 'Hold to open');
    assert.equal(await page.locator('#status').textContent(), 'Hold to open', 'said to a screen reader');
    await page.screenshot({ path: screenshotPath('hold-hint.png') });
    await hint.waitFor({ state: 'detached', timeout: 3000 });
    assert.equal(await heading(page), 'ltr_00');
    assert.deepEqual(await page.evaluate(() => window.vibrations), [], 'nothing felt for a tap');
    const finger = new Finger(page);
    await finger.down(await centreOf(page, 'ltr_01'));
    await waitForScreen(page, 'ltr_01', { look: false });
    await finger.up();
    assert.equal((await page.evaluate(() => window.vibrations)).length, 1, 'the hold that fired is felt');
    await done(page);
  });

  test('the page as built shows the first screen before the module comes, takes no press on it, and is what the module draws', async () => {
    context = await browser.newContext({ ...phone, serviceWorkers: 'block' });
    const page = await context.newPage();
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(error.message));
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    await page.route('**/screens.wasm', async (route) => { await held; await route.continue(); });
    await page.goto(site.url);
    await page.locator('button.control').first().waitFor();
    const markup = () => page.evaluate(() => ({ title: document.querySelector('#title').innerHTML, items: document.querySelector('#controls').innerHTML }));
    const built = await markup();
    assert.equal(built.title, 'main_<wbr>menu');
    assert.equal(await page.locator('#loading').isVisible(), false, 'the screen is there: no "Loading…"');
    await page.screenshot({ path: screenshotPath('first-screen-before-the-module.png') });
    await page.touchscreen.tap(...Object.values(await centreOf(page, 'ltr_00')));
    await page.keyboard.press('Escape');
    await sleep(300);
    release();
    await page.waitForFunction(() => performance.getEntriesByName('screens:drawn').length > 0);
    await sleep(300);
    assert.equal(await heading(page), 'main_menu', 'a press before the module came did nothing');
    assert.deepEqual(await markup(), built, 'the module draws what the page had');
    await done(page);
    // Another start screen: not the built one, even for a moment once the page's script runs.
    const other = await phonePage('?start=ltr_00');
    assert.equal(await heading(other), 'ltr_00');
    await done(other);
  });

  test('a screen comes in with a short transition, and with none where motion is to be reduced', async () => {
    for (const reducedMotion of ['no-preference', 'reduce']) {
      const page = await phonePage('', { reducedMotion });
      await page.touchscreen.tap(...Object.values(await centreOf(page, 'ltr_00')));
      await page.waitForFunction(() => document.querySelector('#title').textContent === 'ltr_00');
      const moving = await page.evaluate(() => document.getAnimations().map((animation) => animation.effect.getTiming().duration));
      if (reducedMotion === 'reduce') assert.deepEqual(moving, [], 'no motion');
      else assert.ok(moving.length > 0 && moving.every((ms) => ms <= 150), `a short one: ${moving}`);
      await done(page);
    }
  });

  test('a new build that takes over a running page says an update is ready, and Reload uses it', async () => {
    const updated = await new Site().start();
    try {
      context = await browser.newContext(phone);
      const page = await openApp(context, updated.url);
      await page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        if (!navigator.serviceWorker.controller) {
          await new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
        }
      });
      assert.equal(await page.locator('#message').isVisible(), false, 'the first worker of all: nothing to say');
      // A new build: another cache name in the worker.
      const worker = path.join(updated.dir, 'sw.js');
      writeFileSync(worker, readFileSync(worker, 'utf8').replace(/screens-[0-9a-f]{16}/, 'screens-0123456789abcdef'));
      await page.evaluate(async () => (await navigator.serviceWorker.ready).update());
      const reload = page.getByRole('button', { name: 'Reload' });
      await reload.waitFor({ timeout: 10000 });
      assert.equal(await page.locator('#message-title').textContent(), 'An update of the app is ready.');
      await page.screenshot({ path: screenshotPath('update-ready.png') });
      await Promise.all([page.waitForEvent('load'), reload.tap()]);
      await waitForScreen(page, 'main_menu', { look: false });
      assert.deepEqual(await page.evaluate(async () => caches.keys()), ['screens-0123456789abcdef']);
      await done(page);
    } finally {
      await updated.close();
    }
  });

  test('a link control is a link that says it leaves the app; every list has a name', async () => {
    const page = await phonePage('?start=credits');
    const links = page.getByRole('link', { name: /tap to open in the browser$/ });
    assert.ok(await links.count() > 0, 'a link, said to open in the browser');
    assert.match(await links.first().evaluate((link) => link.textContent), /↗/, 'the arrow is shown');
    const snapshot = await page.locator('#controls').ariaSnapshot();
    assert.doesNotMatch(snapshot, /↗/, `the arrow is not read out: ${snapshot}`);
    for (const query of ['?start=credits', '?content=kept.json', '?start=ltr_00']) {
      const other = await phonePage(query);
      const unnamed = await other.evaluate(() => [...document.querySelectorAll('ul')]
        .filter((list) => !list.closest('[hidden]'))
        .filter((list) => (document.getElementById(list.getAttribute('aria-labelledby'))?.textContent ?? '') === '')
        .map((list) => list.className));
      assert.deepEqual(unnamed, [], query);
      await done(other);
    }
    await done(page);
  });
});
