// The site as ./play --web serves it (web/serve.py): every file the page
// loads under a name with its content's hash, cached for good, index.html
// revalidated, the compressed copies sent to a browser that accepts them,
// and a first visit in headless chromium under 150 KB as sent.
//
//   node --test web/tests/
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { request } from 'node:http';
import { join } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';
import { serveLikePlay } from './server.mjs';
import { root } from './support.mjs';

const siteFolder = process.env.IH_SITE || join(root, 'build-web/site');
let server;
let url;
before(async () => {
  server = await serveLikePlay(siteFolder);
  url = server.url;
});
after(() => server?.close());

function get(path, headers = {}) {
  return new Promise((resolve, reject) => {
    request(url + path, { headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    })
      .on('error', reject)
      .end();
  });
}

const index = () => readFileSync(join(siteFolder, 'index.html'), 'utf8');
const loadedByIndex = () => [...index().matchAll(/(?:href|src)="([^":]+\.(?:js|css|wasm|woff2))"/g)].map((m) => m[1]);

test('every file the page loads has a hashed name; the program names its WebAssembly by its hashed name', () => {
  const names = loadedByIndex();
  assert.equal(names.length, 5, names.join(' '));
  for (const name of names) assert.match(name, /\.[0-9a-f]{12}\.[a-z0-9]+$/);
  const program = names.find((name) => name.startsWith('imperial-helm.') && name.endsWith('.js'));
  const wasm = names.find((name) => name.endsWith('.wasm'));
  assert.ok(readFileSync(join(siteFolder, program), 'utf8').includes(`"${wasm}"`));
});

test('caching: hashed files for good, index.html revalidated', async () => {
  assert.equal((await get('')).headers['cache-control'], 'no-cache');
  assert.equal((await get('index.html')).headers['cache-control'], 'no-cache');
  assert.equal((await get('keys.html')).headers['cache-control'], 'no-cache');
  for (const name of loadedByIndex()) {
    const response = await get(name);
    assert.equal(response.status, 200, name);
    assert.equal(response.headers['cache-control'], 'public, max-age=31536000, immutable', name);
  }
  const modified = (await get('index.html')).headers['last-modified'];
  assert.equal((await get('index.html', { 'If-Modified-Since': modified })).status, 304);
});

test('the compressed copy the browser accepts, and the file itself for one that accepts none', async () => {
  const wasm = loadedByIndex().find((name) => name.endsWith('.wasm'));
  const original = readFileSync(join(siteFolder, wasm));
  const cases = [
    ['gzip, deflate, br', 'br', brotliDecompressSync],
    ['gzip', 'gzip', gunzipSync],
    ['br;q=0, gzip', 'gzip', gunzipSync],
    ['', undefined, (body) => body],
  ];
  for (const [accepted, coding, decode] of cases) {
    const response = await get(wasm, { 'Accept-Encoding': accepted });
    assert.equal(response.headers['content-encoding'], coding, accepted);
    assert.equal(response.headers['content-type'], 'application/wasm');
    assert.equal(response.headers.vary, 'Accept-Encoding');
    assert.ok(decode(response.body).equals(original), accepted);
  }
});

test('a first visit in chromium is under 150 KB as sent', async () => {
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  const browser = await chromium.launch({ executablePath, args });
  try {
    const page = await browser.newPage();
    await page.goto(url + '?seed=7');
    await page.waitForSelector('#screen[aria-busy="false"]', { state: 'attached' });
    const sent = await page.evaluate(() =>
      [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')].reduce(
        (sum, entry) => sum + entry.encodedBodySize, 0)
    );
    assert.ok(sent < 150000, `${sent} bytes`);
  } finally {
    await browser.close();
  }
});
