// The web app's figures (docs/performance.md, "Web app"): what a phone downloads on its first
// visit, compressed as a server sends it; the time from navigation start to the first screen
// in headless chromium on 127.0.0.1, in parts; a frame's core work in WebAssembly beside the
// native figure of the same loops (build/bin/bench_web_frames); and what runs while idle.
// No test: it prints figures and asserts nothing.
//
//   node bench/web/run.js [--loads N]     (after cmake --build --preset default)
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const { Site, countFramesAndTimers, launch, phone, settings, sleep } = await import(path.join(root, 'tests/web/harness.js'));
const loads = Number(process.argv[process.argv.indexOf('--loads') + 1]) || 15;
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const kb = (bytes) => (bytes / 1000).toFixed(1);

// [1] Download: every file of the site (the service worker fetches them all on the first visit).
console.log('## Download on the first visit (every file of build/web)\n');
console.log('| file | bytes | gzip -9 | brotli -q 11 |\n|---|---:|---:|---:|');
const totals = { raw: 0, gzip: 0, brotli: 0 };
for (const file of readdirSync(settings.site).sort()) {
  const bytes = readFileSync(path.join(settings.site, file));
  const gzip = gzipSync(bytes, { level: 9 }).length;
  const brotli = brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
  // A server sends a file compressed only when that makes it smaller (PNGs are compressed already).
  const sent = { gzip: Math.min(gzip, bytes.length), brotli: Math.min(brotli, bytes.length) };
  totals.raw += bytes.length;
  totals.gzip += sent.gzip;
  totals.brotli += sent.brotli;
  console.log(`| ${file} | ${bytes.length} | ${sent.gzip} | ${sent.brotli} |`);
}
console.log(`| **all** | ${kb(totals.raw)} KB | ${kb(totals.gzip)} KB | ${kb(totals.brotli)} KB |\n`);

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
  console.log(`| download | navigation start | the page, its style, script, loader and module received | ${m.download.toFixed(1)} |`);
  console.log(`| compile | all received (and app.js running) | createScreens() resolved | ${m.module.toFixed(1)} |`);
  console.log(`| content | createScreens() resolved | app.start() returned: the content made, its first screen built | ${m.started.toFixed(1)} |`);
  console.log(`| first frame | app.start() returned | the first screen's buttons in the page | ${m.drawn.toFixed(1)} |`);
  console.log(`| **navigation start to first screen** | | | **${m.total.toFixed(1)}** (90th percentile ${p90(parts.total).toFixed(1)}) |`);
  console.log(`| (first contentful paint) | navigation start | | ${m.paint.toFixed(1)} |\n`);

  // [3] Frames: the loops of bench/web/frames.cpp, through the module in the page.
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  await page.goto(site.url);
  await page.waitForFunction(() => performance.getEntriesByName('screens:drawn').length > 0);
  const wasm = await page.evaluate(async () => {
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
  const native = Object.fromEntries(execFileSync(nativeBin, { encoding: 'utf8' }).trim().split('\n')
    .map((line) => line.split(' ')).map(([name, ns]) => [name, Number(ns)]));
  console.log('## A frame\'s core work: WebAssembly in chromium beside native (ns a frame, median of 7 runs)\n');
  console.log('| workload | native | WebAssembly | ratio | WebAssembly, one call from JavaScript a frame | ratio |');
  console.log('|---|---:|---:|---:|---:|---:|');
  for (const name of Object.keys(native)) {
    const inside = wasm.inside[name];
    console.log(`| ${name} | ${native[name].toFixed(1)} | ${inside.toFixed(1)} | ${(inside / native[name]).toFixed(2)} | ` +
      `${wasm[name].toFixed(1)} | ${(wasm[name] / native[name]).toFixed(2)} |`);
  }
  await context.close();

  // [4] Idle: what runs in 5 s with nothing held, after a screen change.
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
