// Figures of the web edition (benchmarks, not tests): what the page transfers
// (as sent, compressed, and raw), the time from navigation to the title screen in headless
// chromium on 127.0.0.1, the processor time of the page while the game waits
// for a key, and game years per second of all-computer games in the page
// against the native build.
//
//   node web/tests/figures.mjs
// Needs build-web/site, build-web/bench/game_years_web.* (scripts/web.sh tests)
// and build/imperial_helm_bench.
import { execFileSync } from 'node:child_process';
import { existsSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serveLikePlay, serveSite } from './server.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const siteFolder = join(root, 'build-web/site');
const benchFolder = join(root, 'build-web/bench');
const kb = (bytes) => (bytes / 1024).toFixed(1) + ' KiB';
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const server = await serveLikePlay(siteFolder);
const siteUrl = server.url;

const executablePath = execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
const browser = await chromium.launch({ executablePath, args });

// What a first visit transfers, as chromium reports it: each file's body as
// sent (compressed) and as used (keys.html and the font's licence only on demand).
{
  const page = await browser.newPage();
  await page.goto(siteUrl + '?seed=7');
  await page.waitForSelector('#screen[aria-busy="false"]', { state: 'attached' });
  const entries = await page.evaluate(() =>
    [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')].map((entry) => ({
      name: new URL(entry.name).pathname.slice(1) || 'index.html',
      sent: entry.encodedBodySize,
      raw: entry.decodedBodySize,
    }))
  );
  console.log('transfer of a first visit through web/serve.py (body as sent, and as used):');
  let sent = 0;
  let raw = 0;
  for (const entry of entries) {
    sent += entry.sent;
    raw += entry.raw;
    console.log(`  ${entry.name.padEnd(34)} ${kb(entry.sent).padStart(9)} ${kb(entry.raw).padStart(9)}`);
  }
  console.log(`  ${'total'.padEnd(34)} ${kb(sent).padStart(9)} ${kb(raw).padStart(9)}  (${sent} and ${raw} bytes)`);
  const gzipped = entries.reduce((sum, entry) => {
    const file = join(siteFolder, entry.name);
    return sum + (existsSync(file + '.gz') ? statSync(file + '.gz').size : statSync(file).size);
  }, 0);
  console.log(`  the same with gzip only (a browser that takes no brotli): ${kb(gzipped)} (${gzipped} bytes)`);
  await page.close();
}

// Navigation to the title screen: from the start of the navigation to the
// first frame that shows the title's prompt, in fresh contexts (nothing cached).
const titleTimes = [];
for (let run = 0; run < 7; run++) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.addInitScript(() => {
    new MutationObserver((changes, observer) => {
      const screen = document.getElementById('screen');
      if (screen && screen.textContent.includes('Press <Enter> to Continue.')) {
        window.titleAt = performance.now();
        observer.disconnect();
      }
    }).observe(document, { subtree: true, childList: true, characterData: true });
  });
  await page.goto(siteUrl + '?seed=7');
  await page.waitForFunction(() => window.titleAt !== undefined);
  titleTimes.push(await page.evaluate(() => window.titleAt));
  await context.close();
}
console.log(`navigation to the title screen: median ${median(titleTimes).toFixed(0)} ms ` +
  `(min ${Math.min(...titleTimes).toFixed(0)}, max ${Math.max(...titleTimes).toFixed(0)}, 7 cold loads)`);

// The page waiting at the title: main-thread busy time over 10 seconds.
{
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(siteUrl + '?seed=7');
  await page.waitForSelector('#screen[aria-busy="false"]', { state: 'attached' });
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const metric = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    const value = (name) => metrics.find((m) => m.name === name).value;
    return { task: value('TaskDuration'), script: value('ScriptDuration'), layout: value('LayoutCount') };
  };
  const before = await metric();
  const seconds = 10;
  await page.waitForTimeout(seconds * 1000);
  const afterwards = await metric();
  console.log(`idle page (waiting for a key, ${seconds} s): main thread busy ` +
    `${((100 * (afterwards.task - before.task)) / seconds).toFixed(2)} %, script ` +
    `${((100 * (afterwards.script - before.script)) / seconds).toFixed(3)} %, ` +
    `${afterwards.layout - before.layout} layouts`);
  await context.close();
}

// Game years per second: the native benchmark, then the same games in wasm
// under node and in a page.
const native = JSON.parse(
  execFileSync(join(root, 'build/imperial_helm_bench'), [
    '--benchmark_format=json',
    '--benchmark_min_time=2',
    '--benchmark_filter=/9$',
  ]).toString()
).benchmarks.find((run) => run.name.endsWith('/9')).years_per_second;
const underNode = execFileSync('node', ['--no-experimental-fetch', join(benchFolder, 'game_years_web.js')]).toString().trim();
writeFileSync(
  join(benchFolder, 'index.html'),
  '<!doctype html><meta charset="utf-8"><title>game years</title><pre id="out"></pre>' +
    '<script>var Module = { print: (line) => { document.getElementById("out").textContent += line; } };</script>' +
    '<script src="game_years_web.js"></script>\n'
);
const bench = await serveSite(benchFolder);
const page = await browser.newPage();
await page.goto(bench.url);
await page.waitForFunction(() => document.getElementById('out').textContent.includes('years_per_second'), null, {
  timeout: 60000,
});
const inPage = await page.$eval('#out', (out) => out.textContent.trim());
console.log(`game years per second, nine computer countries: native ${native.toFixed(0)}; ` +
  `wasm under node ${underNode.split(' ')[1]}; wasm in the page ${inPage.split(' ')[1]}`);
console.log(`  (page: ${inPage})`);
bench.close();

await browser.close();
server.close();
