// What the browser tests share: the site served on 127.0.0.1 and Debian's
// chromium (headless, driven by playwright-core), the terminal edition's game
// and replay for the same seed and keys (reference_game, built natively), and
// the helpers that play the page a key at a time whenever the game waits for one.
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serveSite } from './server.mjs';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const siteFolder = process.env.IH_SITE || join(root, 'build-web/site');
const referenceGame = process.env.IH_REFERENCE_GAME || join(root, 'build/reference_game');
export const artifacts = process.env.IH_ARTIFACTS || join(root, 'build-web');
export const SEED = 7;

// ---------------------------------------------------------------------------
// The terminal edition's game for the same seed and keys.

// A saved game that cannot be written: a folder where the file would go.
export const SAVE_FAILS = Symbol('the save fails');

export function reference(keys, savedGame) {
  const folder = mkdtempSync(join(tmpdir(), 'ih-reference-'));
  try {
    writeFileSync(join(folder, 'keys'), Buffer.from(keys, 'latin1'));
    if (savedGame === SAVE_FAILS) mkdirSync(join(folder, 'IHGAME.DAT'));
    else if (savedGame) writeFileSync(join(folder, 'IHGAME.DAT'), savedGame);
    execFileSync(referenceGame, [String(SEED), join(folder, 'keys'), folder]);
    const read = (name) => (existsSync(join(folder, name)) && statSync(join(folder, name)).isFile()
      ? readFileSync(join(folder, name)) : null);
    return {
      screen: read('screen.txt').toString('utf8'),
      colours: read('colours.txt').toString('latin1'),
      savedGame: read('IHGAME.DAT'),
      report: read('REPORT.TXT'),
    };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// ---------------------------------------------------------------------------
// The page.

// The site and the browser of a test file, from its first test to its last.
export const env = { site: null, browser: null };
export function useBrowser() {
  before(async () => {
    env.site = await serveSite(siteFolder);
    const executablePath = execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
    const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
    env.browser = await chromium.launch({ executablePath, args });
  });
  after(async () => {
    await env.browser?.close();
    env.site?.close();
  });
}

export async function openGame(context, options = {}) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  await page.goto(env.site.url + '?seed=' + (options.seed ?? SEED));
  await waitForKeyWait(page);
  return page;
}

export function waitForKeyWait(page) {
  return page.waitForSelector('#screen[aria-busy="false"]', { state: 'attached', timeout: 30000 });
}

export const namedKeys = { '\r': 'Enter', '\b': 'Backspace', '\x18': 'Control+KeyX', '\x03': 'Control+KeyC' };

// Types the keys one at a time, each when the game waits for a key.
export async function play(page, keys) {
  for (const key of keys) {
    await waitForKeyWait(page);
    if (namedKeys[key]) {
      await page.keyboard.press(namedKeys[key]);
    } else {
      await page.keyboard.type(key);
    }
  }
  await waitForKeyWait(page);
}

export const screenText = (page) => page.$eval('#screen', (screen) => screen.textContent);

// The colours of every cell, as the reference writes them: "FFB" a cell.
export function screenColours(page) {
  return page.$eval('#screen', (screen) =>
    [...screen.querySelectorAll('.row')]
      .map((row) =>
        [...row.children]
          .map((run) => {
            const [, fg, bg, blink] = run.className.match(/f(\d+) b(\d+)( k)?/);
            const cell =
              (Number(fg) + (blink ? 16 : 0)).toString(16).toUpperCase().padStart(2, '0') +
              Number(bg).toString(16).toUpperCase();
            return cell.repeat(run.textContent.length);
          })
          .join('') + '\n'
      )
      .join('')
  );
}

export async function assertSameScreen(page, expected) {
  assert.equal(await screenText(page), expected.screen);
  assert.equal(await screenColours(page), expected.colours);
}

export async function downloadOf(page, click) {
  const [download] = await Promise.all([page.waitForEvent('download'), click()]);
  return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
}

// ---------------------------------------------------------------------------
// A first year: seed 7, one human country (Ann) and one computer country.
// Each step is the keys and what the screen shows after them.

export const firstYear = [
  ['\rn\rn\r', 'How Many HUMAN Countries ? _'],
  ['5', 'How Many HUMAN Countries ? 5'],
  ['\b', 'How Many HUMAN Countries ? _'],
  ['1\r3', 'How Many COMPUTER Countries ? 3'],
  ['\x18', 'How Many COMPUTER Countries ? _'],
  ['1\rAnx', 'Name of HUMAN Country # 1  :  Anx_______'],
  ['\b', 'Name of HUMAN Country # 1  :  An________'],
  // The computer country's default name and strategy, the year's opening,
  // both annual reports, the tax rates and the food market's menu.
  ['n\r\r\r\r\r\r\r\r\r\r', 'How Much for the Population ?'],
  ['1795.', 'How Much for the Population ?   1,795,000'],
  ['\b', 'How Much for the Population ?     179,500'],
  ['\b', 'How Much for the Population ?      17,950'],
  ['\x18', 'How Much for the Population ?               \u2550'],
  ['1800.', 'How Much for the Population ?   1,800,000'],
  // No loan, the services and army defaults, nothing for research, defence,
  // equipment or the draft, no attack.
  ['\rn\r\r\r\r\r\r\r\r0\r0\r0\r0\r\r\r', 'Year 1 Summary.'],
];
export const firstYearKeys = firstYear.map(([keys]) => keys).join('');
export const printKeys = 'P';
export const saveKeys = 'SD\r';
export const continueKeys = 'C\r';
export const loadKeys = '\ry\ry\r\r';

// ---------------------------------------------------------------------------
// Replays: a recording of the terminal edition (tests/replays) uploaded with
// Replay file, played back by the game's own replay and compared with the
// terminal edition's replay of the same recording.

export const recordingFile = join(root, 'tests/replays/humans_and_computers.rec');

export function referenceReplay(recording, keys = '') {
  const folder = mkdtempSync(join(tmpdir(), 'ih-reference-'));
  try {
    writeFileSync(join(folder, 'game.rec'), recording);
    writeFileSync(join(folder, 'keys'), Buffer.from(keys, 'latin1'));
    execFileSync(referenceGame, ['--replay', join(folder, 'game.rec'), join(folder, 'keys'), folder]);
    const read = (name) => (existsSync(join(folder, name)) ? readFileSync(join(folder, name), 'utf8') : '');
    return { screen: read('screen.txt'), colours: read('colours.txt'), message: read('message.txt') };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

export const noticeText = (page) => page.$eval('#notice', (notice) => notice.textContent);

