// How fast the page replays a 200-year recording at ?speed=0 (a benchmark,
// not a test): years a second from the first year shown to the end, the
// longest task the browser reports (tasks over 50 ms), and how many
// different years were seen at animation frames. Several sites (builds) are
// measured in turn, alternated, a few rounds, in one headless chromium.
//
//   node web/tests/replay_rate.mjs [--rounds N] [--profile FILE] [site folder ...]
// (build-web/site unless told). --profile writes the main thread's CPU profile
// of the first site's first replay, for chromium's DevTools.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { watchTheReplay } from './replay_watch.mjs';
import { serveSite } from './server.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const args = process.argv.slice(2);
let rounds = 3;
let profileFile = null;
const sites = [];
while (args.length > 0) {
  const arg = args.shift();
  if (arg === '--rounds') rounds = Number(args.shift());
  else if (arg === '--profile') profileFile = args.shift();
  else sites.push(resolve(arg));
}
if (sites.length === 0) sites.push(join(root, 'build-web/site'));
if (!(rounds >= 1)) {
  console.error('replay_rate: --rounds takes a number of 1 or more');
  process.exit(2);
}

const recording = join(root, 'tests/replays/nine_computers_200_years.rec');
const folder = mkdtempSync(join(tmpdir(), 'ih-replay-rate-'));
writeFileSync(join(folder, 'long.rec'), readFileSync(recording));


const executablePath = execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
const browser = await chromium.launch({
  executablePath,
  args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
});
const servers = await Promise.all(sites.map((site) => serveSite(site)));

async function replayOnce(server, profile) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.addInitScript(watchTheReplay);
  await page.goto(server.url + '?speed=0');
  await page.waitForSelector('#screen[aria-busy="false"]', { state: 'attached', timeout: 30000 });
  let session = null;
  if (profile) {
    session = await context.newCDPSession(page);
    await session.send('Profiler.enable');
    await session.send('Profiler.start');
  }
  await Promise.all([page.waitForEvent('load'), page.setInputFiles('#replay-input', join(folder, 'long.rec'))]);
  await page.waitForFunction(() => window.replayWatch && window.replayWatch.ended !== null, null, { timeout: 120000 });
  if (session) {
    const { profile: result } = await session.send('Profiler.stop');
    writeFileSync(profile, JSON.stringify(result));
  }
  const watch = await page.evaluate(() => ({ ...window.replayWatch, years: window.replayWatch.years.size }));
  await context.close();
  const seconds = (watch.ended - watch.started) / 1000;
  return {
    yearsPerSecond: 200 / seconds,
    longest: watch.longTasks.length ? Math.max(...watch.longTasks) : 0,
    longTasks: watch.longTasks.length,
    seen: watch.years,
  };
}

try {
  for (let round = 1; round <= rounds; round++) {
    for (let i = 0; i < sites.length; i++) {
      const r = await replayOnce(servers[i], round === 1 && i === 0 ? profileFile : null);
      console.log(
        `round ${round} ${sites[i]}: ${r.yearsPerSecond.toFixed(0)} years/s, ` +
          `${r.longTasks} tasks over 50 ms (longest ${r.longest.toFixed(0)} ms), ${r.seen} years seen`
      );
    }
  }
} finally {
  for (const server of servers) server.close();
  await browser.close();
  rmSync(folder, { recursive: true, force: true });
}
