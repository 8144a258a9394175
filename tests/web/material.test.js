// The example content (examples/welcome, shipped with the site) in the web app on a phone:
// titles, paragraphs in five scripts, pictures at their own size in their place, a group's
// heading, a picture that opens a screen on hold, and the content kept for an offline start.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { Finger, Site, heading, launch, openApp, phone, pollPage, screenshotPath, settings, sleep, waitForScreen } from './harness.js';
import { longScreenContent } from './fixtures.js';

const example = '?content=examples/welcome/content.json';
const examplePictures = path.join(settings.examples, 'welcome/pictures');

describe('the example content on a phone', () => {
  let site;
  let browser;
  let context;

  before(async () => {
    site = await new Site({ 'long.json': longScreenContent() }).start();
    browser = await launch();
  });

  after(async () => {
    await browser?.close();
    await site?.close();
  });

  async function phonePage(query, { serviceWorkers = 'block' } = {}) {
    context = await browser.newContext({ ...phone, serviceWorkers });
    return openApp(context, `${site.url}${query}`);
  }

  async function done(page) {
    assert.deepEqual(page.errors, []);
    await page.context().close();
  }

  /// Every picture on the page loaded: the box it took, its own size, and whether it decoded.
  function pictures(page) {
    return page.evaluate(async () => Promise.all([...document.querySelectorAll('#screen img.picture')].map(async (image) => {
      if (image.loading !== 'lazy') await image.decode().catch(() => {});
      const box = image.getBoundingClientRect();
      return {
        alt: image.alt, width: image.getAttribute('width'), height: image.getAttribute('height'),
        natural: [image.naturalWidth, image.naturalHeight], box: [box.width, box.height], top: box.top,
        loading: image.loading, inButton: image.closest('button') !== null, src: image.src,
      };
    })));
  }

  test('the welcome screen: its title, the picture in its place, the paragraph wrapped, the group heading', async () => {
    const page = await phonePage(example);
    assert.equal(await heading(page), 'Welcome');
    assert.equal(await page.title(), 'Welcome · screens');
    await page.screenshot({ path: screenshotPath('example-welcome.png') });

    // In content order: the picture, the paragraph, then the group with its buttons.
    const order = await page.evaluate(() => [...document.querySelectorAll('#controls > *')].map((element) =>
      element.matches('img') ? `img:${element.alt}` : element.matches('p') ? 'p' : element.matches('section') ? 'section' : element.tagName));
    assert.deepEqual(order, ['img:A phone with three lines of text on its screen', 'p', 'section']);

    const [banner, lessons] = await pictures(page);
    assert.deepEqual([banner.width, banner.height], ['640', '360'], 'its size is set before it loads');
    assert.deepEqual(banner.natural, [640, 360], 'the picture itself was drawn');
    assert.ok(banner.box[0] <= 390 && Math.abs(banner.box[1] - banner.box[0] * 360 / 640) < 1,
      `no wider than the phone, in proportion: ${banner.box}`);
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth), 'nothing wider than the phone');
    assert.ok(banner.src.endsWith('/examples/welcome/pictures/welcome.png'), banner.src);
    assert.equal(lessons.alt, '', 'the picture in the button is named by the button');
    assert.ok(lessons.inButton);

    const paragraph = await page.evaluate(() => {
      const p = document.querySelector('#controls > p');
      const style = getComputedStyle(p);
      return { whiteSpace: style.whiteSpace, dir: p.dir, width: p.scrollWidth, room: p.clientWidth,
        height: p.getBoundingClientRect().height, line: parseFloat(style.lineHeight) };
    });
    assert.equal(paragraph.whiteSpace, 'pre-line', 'line breaks kept');
    assert.equal(paragraph.dir, 'auto');
    assert.ok(paragraph.width <= paragraph.room, `nothing cut at the side: ${paragraph.width} > ${paragraph.room}`);
    assert.ok(paragraph.height >= 4 * paragraph.line, `wrapped onto several lines: ${paragraph.height} px`);

    const group = await page.evaluate(() => {
      const section = document.querySelector('#controls section.group');
      const title = section.querySelector('h2');
      const list = section.querySelector('ul.controls');
      return { heading: title.textContent, section: section.getAttribute('aria-labelledby'),
        list: list.getAttribute('aria-labelledby'), id: title.id };
    });
    assert.equal(group.heading, 'Where to go');
    assert.equal(group.list, group.id, 'the heading names the list');
    assert.equal(group.section, group.id);
    assert.equal(await page.getByRole('list', { name: 'Where to go' }).count(), 1);
    assert.equal(await page.getByRole('button', { name: /^Lessons: hills under a sun hold to open$/ }).count(), 1);
    await page.screenshot({ path: screenshotPath('example-welcome-full.png'), fullPage: true });
    await done(page);
  });

  test('text in Latin, Cyrillic, Arabic, Chinese and emoji, each in its own direction', async () => {
    const page = await phonePage(`${example}&start=info`);
    assert.equal(await heading(page), 'Many languages');
    assert.equal(await page.locator('#back').textContent(), '← Welcome', 'the back button names where it goes');
    const paragraphs = await page.evaluate(() => [...document.querySelectorAll('#controls > p')].map((p) =>
      ({ text: p.textContent, direction: getComputedStyle(p).direction, fits: p.scrollWidth <= p.clientWidth })));
    assert.equal(paragraphs.length, 5);
    assert.deepEqual(paragraphs.map((p) => p.direction), ['ltr', 'ltr', 'rtl', 'ltr', 'ltr']);
    assert.ok(paragraphs.every((p) => p.fits), JSON.stringify(paragraphs));
    assert.match(paragraphs[2].text, /^مرحبا/);
    await page.screenshot({ path: screenshotPath('example-languages.png') });
    await done(page);
  });

  test('holding the lessons picture half a second opens its screen, and the tap of a hold does nothing more', async () => {
    const page = await phonePage(example);
    const finger = new Finger(page);
    const box = await page.getByRole('button', { name: /^Lessons: hills/ }).boundingBox();
    await finger.down({ x: box.x + box.width / 2, y: box.y + box.height / 2 });
    await sleep(250);
    await page.screenshot({ path: screenshotPath('example-hold-in-progress.png') });
    await sleep(450);
    await finger.up();
    await waitForScreen(page, 'Lessons');
    assert.equal(await page.title(), 'Lessons · screens');
    const [hills] = await pictures(page);
    assert.deepEqual(hills.natural, [480, 270]);
    assert.equal(hills.alt, 'Hills under a sun');
    await page.screenshot({ path: screenshotPath('example-lessons.png') });
    await page.locator('#back').tap();
    await waitForScreen(page, 'Welcome');
    await done(page);
  });

  test('a picture keeps its box while it loads, and one below the fold loads lazily', async () => {
    context = await browser.newContext({ ...phone, serviceWorkers: 'block' });
    // The pictures come late: the page must have laid them out already.
    let release;
    const late = new Promise((resolve) => { release = resolve; });
    await context.route(/\/pictures\/welcome\.png$/, async (route) => {
      if (route.request().resourceType() === 'image') await late;
      await route.continue();
    });
    const page = await openApp(context, `${site.url}?content=long.json`);
    assert.equal(await heading(page), 'A long screen');
    const before = await page.evaluate(() => {
      const image = document.querySelector('img.picture');
      return { complete: image.naturalWidth, box: image.getBoundingClientRect().toJSON() };
    });
    assert.equal(before.complete, 0, 'not loaded yet');
    release();
    await page.waitForFunction(() => document.querySelector('img.picture').naturalWidth > 0);
    const afterLoad = await page.evaluate(() => document.querySelector('img.picture').getBoundingClientRect().toJSON());
    assert.deepEqual(afterLoad, before.box, 'nothing moved when the picture came');
    const [top, bottom] = await pictures(page);
    assert.equal(top.loading, 'eager');
    assert.equal(bottom.loading, 'lazy');
    assert.ok(bottom.top > 844, `far below the fold: ${bottom.top}`);
    await done(page);
  });

  test('a picture that breaks after the check is a box of its size with its alt text', async () => {
    context = await browser.newContext({ ...phone, serviceWorkers: 'block' });
    // The check fetched the file; the <img> then finds it gone (replaced while the app runs).
    await context.route(/\/pictures\/welcome\.png$/, (route) =>
      (route.request().resourceType() === 'image' ? route.fulfill({ status: 404, body: '' }) : route.continue()));
    const page = await openApp(context, `${site.url}${example}`);
    await page.waitForFunction(() => { const image = document.querySelector('img.picture'); return image.complete; });
    const [banner] = await pictures(page);
    assert.deepEqual(banner.natural, [0, 0], 'not drawn');
    assert.equal(banner.alt, 'A phone with three lines of text on its screen');
    assert.ok(banner.box[0] > 300 && banner.box[0] <= 390 && Math.abs(banner.box[1] - banner.box[0] * 360 / 640) < 1,
      `its box: ${banner.box}`);
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth), 'nothing wider than the phone');
    await page.screenshot({ path: screenshotPath('example-broken-picture.png') });
    await done(page);
  });

  test('after one visit the content and its pictures start with no network', async () => {
    // Pictures of the content's own, beside it: the example's are files of the build, which the
    // worker keeps with the app whether the content's files are kept or not.
    const offline = await new Site({ 'mine.json': longScreenContent('mine') }, { mine: examplePictures }).start();
    context = await browser.newContext(phone);
    const page = await openApp(context, `${offline.url}?content=mine.json`);
    assert.equal(await heading(page), 'A long screen');
    // The worker keeps what the page read for the content once it is in charge.
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller) {
        await new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
      }
    });
    const files = ['/mine.json', '/mine/lessons.jpg', '/mine/welcome.png'];
    await pollPage(page, async () => (await (await caches.open('screens-content')).keys())
      .map((request) => new URL(request.url).pathname).sort(), (kept) => kept.join() === files.join(),
    { what: 'the content cache', timeout: 10000 });
    await offline.close();
    await page.reload();
    await waitForScreen(page, 'A long screen', { look: false });
    await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
    // From the worker's cache, but on a machine busy with other browsers a decode can take seconds.
    await page.waitForFunction(() => [...document.querySelectorAll('img.picture')].every((image) => image.naturalWidth > 0),
      null, { timeout: 15000, polling: 100 });
    await done(page);
  });
});
