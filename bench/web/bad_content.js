// What a content file of 16 MB whose every object is wrong (1.6 million objects, 3.2 million
// errors) costs the web app in headless chromium: the time from navigation start to its first
// error shown, the lines shown, and the page's JavaScript heap then. No test: it prints figures
// and asserts nothing.
//
//   node bench/web/bad_content.js [--loads N]     (after cmake --build --preset default)
import path from 'node:path';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const { Site, launch, phone } = await import(path.join(root, 'tests/web/harness.js'));
const { errorsContent } = await import(path.join(root, 'tests/web/fixtures.js'));
const loads = Number(process.argv[process.argv.indexOf('--loads') + 1]) || 5;
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

const text = errorsContent();
const site = await new Site({ 'errors.json': text }).start();
const browser = await launch();
try {
  const shown = [];
  let lines = 0;
  let heap = 0;
  for (let i = 0; i < loads; i++) {
    const context = await browser.newContext({ ...phone, serviceWorkers: 'block' });
    const page = await context.newPage();
    await page.goto(`${site.url}?content=errors.json`);
    await page.locator('#message-lines .line').first().waitFor({ timeout: 600_000 });
    // From the navigation's start to the moment the lines were in the page.
    shown.push(await page.evaluate(() => performance.now()));
    lines = await page.locator('#message-lines .line').count();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const { metrics } = await cdp.send('Performance.getMetrics');
    heap = metrics.find((m) => m.name === 'JSHeapUsedSize')?.value ?? NaN;
    await context.close();
  }
  console.log(`| content file | ${(text.length / 1e6).toFixed(1)} MB, 3.2 million errors |`);
  console.log('|---|---:|');
  console.log(`| navigation start to the errors shown (median of ${loads}) | ${median(shown).toFixed(0)} ms |`);
  console.log(`| lines shown, each its own element | ${lines} |`);
  console.log(`| JavaScript heap used then | ${(heap / 1e6).toFixed(1)} MB |`);
} finally {
  await browser.close();
  await site.close();
}
