// Lighthouse (npm, pinned in tests/web/package-lock.json) on the built site as scripts/serve
// serves it (compressed), in Debian's chromium, with Lighthouse's default settings: a mobile
// phone, simulated slow 4G and a 4x slower processor. Prints the categories' scores and the
// paint figures of each run, then the medians (docs/performance.md, "Web app"). No test: the
// figures move with the machine's load.
//
//   node bench/web/lighthouse.js [--runs N] [--json FILE]   (after cmake --build --preset default)
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const require = createRequire(path.join(root, 'tests/web/package.json'));
const { Site, chromiumPath } = await import(path.join(root, 'tests/web/harness.js'));
const { default: lighthouse } = await import(require.resolve('lighthouse'));
const argument = (name) => process.argv[process.argv.indexOf(name) + 1];
const runs = Number(argument('--runs')) || 5;
const jsonFile = process.argv.includes('--json') ? argument('--json') : null;

/// Debian's chromium, headless, with a DevTools port for Lighthouse; a fresh profile each time.
async function startChromium() {
  const profile = mkdtempSync(path.join(tmpdir(), 'screens-lighthouse-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`, '--remote-debugging-port=0', 'about:blank'];
  if (process.getuid?.() === 0) args.unshift('--no-sandbox');
  const browser = spawn(chromiumPath(), args, { stdio: ['ignore', 'ignore', 'pipe'] });
  const port = await new Promise((resolve, reject) => {
    let seen = '';
    browser.stderr.on('data', (chunk) => {
      seen += chunk;
      const found = /DevTools listening on ws:\/\/[^:]+:(\d+)\//.exec(seen);
      if (found) resolve(Number(found[1]));
    });
    browser.on('exit', (code) => reject(new Error(`chromium ended (${code}): ${seen}`)));
  });
  return {
    port,
    async close() {
      browser.kill();
      await new Promise((resolve) => (browser.exitCode !== null ? resolve() : browser.on('exit', resolve)));
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

const categories = ['performance', 'accessibility', 'best-practices', 'seo'];
const figures = ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time', 'cumulative-layout-shift', 'speed-index'];
const site = await new Site().start();
const results = [];
try {
  for (let run = 0; run < runs; run++) {
    const chromium = await startChromium();
    try {
      const { lhr } = await lighthouse(site.url, { port: chromium.port, output: 'json', logLevel: 'error', onlyCategories: categories });
      const result = {
        version: lhr.lighthouseVersion,
        scores: Object.fromEntries(categories.map((name) => [name, Math.round(lhr.categories[name].score * 100)])),
        figures: Object.fromEntries(figures.map((name) => [name, lhr.audits[name].numericValue])),
        failed: categories.flatMap((name) => lhr.categories[name].auditRefs
          .filter((ref) => ref.weight > 0 && lhr.audits[ref.id].score !== null && lhr.audits[ref.id].score < 1)
          .map((ref) => `${name}: ${ref.id} (${lhr.audits[ref.id].displayValue ?? lhr.audits[ref.id].score})`)),
      };
      result.observed = lhr.audits.metrics?.details?.items?.[0];
      result.lcpElement = lhr.audits["largest-contentful-paint-element"]?.details?.items?.[0]?.items?.[0]?.node?.snippet;
      results.push(result);
      console.log(`run ${run + 1}: ${categories.map((name) => `${name} ${result.scores[name]}`).join(', ')}; ` +
        `FCP ${result.figures["first-contentful-paint"].toFixed(0)} ms, LCP ${result.figures["largest-contentful-paint"].toFixed(0)} ms (${result.lcpElement})`);
      for (const line of result.failed) console.log(`  below full marks: ${line}`);
    } finally {
      await chromium.close();
    }
  }
} finally {
  await site.close();
}

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
console.log(`\n## Lighthouse ${results[0].version}, mobile (its defaults), median of ${runs} runs\n`);
console.log('| Performance | Accessibility | Best Practices | SEO | FCP | LCP | TBT | CLS | Speed Index |');
console.log('|---:|---:|---:|---:|---:|---:|---:|---:|---:|');
const score = (name) => median(results.map((result) => result.scores[name]));
const figure = (name) => median(results.map((result) => result.figures[name]));
console.log(`| ${score('performance')} | ${score('accessibility')} | ${score('best-practices')} | ${score('seo')} | ` +
  `${(figure('first-contentful-paint') / 1000).toFixed(2)} s | ${(figure('largest-contentful-paint') / 1000).toFixed(2)} s | ` +
  `${figure('total-blocking-time').toFixed(0)} ms | ${figure('cumulative-layout-shift').toFixed(3)} | ${(figure('speed-index') / 1000).toFixed(2)} s |`);
if (jsonFile) writeFileSync(jsonFile, JSON.stringify(results, null, 2));
