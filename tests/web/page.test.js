// The web app as a person on a phone uses it: Debian's chromium, a phone viewport with touch,
// real touches held for real time, the back gesture through the history, links, the keyboard,
// an offline start, and content that cannot be used.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import {
  Finger, Site, centreOf, countFramesAndTimers, heading, launch, openApp, phone, pollPage, screens, screenshotPath, settings, sleep,
  waitForScreen,
} from './harness.js';
import { errorsContent, holdAndTapContent, keptContent, repeatedLinkContent } from './fixtures.js';

describe('the web app on a phone', () => {
  let site;
  let browser;
  let context;

  before(async () => {
    site = await new Site({ 'kept.json': keptContent(), 'repeated.json': repeatedLinkContent(), 'both.json': holdAndTapContent(),
      'errors.json': errorsContent() },
      { bad: settings.badContent }).start();
    browser = await launch();
  });

  after(async () => {
    await browser?.close();
    await site?.close();
  });

  async function phonePage(query = '') {
    context = await browser.newContext({ ...phone, serviceWorkers: 'block' });
    const page = await openApp(context, `${site.url}${query}`);
    return page;
  }

  async function done(page) {
    assert.deepEqual(page.errors, []);
    await page.context().close();
  }

  test('a tap opens its screen, the heading takes the focus, and the title says where', async () => {
    const page = await phonePage();
    assert.equal(await heading(page), 'main_menu');
    assert.match(await page.title(), /main_menu/);
    assert.equal(await page.locator('#back').isVisible(), false, 'main_menu quits on back: no back button');
    await page.screenshot({ path: screenshotPath('main_menu.png') });
    await page.touchscreen.tap(...Object.values(await centreOf(page, 'ltr_00')));
    await waitForScreen(page, 'ltr_00');
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'title');
    assert.match(await page.title(), /ltr_00/);
    await page.screenshot({ path: screenshotPath('ltr_00-long-screen.png'), fullPage: true });
    await done(page);
  });

  test('a touch held 0.7 s opens, 0.2 s opens nothing, and a finger that slides off opens nothing', async () => {
    const page = await phonePage('?start=ltr_00');
    const finger = new Finger(page);
    const at = await centreOf(page, 'ltr_01');

    await finger.down(at);
    await sleep(200);
    await finger.up();
    await sleep(600);
    assert.equal(await heading(page), 'ltr_00', 'a 0.2 s touch');

    await finger.down(at);
    await sleep(150);
    await finger.move({ x: at.x, y: at.y + 400 });
    await sleep(550);
    await finger.up();
    await sleep(300);
    assert.equal(await heading(page), 'ltr_00', 'a finger that slid off');

    await finger.down(at);
    await sleep(250);
    const fill = await page.evaluate(() => {
      const button = document.querySelector('button.control.held');
      return button && { label: button.querySelector('.label').textContent, fill: button.querySelector('.fill').style.transform };
    });
    const heard = await page.getByRole('progressbar', { name: 'ltr_01: held' }).getAttribute('aria-valuenow');
    await page.screenshot({ path: screenshotPath('hold-in-progress.png') });
    assert.ok(Number(heard) > 20 && Number(heard) < 100, `a screen reader hears the hold's progress: ${heard}`);
    assert.equal(fill?.label, 'ltr_01', 'the held button is marked');
    const scale = Number(/scaleX\(([\d.]+)\)/.exec(fill.fill)?.[1]);
    assert.ok(scale > 0.2 && scale < 1, `the fill follows the timer: ${fill.fill}`);
    await sleep(450);
    await finger.up();
    await waitForScreen(page, 'ltr_01');
    await done(page);
  });

  test('a release that ends a hold that opened a screen does not also tap, by touch or by Space', async () => {
    // A kept control with a hold (to ltr_02) and a tap (to info): held, it stays under the finger.
    for (const by of ['touch', 'Space']) {
      const page = await phonePage('?content=both.json');
      const finger = new Finger(page);
      const at = await centreOf(page, 'Hold or tap');
      if (by === 'touch') {
        await finger.down(at);
      } else {
        await page.getByRole('button', { name: /^Hold or tap/ }).focus();
        await page.keyboard.down('Space');
      }
      await waitForScreen(page, 'ltr_02', { look: false });
      await sleep(200);
      if (by === 'touch') await finger.up();
      else await page.keyboard.up('Space');
      await sleep(400);
      assert.equal(await heading(page), 'ltr_02', `${by}: the hold's screen stays`);
      // A tap of it now is a tap.
      await page.touchscreen.tap(...Object.values(await centreOf(page, 'Hold or tap')));
      await waitForScreen(page, 'info');
      await done(page);
    }
  });

  test('a double tap opens one screen and never a control of the next: taps 50 to 330 ms apart', async () => {
    // credits, first on main_menu, opens a screen whose first control is an outside link, under
    // the same finger: the second tap would open it.
    for (const gap of [50, 120, 200, 330]) {
      const page = await phonePage();
      let tabs = 0;
      context.on('page', () => { tabs++; });
      const at = Object.values(await centreOf(page, 'credits'));
      await page.touchscreen.tap(...at);
      await sleep(gap);
      await page.touchscreen.tap(...at);
      await waitForScreen(page, 'credits', { look: false });
      await sleep(500);
      assert.equal(await heading(page), 'credits', `${gap} ms`);
      assert.equal(tabs, 0, `${gap} ms: no link opened`);
      if (gap === 330) {
        await page.touchscreen.tap(...at); // a tap once the new screen is in sight is a tap
        await sleep(300);
        assert.equal(tabs, 1, 'a later tap opens the link');
      }
      await done(page);
    }
  });

  test('a finger that scrolls a long screen scrolls it and opens nothing', async () => {
    const page = await phonePage('?start=ltr_00');
    const finger = new Finger(page);
    const at = await centreOf(page, 'ltr_05');
    await finger.down(at);
    for (let step = 1; step <= 10; step++) {
      await finger.move({ x: at.x, y: at.y - step * 30 });
      await sleep(16);
    }
    await finger.up();
    await sleep(700);
    assert.ok(await page.evaluate(() => window.scrollY) > 100, 'the page scrolled');
    assert.equal(await heading(page), 'ltr_00');
    await done(page);
  });

  test('a long press opens no menu of the browser and selects nothing; no double-tap zoom', async () => {
    const page = await phonePage('?start=ltr_00');
    const styles = await page.evaluate(() => {
      const button = document.querySelector('button.control');
      const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      button.dispatchEvent(event);
      const style = getComputedStyle(button);
      return { prevented: event.defaultPrevented, select: style.userSelect, touch: style.touchAction };
    });
    assert.deepEqual(styles, { prevented: true, select: 'none', touch: 'manipulation' });
    await done(page);
  });

  test('the top bar back button and the browser back both go back', async () => {
    const page = await phonePage('?start=ltr_01_00_05');
    assert.equal(await page.locator('#back').textContent(), '← ltr_01');
    await page.locator('#back').tap();
    await waitForScreen(page, 'ltr_01');
    await page.goBack();
    await waitForScreen(page, 'ltr_00');
    await page.goBack();
    await waitForScreen(page, 'main_menu');
    assert.ok(page.url().startsWith(site.url), 'still on the page');
    await done(page);
  });

  test('back on main_menu leaves the page through the history', async () => {
    context = await browser.newContext({ ...phone, serviceWorkers: 'block' });
    const page = await context.newPage();
    await page.goto(`${site.url}icon.svg`);
    await page.goto(site.url);
    await waitForScreen(page, 'main_menu');
    await page.goBack();
    await page.waitForURL(`${site.url}icon.svg`);
    await context.close();
  });

  test('where there is nothing to go back to, the page says the app has ended and starts again', async () => {
    // As an installed app starts: a window whose history begins with the app.
    const opener = await phonePage('?start=info');
    const [page] = await Promise.all([context.waitForEvent('page'),
      opener.evaluate((url) => window.open(url), site.url)]);
    page.errors = [];
    await waitForScreen(page, 'main_menu');
    assert.equal(await page.evaluate(() => history.length), 2);
    await page.keyboard.press('Escape');
    await page.locator('#message-action').waitFor();
    assert.equal(await page.locator('#message-title').textContent(), 'The app has ended');
    await page.locator('#message-action').tap();
    await waitForScreen(page, 'main_menu');
    await page.goBack();
    await page.locator('#message-action').waitFor();
    await done(page);
  });

  test('a link tap opens its link in a new tab with no opener; mailto opens in place', async () => {
    const page = await phonePage('?start=developer');
    await context.route(/^https:\/\//, (route) => route.fulfill({ contentType: 'text/html', body: '<p>outside</p>' }));
    const [tab] = await Promise.all([context.waitForEvent('page'), page.locator('button.control', { hasText: 'devfb' }).tap()]);
    await tab.waitForURL(/^https:\/\//);
    assert.equal(tab.url(), 'https://www.facebook.com/example.developer');
    assert.equal(await tab.evaluate(() => window.opener), null);
    await tab.close();
    // mailto: goes to the system's mail handler (none here) without leaving the app.
    await page.locator('button.control', { hasText: 'devemail' }).tap();
    await sleep(300);
    assert.equal(await heading(page), 'developer', 'the app stays');
    assert.ok(page.url().startsWith(site.url));
    await done(page);
  });

  test('a tap that calls one link 300 times opens it once; the next tap opens it again', async () => {
    context = await browser.newContext({ ...phone, serviceWorkers: 'block' });
    // The browser lets one tap open one window, so the page's own calls are counted.
    await context.addInitScript(() => {
      const open = window.open.bind(window);
      window.opened = 0;
      window.open = (...args) => { window.opened++; return open(...args); };
    });
    await context.route(/^https:\/\//, (route) => route.fulfill({ contentType: 'text/html', body: '<p>outside</p>' }));
    const page = await openApp(context, `${site.url}?content=repeated.json&start=developer`);
    const devfb = page.locator('button.control', { hasText: 'devfb' });
    for (const expected of [1, 2]) {
      const [tab] = await Promise.all([context.waitForEvent('page'), devfb.tap()]);
      await tab.waitForURL('https://www.facebook.com/example.developer');
      await sleep(300); // time for any further call of the same tap
      assert.equal(await page.evaluate(() => window.opened), expected);
      assert.ok(await page.locator('#message').isHidden(), 'no link was blocked');
    }
    await done(page);
  });

  test('a link the browser blocks shows a message with the link to tap', async () => {
    context = await browser.newContext({ ...phone, serviceWorkers: 'block' });
    // A popup blocker: window.open gives no window.
    await context.addInitScript(() => { window.open = () => null; });
    const page = await openApp(context, `${site.url}?start=credits`);
    await page.locator('button.control', { hasText: 'pellorin' }).tap();
    await page.locator('#message-href').waitFor();
    assert.equal(await page.locator('#message-href').getAttribute('href'), 'https://www.example.org/');
    assert.equal(await page.locator('#message-href').getAttribute('rel'), 'noopener noreferrer');
    await done(page);
  });

  test('Tab moves between controls, Enter taps, and holding Space on a hold control holds it', async () => {
    const page = await phonePage();
    const focused = () => page.evaluate(() => document.activeElement.querySelector?.('.label')?.textContent);
    await page.keyboard.press('Tab');
    assert.match(await focused(), /credits/);
    while ((await focused()) !== 'ltr_00') await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await waitForScreen(page, 'ltr_00');
    await page.keyboard.press('Tab'); // from the heading, which has the focus now
    assert.equal(await focused(), 'ltr_01');
    await page.keyboard.down('Space');
    await sleep(200);
    await page.keyboard.up('Space');
    await sleep(300);
    assert.equal(await heading(page), 'ltr_00', 'a short key press does not hold long enough');
    await page.keyboard.down('Space');
    await sleep(700);
    await page.keyboard.up('Space');
    await waitForScreen(page, 'ltr_01');
    await done(page);
  });

  test('a screen reader\'s activation (a click with no pointer behind it) taps', async () => {
    const page = await phonePage();
    await page.getByRole('button', { name: /^lts\b/ }).evaluate((button) => button.click());
    await waitForScreen(page, 'lts');
    await done(page);
  });

  test('controls are large buttons named by their labels, with what they do', async () => {
    const page = await phonePage('?start=ltr_00');
    const hold = page.getByRole('button', { name: /^ltr_01\b.*hold to open/ });
    assert.equal(await hold.count(), 1);
    const heights = await page.evaluate(() =>
      [...document.querySelectorAll('button')].filter((b) => !b.closest('[hidden]')).map((b) => b.getBoundingClientRect().height));
    assert.ok(heights.length > 20 && heights.every((h) => h >= 48), `heights ${heights}`);
    await done(page);
  });

  test('kept controls come first and set apart; labels in any script are shown as written', async () => {
    const page = await phonePage('?content=kept.json');
    assert.equal(await heading(page), 'main_menu');
    const labels = await page.locator('#controls .label').allTextContents();
    assert.ok(labels.includes('Leçons — Уроки') && labels.includes('معلومات'), labels.join(' | '));
    await page.locator('button.control', { hasText: 'love' }).first().tap();
    await waitForScreen(page, 'love');
    await page.locator('button.control', { hasText: 'love_nato' }).tap();
    await waitForScreen(page, 'love_nato');
    assert.deepEqual(await page.locator('#kept .label').allTextContents(), ['love_nato']);
    await page.locator('#back').tap();
    await waitForScreen(page, 'love');
    await page.screenshot({ path: screenshotPath('kept-and-labels.png') });
    await done(page);
  });

  test('?start= opens that screen first; a screen the content lacks is said so', async () => {
    let page = await phonePage('?start=lts_btb');
    assert.equal(await heading(page), 'lts_btb');
    await done(page);
    page = await phonePage('?start=nowhere');
    assert.match(await page.locator('#message-lines').textContent(), /no screen 'nowhere'/);
    assert.equal(await page.locator('button.control').count(), 0);
    await done(page);
  });

  test('bad content through ?content= shows what screens check prints, and no screen', async () => {
    const page = await phonePage('?start=ltr_00');
    const files = readdirSync(settings.badContent).filter((file) => file.endsWith('.json'));
    assert.ok(files.length >= 20);
    // What the page reads through a web server: a missing picture is the server's 404, and a
    // symbolic link is the server's own business (the page sees only the bytes it serves).
    const overHttp = (text) => text.replaceAll('cannot be read: No such file or directory', 'cannot be read: HTTP 404');
    const seenByTheServer = new Set(['picture_link_leads_out.json']);
    for (const file of files) {
      const check = screens(['check', `bad/${file}`], '', site.dir);
      assert.equal(check.status, 1, `${file}: screens check: ${check.stdout}${check.stderr}`);
      await page.goto(`${site.url}?content=bad/${file}`);
      await page.locator('#message-lines').waitFor();
      const shown = await page.locator('#message-lines').textContent();
      if (seenByTheServer.has(file)) {
        assert.match(shown, /1 error, 0 warnings$/, file);
      } else {
        assert.equal(shown, overHttp(check.stdout.trimEnd()), file);
      }
      assert.equal(await page.locator('button.control').count(), 0, file);
      assert.equal(await page.locator('#screen').isVisible(), false, file);
    }
    await page.goto(`${site.url}?content=missing.json`);
    await page.locator('#message-lines').waitFor();
    assert.match(await page.locator('#message-lines').textContent(), /missing\.json: error: cannot be read \(HTTP 404\)/);
    await done(page);
  });

  test('a content file full of errors shows its first errors, a line each, and that reading stopped', async () => {
    // 16 MB, every object wrong: two errors each, 3.2 million in all.
    const page = await phonePage('?content=errors.json');
    await page.locator('#message-lines').waitFor();
    const lines = await page.locator('#message-lines .line').allTextContents();
    assert.equal(lines.length, 101);
    assert.equal(lines[0], "errors.json: screens.main_menu[0]: error: the object has no 'name'; every object needs one");
    assert.equal(lines[100], 'errors.json: more than 100 errors; reading stopped after the first 100');
    assert.equal(await page.locator('#message-lines').textContent(), lines.join('\n'));
    assert.equal(await page.locator('button.control').count(), 0);
    await done(page);
  });

  test('an empty ?content= is no content: the built-in one', async () => {
    const page = await phonePage('?content=');
    assert.equal(await heading(page), 'main_menu');
    assert.equal(await page.locator('#message').isVisible(), false);
    await done(page);
  });

  test('a hidden page lets go of what is held', async () => {
    const page = await phonePage('?start=ltr_00');
    const finger = new Finger(page);
    await finger.down(await centreOf(page, 'ltr_01'));
    await sleep(100);
    await page.evaluate(() => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      document.dispatchEvent(new Event('visibilitychange'));
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => false });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await sleep(700);
    await finger.up();
    await sleep(200);
    assert.equal(await heading(page), 'ltr_00');
    await done(page);
  });

  test('after two idle seconds no frame and no timer runs', async () => {
    context = await browser.newContext({ ...phone, serviceWorkers: 'block' });
    await countFramesAndTimers(context);
    const page = await openApp(context, site.url);
    await page.touchscreen.tap(...Object.values(await centreOf(page, 'ltr_00')));
    await waitForScreen(page, 'ltr_00');
    await sleep(2000);
    const before = await page.evaluate(() => ({ ...window.calls }));
    await sleep(2000);
    const later = await page.evaluate(() => ({ ...window.calls }));
    assert.deepEqual(later, before);
    assert.ok(before.frames >= 1);
    await done(page);
  });

  test('after one visit the app starts with no network', async () => {
    const offline = await new Site().start();
    context = await browser.newContext(phone);
    const page = await openApp(context, `${offline.url}?start=ltr_00`);
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller) {
        await new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
      }
    });
    await offline.close();
    await page.goto(`${offline.url}?start=lts`);
    await waitForScreen(page, 'lts');
    await page.reload();
    await waitForScreen(page, 'lts');
    assert.ok(await page.locator('button.control').count() > 0);
    await done(page);
  });

  test('a new build replaces the cache of the old one', async () => {
    const updated = await new Site().start();
    context = await browser.newContext(phone);
    const page = await openApp(context, updated.url);
    const caches = () => page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      return (await caches.keys()).sort();
    });
    const [first] = await caches();
    assert.match(first, /^screens-[0-9a-f]{16}$/);
    // What a new build changes: a file, and so the name of the worker's cache.
    const worker = path.join(updated.dir, 'sw.js');
    writeFileSync(worker, readFileSync(worker, 'utf8').replace(first, 'screens-0123456789abcdef'));
    writeFileSync(path.join(updated.dir, 'style.css'), `${readFileSync(path.join(updated.dir, 'style.css'), 'utf8')}\n`);
    await page.evaluate(async () => (await navigator.serviceWorker.ready).update());
    await pollPage(page, () => caches.keys(), (names) => names.join() === 'screens-0123456789abcdef',
      { what: 'the caches', timeout: 10000 });
    await done(page);
    await updated.close();
  });

  test('the manifest makes the app installable: names, icons, standalone, portrait', async () => {
    const manifest = JSON.parse(readFileSync(path.join(site.dir, 'manifest.webmanifest'), 'utf8'));
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.orientation, 'portrait');
    assert.ok(manifest.name && manifest.short_name && manifest.theme_color && manifest.start_url);
    const sizes = manifest.icons.map((icon) => icon.sizes);
    assert.ok(sizes.includes('192x192') && sizes.includes('512x512'));
    assert.ok(manifest.icons.some((icon) => icon.purpose === 'maskable'), 'an icon that Android may cut to its shape');
    for (const icon of manifest.icons) readFileSync(path.join(site.dir, icon.src));
  });
});
