// The web app's figures (docs/performance.md, "Web app"): what a phone downloads on its first
// visit, compressed as a server sends it; the time from navigation start to the first screen
// in headless chromium on 127.0.0.1, in parts; a frame's core work in WebAssembly beside the
// native figure of the same loops (build/bin/bench_web_frames), the two taking turns in one
// run; the page's main thread in a frame of a hold on the largest built-in screen; and what
// runs while idle. No test: it prints figures and asserts nothing.
//
//   node bench/web/run.js [--loads N] [--rounds N]     (after cmake --build --preset default)
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const { Finger, Site, centreOf, countFramesAndTimers, launch, phone, settings, sleep } = await import(path.join(root, 'tests/web/harness.js'));
const option = (name, otherwise) => Number(process.argv[process.argv.indexOf(name) + 1]) || otherwise;
const loads = option('--loads', 15);
const rounds = option('--rounds', 5);
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const kb = (bytes) => (bytes / 1000).toFixed(1);

// [1] Download: every file of the site (the service worker fetches them all on the first visit).
console.log('## Download on the first visit (every file of build/web)\n');
console.log('| file | bytes | as served (the build\'s FILE.gz) | gzip -9 | brotli -q 11 |\n|---|---:|---:|---:|---:|');
const totals = { raw: 0, served: 0, gzip: 0, brotli: 0 };
const siteFiles = readdirSync(settings.site, { withFileTypes: true })
  .filter((entry) => entry.isFile() && !entry.name.endsWith('.gz')).map((entry) => entry.name).sort();
for (const file of siteFiles) {
  const bytes = readFileSync(path.join(settings.site, file));
  const gz = path.join(settings.site, `${file}.gz`);
  const served = existsSync(gz) ? statSync(gz).size : bytes.length;
  totals.served += served;
  const gzip = gzipSync(bytes, { level: 9 }).length;
  const brotli = brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
  // A server sends a file compressed only when that makes it smaller (PNGs are compressed already).
  const sent = { gzip: Math.min(gzip, bytes.length), brotli: Math.min(brotli, bytes.length) };
  totals.raw += bytes.length;
  totals.gzip += sent.gzip;
  totals.brotli += sent.brotli;
  console.log(`| ${file} | ${bytes.length} | ${served} | ${sent.gzip} | ${sent.brotli} |`);
}
console.log(`| **all** | ${kb(totals.raw)} KB | ${kb(totals.served)} KB | ${kb(totals.gzip)} KB | ${kb(totals.brotli)} KB |\n`);

// The frame loops as WebAssembly (app/web/CMakeLists.txt builds them beside the site).
const benchDir = path.resolve(settings.site, '../wasm/bin');
const site = await new Site({
  'bench_web_frames.js': readFileSync(path.join(benchDir, 'bench_web_frames.js')),
  'bench_web_frames.wasm': readFileSync(path.join(benchDir, 'bench_web_frames.wasm')),
}).start();
const browser = await launch();
try {
  // [2] Start-up: a first visit each time (a new context: no HTTP cache, no service worker).
  const parts = { download: [], module: [], started: [], drawn: [], paint: [] };
  const files = ['index.html', 'style.css', 'app.js', 'screens.js', 'screens.wasm'];
  for (let i = 0; i < loads; i++) {
    const context = await browser.newContext({ ...phone, serviceWorkers: 'block' });
    const page = await context.newPage();
    await page.goto(site.url);
    await page.waitForFunction(() => performance.getEntriesByName('screens:drawn').length > 0);
    await sleep(100);
    const t = await page.evaluate((names) => {
      const mark = (name) => performance.getEntriesByName(name)[0].startTime;
      const ends = [performance.getEntriesByType('navigation')[0].responseEnd, ...performance.getEntriesByType('resource')
        .filter((r) => names.some((name) => r.name.endsWith(`/${name}`))).map((r) => r.responseEnd)];
      const paint = performance.getEntriesByName('first-contentful-paint')[0];
      return { download: Math.max(...ends), script: mark('screens:script'), module: mark('screens:module'),
        started: mark('screens:started'), drawn: mark('screens:drawn'), paint: paint?.startTime ?? NaN };
    }, files);
    parts.download.push(t.download);
    parts.module.push(t.module - Math.max(t.download, t.script));
    parts.started.push(t.started - t.module);
    parts.drawn.push(t.drawn - t.started);
    parts.paint.push(t.paint);
    parts.total ??= [];
    parts.total.push(t.drawn);
    await context.close();
  }
  const m = Object.fromEntries(Object.entries(parts).map(([key, list]) => [key, median(list)]));
  const p90 = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length * 0.9)];
  console.log(`## From navigation start to the first screen (median of ${loads} first visits)\n`);
  console.log('| part | from | to | ms |\n|---|---|---|---:|');
  console.log(`| download | navigation start | the page, its style, script, loader and module received (the module asked for after the first paint) | ${m.download.toFixed(1)} |`);
  console.log(`| compile | all received (and app.js running) | createScreens() resolved | ${m.module.toFixed(1)} |`);
  console.log(`| content | createScreens() resolved | app.start() returned: the content made, its first screen built | ${m.started.toFixed(1)} |`);
  console.log(`| first frame | app.start() returned | the module's first screen in the page, taking presses | ${m.drawn.toFixed(1)} |`);
  console.log(`| **navigation start to the app taking presses** | | | **${m.total.toFixed(1)}** (90th percentile ${p90(parts.total).toFixed(1)}) |`);
  console.log(`| **the first screen in sight** (first contentful paint: the page as built) | navigation start | | **${m.paint.toFixed(1)}** |\n`);

  // [3] Frames: the loops of bench/web/frames.cpp, through the module in the page.
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  await page.goto(site.url);
  await page.waitForFunction(() => performance.getEntriesByName('screens:drawn').length > 0);
  // One round: the loops from JavaScript, then inside the module; the native ones run between
  // rounds, so that both see the machine as it is at that moment.
  const wasmRound = () => page.evaluate(async () => {
    const { default: create } = await import(new URL('screens.js', location.href));
    const module = await create();
    const dt = Math.fround(1 / 60);
    const time = (framesPerRun, run) => {
      const figures = [];
      for (let i = 0; i < 7; i++) {
        const start = performance.now();
        run();
        figures.push(((performance.now() - start) * 1e6) / framesPerRun);
      }
      return figures.sort((a, b) => a - b)[3];
    };
    const frames = 2000000;
    const out = {};
    let app = new module.App();
    app.start('ltr_00');
    out.idle_frame_ltr_00 = time(frames, () => { for (let i = 0; i < frames; i++) app.frame(dt); });
    app.delete();
    app = new module.App();
    app.start('ltr_00');
    app.press(app.find('ltr_01'));
    out.hold_frame_ltr_00 = time(frames, () => { for (let i = 0; i < frames; i++) app.frame(0); });
    app.delete();
    app = new module.App();
    app.start('main_menu');
    const changes = 20000;
    out.screen_change = time(2 * changes, () => {
      for (let i = 0; i < changes; i++) {
        const id = app.find('ltr_00');
        app.press(id);
        app.release(id);
        app.activate(id);
        app.frame(dt);
        app.back();
        app.frame(dt);
        app.takeEvents();
      }
    });
    app.delete();
    // The same loops with no call across from JavaScript: bench/web/frames.cpp as WebAssembly.
    const lines = [];
    const { default: createBench } = await import(new URL('bench_web_frames.js', location.href));
    await createBench({ print: (line) => lines.push(line) });
    out.inside = Object.fromEntries(lines.map((line) => line.split(' ')).map(([name, ns]) => [name, Number(ns)]));
    return out;
  });
  const nativeBin = path.join(path.dirname(settings.screens), 'bench_web_frames');
  const nativeRound = () => Object.fromEntries(execFileSync(nativeBin, { encoding: 'utf8' }).trim().split('\n')
    .map((line) => line.split(' ')).map(([name, ns]) => [name, Number(ns)]));
  const taken = [];
  for (let round = 0; round < rounds; round++) {
    const native = nativeRound();
    const wasm = await wasmRound();
    taken.push({ native, inside: wasm.inside, js: wasm });
  }
  console.log(`## A frame's core work: WebAssembly in chromium beside native, taking turns (${rounds} rounds)\n`);
  console.log('ns a frame, the median of the rounds (each round\'s figure the median of 7 runs); the ratios, of');
  console.log('each round with its own native figure, as the lowest and highest of the rounds\n');
  console.log('| workload | native | WebAssembly | ratio | WebAssembly, one call from JavaScript a frame | ratio |');
  console.log('|---|---:|---:|---:|---:|---:|');
  const span = (list) => `${Math.min(...list).toFixed(2)}–${Math.max(...list).toFixed(2)}`;
  for (const name of Object.keys(taken[0].native)) {
    const of = (part) => taken.map((round) => round[part][name]);
    const ratios = (part) => taken.map((round) => round[part][name] / round.native[name]);
    console.log(`| ${name} | ${median(of('native')).toFixed(1)} | ${median(of('inside')).toFixed(1)} | ${span(ratios('inside'))} | ` +
      `${median(of('js')).toFixed(1)} | ${span(ratios('js'))} |`);
  }
  await context.close();

  // [4] A frame of a hold in the page: the main thread's work in each frame while a finger
  // holds a control of ltr_00 (28 hold controls, the largest built-in screen): the page's frame
  // callback (the core's frame, the progress drawn) and the style and layout it causes, forced
  // at its end. Holds of 0.4 s, let go before they fire.
  const holdContext = await browser.newContext({ ...phone, serviceWorkers: 'block' });
  await holdContext.addInitScript(() => {
    window.frameMs = [];
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => request((time) => {
      const start = performance.now();
      callback(time);
      void document.body.offsetHeight; // the style and layout that the frame made necessary
      window.frameMs.push(performance.now() - start);
    });
  });
  const holdPage = await holdContext.newPage();
  await holdPage.goto(`${site.url}?start=ltr_00`);
  await holdPage.waitForFunction(() => performance.getEntriesByName('screens:drawn').length > 0);
  const finger = new Finger(holdPage);
  const at = await centreOf(holdPage, 'ltr_03');
  await holdPage.evaluate(() => { window.frameMs.length = 0; });
  for (let i = 0; i < 20; i++) {
    await finger.down(at);
    await sleep(400);
    await finger.up();
    await sleep(150);
  }
  const frameMs = (await holdPage.evaluate(() => window.frameMs)).sort((a, b) => a - b);
  const quantile = (q) => frameMs[Math.min(frameMs.length - 1, Math.floor(frameMs.length * q))];
  console.log(`\n## The page's main thread in a frame of a hold on ltr_00 (${frameMs.length} frames of 20 holds)\n`);
  // The page's clock is coarsened to 0.1 ms (with jitter) in a page that is not cross-origin
  // isolated: the mean of many frames is the finer figure.
  const mean = frameMs.reduce((sum, ms) => sum + ms, 0) / frameMs.length;
  console.log('| mean | median | 90th percentile | 99th percentile | largest |\n|---:|---:|---:|---:|---:|');
  console.log(`| ${mean.toFixed(3)} ms | ${quantile(0.5).toFixed(1)} ms | ${quantile(0.9).toFixed(1)} ms | ${quantile(0.99).toFixed(1)} ms | ${frameMs.at(-1).toFixed(1)} ms |\n`);
  await holdContext.close();

  // [5] Idle: what runs in 5 s with nothing held, after a screen change.
  const idle = await browser.newContext({ ...phone, serviceWorkers: 'block' });
  await countFramesAndTimers(idle);
  const idlePage = await idle.newPage();
  await idlePage.goto(`${site.url}?start=ltr_00`);
  await idlePage.waitForFunction(() => performance.getEntriesByName('screens:drawn').length > 0);
  await idlePage.keyboard.press('Escape');
  await sleep(1000);
  const before = await idlePage.evaluate(() => ({ ...window.calls }));
  const cpu0 = await idlePage.evaluate(() => performance.now());
  await sleep(5000);
  const after = await idlePage.evaluate(() => ({ ...window.calls }));
  console.log(`## Idle (5 s on main_menu after a back key, ${(await idlePage.evaluate(() => performance.now())) - cpu0 | 0} ms)\n`);
  console.log(`frames requested: ${after.frames - before.frames}, timers set: ${after.timers - before.timers}`);
  await idle.close();
} finally {
  await browser.close();
  await site.close();
}
