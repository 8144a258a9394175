// scripts/serve's server (app/web/serve.py) as a browser meets it: the site's compressed copies
// sent where the browser takes gzip, with the headers a cache needs, a stale copy never, and no
// file outside the site's folder, whatever links point out of it.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, symlinkSync, utimesSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { gunzipSync } from 'node:zlib';
import { Site } from './harness.js';

/// The raw answer to a GET: status, headers and the bytes as sent.
function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

describe('the server of scripts/serve', () => {
  let site;
  let outside;

  before(async () => {
    outside = mkdtempSync(path.join(tmpdir(), 'screens-outside-'));
    writeFileSync(path.join(outside, 'secret.txt'), 'not part of the site');
    site = new Site();
    symlinkSync(path.join(outside, 'secret.txt'), path.join(site.dir, 'leads-out.txt'));
    symlinkSync(outside, path.join(site.dir, 'folder-out'));
    symlinkSync(path.join(site.dir, 'style.css'), path.join(site.dir, 'inside.css'));
    await site.start();
  });

  after(async () => {
    await site?.close();
    rmSync(outside, { recursive: true, force: true });
  });

  test('files are sent gzip-compressed where the browser takes it, as they are otherwise', async () => {
    const rows = [
      // path, Accept-Encoding, compressed, type
      ['', 'gzip, deflate, br', true, 'text/html'],
      ['index.html', 'br, gzip', true, 'text/html'],
      ['screens.wasm', 'gzip', true, 'application/wasm'],
      ['app.js', 'gzip', true, 'text/javascript'],
      ['app.js', '', false, 'text/javascript'],
      ['app.js', 'gzip;q=0, br', false, 'text/javascript'],
      ['style.css', 'identity', false, 'text/css'],
      ['icon-192.png', 'gzip', false, 'image/png'],
    ];
    for (const [file, encoding, compressed, type] of rows) {
      const answer = await get(`${site.url}${file}`, encoding ? { 'Accept-Encoding': encoding } : {});
      const what = `${file || '/'} with '${encoding}'`;
      assert.equal(answer.status, 200, what);
      assert.ok(answer.headers['content-type'].startsWith(type), `${what}: ${answer.headers['content-type']}`);
      assert.equal(answer.headers['content-encoding'], compressed ? 'gzip' : undefined, what);
      assert.equal(Number(answer.headers['content-length']), answer.body.length, what);
      const original = readFileSync(path.join(site.dir, file || 'index.html'));
      assert.ok((compressed ? gunzipSync(answer.body) : answer.body).equals(original), `${what}: the file's bytes`);
      if (!file.endsWith('.png')) assert.equal(answer.headers.vary, 'Accept-Encoding', `${what}: caches know it varies`);
    }
  });

  test('a compressed copy older than its file is not sent', async () => {
    const file = path.join(site.dir, 'style.css');
    writeFileSync(file, `${readFileSync(file, 'utf8')}\n/* changed after the build */\n`);
    const later = new Date(Date.now() + 5000);
    utimesSync(file, later, later);
    const answer = await get(`${site.url}style.css`, { 'Accept-Encoding': 'gzip' });
    assert.equal(answer.headers['content-encoding'], undefined);
    assert.match(answer.body.toString(), /changed after the build/);
  });

  test('nothing outside the site is served, not even through a link in it', async () => {
    for (const [file, status] of [['leads-out.txt', 404], ['folder-out/secret.txt', 404], ['inside.css', 200],
      ['..%2f..%2fetc%2fpasswd', 404], ['../../../etc/passwd', 404]]) {
      const answer = await get(`${site.url}${file}`);
      assert.equal(answer.status, status, file);
      assert.doesNotMatch(answer.body.toString(), /not part of the site|root:/, file);
    }
  });
});
