// The web edition in a real browser: Debian's chromium, headless, driven by
// playwright-core, loading the site from a local static server. Every game is
// played with a fixed seed, a key at a time whenever the game waits for one,
// and compared with the terminal edition's game for the same seed and keys
// (reference_game, built natively): screens, colours, the saved game and the
// printed report must be the same to the byte.
//
//   node --test web/tests/browser.test.mjs
// Needs build-web/site (scripts/web.sh) and build/reference_game; where they
// are can be changed with IH_SITE and IH_REFERENCE_GAME. Screenshots go to
// IH_ARTIFACTS (default build-web/).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serveSite } from './server.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const siteFolder = process.env.IH_SITE || join(root, 'build-web/site');
const referenceGame = process.env.IH_REFERENCE_GAME || join(root, 'build/reference_game');
const artifacts = process.env.IH_ARTIFACTS || join(root, 'build-web');
const SEED = 7;

// ---------------------------------------------------------------------------
// The terminal edition's game for the same seed and keys.

function reference(keys, savedGame) {
  const folder = mkdtempSync(join(tmpdir(), 'ih-reference-'));
  try {
    writeFileSync(join(folder, 'keys'), Buffer.from(keys, 'latin1'));
    if (savedGame) writeFileSync(join(folder, 'IHGAME.DAT'), savedGame);
    execFileSync(referenceGame, [String(SEED), join(folder, 'keys'), folder]);
    const read = (name) => (existsSync(join(folder, name)) ? readFileSync(join(folder, name)) : null);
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

let site;
let browser;

before(async () => {
  site = await serveSite(siteFolder);
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  browser = await chromium.launch({ executablePath, args });
});

after(async () => {
  await browser?.close();
  site?.close();
});

async function openGame(context, options = {}) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  await page.goto(site.url + '?seed=' + (options.seed ?? SEED));
  await waitForKeyWait(page);
  return page;
}

function waitForKeyWait(page) {
  return page.waitForSelector('#screen[aria-busy="false"]', { state: 'attached', timeout: 30000 });
}

const namedKeys = { '\r': 'Enter', '\b': 'Backspace', '\x18': 'Control+KeyX', '\x03': 'Control+KeyC' };

// Types the keys one at a time, each when the game waits for a key.
async function play(page, keys) {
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

const screenText = (page) => page.$eval('#screen', (screen) => screen.textContent);

// The colours of every cell, as the reference writes them: "FFB" a cell.
function screenColours(page) {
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

async function assertSameScreen(page, expected) {
  assert.equal(await screenText(page), expected.screen);
  assert.equal(await screenColours(page), expected.colours);
}

async function downloadOf(page, click) {
  const [download] = await Promise.all([page.waitForEvent('download'), click()]);
  return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
}

// ---------------------------------------------------------------------------
// A first year: seed 7, one human country (Ann) and one computer country.
// Each step is the keys and what the screen shows after them.

const firstYear = [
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
const firstYearKeys = firstYear.map(([keys]) => keys).join('');
const printKeys = 'P';
const saveKeys = 'SD\r';
const continueKeys = 'C\r';
const loadKeys = '\ry\ry\r\r';

describe('a first year in the page', () => {
  let context;
  let page;
  before(async () => {
    context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    page = await openGame(context);
  });
  after(() => context.close());

  test('the title screen is the terminal edition\'s, cell by cell', async () => {
    await assertSameScreen(page, reference(''));
    await page.screenshot({ path: join(artifacts, 'title.png') });
  });

  test('the new-game dialogue and a human turn, with Backspace, Ctrl+X and "." in the fields, reach the year summary', async () => {
    for (const [keys, shown] of firstYear) {
      await play(page, keys);
      assert.ok((await screenText(page)).includes(shown), `after ${JSON.stringify(keys)}: ${shown}`);
    }
    await assertSameScreen(page, reference(firstYearKeys));
  });

  test('P prints the year report: REPORT.TXT and the print dialogue', async () => {
    const expected = reference(firstYearKeys + printKeys);
    await play(page, printKeys);
    await assertSameScreen(page, expected);
    await page.click('#reports-button');
    const report = await downloadOf(page, () => page.click('#report-list li button:text("Save REPORT.TXT")'));
    assert.equal(report.name, 'REPORT.TXT');
    assert.ok(report.bytes.equals(expected.report), 'the same bytes as the terminal edition prints');

    await page.evaluate(() => {
      window.print = () => (window.printed = document.getElementById('print-sheet').textContent);
    });
    await page.click('#report-list li button:text("Print")');
    const printed = await page.evaluate(() => window.printed);
    assert.equal(printed, expected.report.toString('latin1').replaceAll('\r\n', '\n'));
    await page.click('#reports-close');
    await page.emulateMedia({ media: 'print' });
    await page.screenshot({ path: join(artifacts, 'report-page.png') });
    await page.emulateMedia({ media: 'screen' });
  });

  test('S saves the game: Save file downloads the terminal edition\'s IHGAME.DAT', async () => {
    const expected = reference(firstYearKeys + printKeys + saveKeys);
    await play(page, saveKeys);
    await assertSameScreen(page, expected);
    const saved = await downloadOf(page, () => page.click('#save-file'));
    assert.equal(saved.name, 'IHGAME.DAT');
    assert.ok(saved.bytes.equals(expected.savedGame), 'the same bytes as the terminal edition saves');
  });

  test('the game goes on into the next year', async () => {
    await play(page, continueKeys);
    await assertSameScreen(page, reference(firstYearKeys + printKeys + saveKeys + continueKeys));
  });

  test('after a reload the saved game is still there and loads into the next year', async () => {
    const saved = reference(firstYearKeys + printKeys + saveKeys).savedGame;
    await page.reload();
    await waitForKeyWait(page);
    await play(page, loadKeys);
    assert.ok((await screenText(page)).includes('Year  2'));
    await assertSameScreen(page, reference(loadKeys, saved));
    assert.deepEqual(page.errors, []);
  });
});

describe('the keyboard', () => {
  test('Ctrl+C shows the message of the Ctrl+Alt+Del trap, never copies, and the game goes on', async () => {
    const context = await browser.newContext();
    const page = await openGame(context);
    await page.evaluate(() => {
      window.copied = false;
      document.addEventListener('copy', () => (window.copied = true));
    });
    await page.keyboard.press('Control+KeyC');
    await page.waitForFunction(() =>
      document.getElementById('screen').textContent.split('\n')[19].includes('Sorry Olum')
    );
    await waitForKeyWait(page);
    await assertSameScreen(page, reference('\x03'));
    await play(page, '\r');
    await assertSameScreen(page, reference('\x03\r'));
    assert.equal(await page.evaluate(() => window.copied), false);
    await context.close();
  });

  test('the touch keypad plays the game on a phone', async () => {
    const context = await browser.newContext({
      viewport: { width: 390, height: 844 },
      hasTouch: true,
      isMobile: true,
    });
    const page = await openGame(context);
    assert.ok(await page.isVisible('#keypad'));
    const tap = async (label) => {
      await waitForKeyWait(page);
      await page.tap(`#keypad button:text-is("${label}")`);
    };
    for (const label of ['Enter', 'N', 'Enter', 'N', 'Enter', '5', '\u232b', '1', 'Enter', '3', 'Ctrl+X', '1', 'Enter']) {
      await tap(label);
    }
    // The country's name from the device's keyboard, which ABC brings up.
    await tap('ABC');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'letters');
    for (const key of ['A', 'n', 'n', 'Backspace', 'Enter']) {
      await waitForKeyWait(page);
      await page.keyboard.press(key);
    }
    await waitForKeyWait(page);
    await assertSameScreen(page, reference('\rN\rN\r5\b1\r3\x181\rAnn\b\r'));
    await page.screenshot({ path: join(artifacts, 'phone.png') });
    await context.close();
  });
});

test('key presses reach the game as the bytes a terminal (xterm) sends, which its decoder reads', async () => {
  // The page with the game's side of the seam taken over by the test.
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.addInitScript(() => {
    Object.defineProperty(window, 'ImperialHelm', {
      set() {},
      get: () => (options) => {
        window.seam = options.page;
        return new Promise(() => {});
      },
    });
  });
  await page.goto(site.url);
  await page.waitForFunction(() => window.seam !== undefined);
  const cases = [
    ['Enter', '\r'],
    ['Backspace', '\x7f'],
    ['Control+KeyX', '\x18'],
    ['Control+KeyC', '\x03'],
    ['Control+Space', '\0'],
    ['Escape', '\x1b'],
    ['ArrowUp', '\x1b[A'],
    ['Control+ArrowLeft', '\x1b[1;5D'],
    ['Home', '\x1b[H'],
    ['End', '\x1b[F'],
    ['Delete', '\x1b[3~'],
    ['PageDown', '\x1b[6~'],
    ['F3', '\x1bOR'],
    ['Shift+F4', '\x1b[1;2S'],
    ['F5', '\x1b[15~'],
    ['Alt+F10', '\x1b[21;3~'],
    ['F12', '\x1b[24~'],
    ['Alt+KeyX', '\x1bx'],
    ['Shift', ''],
    ['.', '.'],
    ['é', 'Ã©'],
  ];
  for (const [key, bytes] of cases) {
    if (/^[\x00-\x7f]$/.test(key) || key.length > 1) {
      await page.keyboard.press(key);
    } else {
      // A character beyond the US layout, as another keyboard sends it.
      await page.evaluate((key) => window.dispatchEvent(new KeyboardEvent('keydown', { key })), key);
    }
    const taken = [];
    for (let press; (press = await page.evaluate(() => window.seam.takeInput()?.join(','))) !== undefined; ) {
      taken.push(press);
    }
    const expected = [...bytes].map((c) => c.charCodeAt(0)).join(',');
    assert.equal(taken.at(-1), expected, key);
  }
  // The screen reader's keys (reader.js) stay with the page, and Tab goes on
  // to the bar (Ctrl alone is still an empty press, as always).
  for (const key of ['F1', 'F2', 'Control+KeyR', 'Tab']) {
    await page.keyboard.press(key);
    const taken = [];
    for (let press; (press = await page.evaluate(() => window.seam.takeInput()?.join(','))) !== undefined; ) {
      if (press !== '') taken.push(press);
    }
    assert.deepEqual(taken, [], key);
  }
  await page.keyboard.press('Meta+KeyC');
  assert.equal(await page.evaluate(() => window.seam.takeInput()), null, 'Meta stays with the browser');
  await context.close();
});

describe('Load file', () => {
  test('an uploaded saved game is the one the game recalls; a broken one is refused by its reader', async () => {
    const saved = reference(firstYearKeys + printKeys + saveKeys).savedGame;
    const context = await browser.newContext();
    const page = await openGame(context);
    const folder = mkdtempSync(join(tmpdir(), 'ih-upload-'));
    try {
      writeFileSync(join(folder, 'IHGAME.DAT'), saved);
      await page.setInputFiles('#load-input', join(folder, 'IHGAME.DAT'));
      await page.waitForFunction(() => document.getElementById('notice').textContent.includes('saved game now'));
      await play(page, loadKeys);
      await assertSameScreen(page, reference(loadKeys, saved));

      const broken = Buffer.from('not a saved game\r\n');
      writeFileSync(join(folder, 'BROKEN.DAT'), broken);
      await page.reload();
      await waitForKeyWait(page);
      await page.setInputFiles('#load-input', join(folder, 'BROKEN.DAT'));
      await page.waitForFunction(() => document.getElementById('notice').textContent.includes('BROKEN.DAT'));
      await play(page, loadKeys);
      const expected = reference(loadKeys, broken);
      assert.ok(expected.screen.includes('An ERROR has occurred'));
      await assertSameScreen(page, expected);
    } finally {
      rmSync(folder, { recursive: true, force: true });
      await context.close();
    }
  });
});

// ---------------------------------------------------------------------------
// Replays: a recording of the terminal edition (tests/replays) uploaded with
// Replay file, played back by the game's own replay and compared with the
// terminal edition's replay of the same recording.

const recordingFile = join(root, 'tests/replays/humans_and_computers.rec');

function referenceReplay(recording, keys = '') {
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

const noticeText = (page) => page.$eval('#notice', (notice) => notice.textContent);

describe('Replay file', () => {
  let context;
  let folder;
  before(async () => {
    context = await browser.newContext();
    folder = mkdtempSync(join(tmpdir(), 'ih-replay-'));
  });
  after(async () => {
    rmSync(folder, { recursive: true, force: true });
    await context.close();
  });

  // Uploads the recording on a page opened at the address's options; the page
  // starts again with it.
  async function replay(name, recording, options) {
    const page = await context.newPage();
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(error.message));
    await page.goto(site.url + options);
    await waitForKeyWait(page);
    writeFileSync(join(folder, name), recording);
    await Promise.all([page.waitForEvent('load'), page.setInputFiles('#replay-input', join(folder, name))]);
    return page;
  }

  test('a whole recorded game plays back as fast as possible to the terminal edition\'s last screen', async () => {
    const recording = readFileSync(recordingFile);
    const page = await replay('whole.rec', recording, '?speed=0');
    await page.waitForFunction(() => document.getElementById('notice').textContent === 'The game has ended.');
    const expected = referenceReplay(recording);
    assert.equal(expected.message, '');
    assert.match(expected.screen, /Year 6 Summary/);
    await assertSameScreen(page, expected);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('where a recording ends the player takes over and plays on', async () => {
    // The recording up to a key of the second year; the next key is the player's.
    const lines = readFileSync(recordingFile, 'latin1').split('\n');
    const cut = lines.findIndex((line) => line.startsWith('year 1 ')) + 3;
    const nextKey = String.fromCharCode(Number(lines[cut].split(' ')[3]));
    const recording = Buffer.from(lines.slice(0, cut).join('\n') + '\n', 'latin1');
    const page = await replay('cut.rec', recording, '?speed=0');
    const handedOver = referenceReplay(recording);
    assert.match(handedOver.screen, /End of the recording: you play on from here\./);
    await assertSameScreen(page, handedOver);
    await play(page, nextKey);
    const playedOn = referenceReplay(recording, nextKey);
    assert.doesNotMatch(playedOn.screen, /End of the recording/);
    await assertSameScreen(page, playedOn);
    await page.close();
  });

  test('a damaged recording is refused with the replay\'s own message', async () => {
    // One key of the title's dialogue changed, its line's checksum left as it was.
    const lines = readFileSync(recordingFile, 'latin1').split('\n');
    const damagedAt = lines.findIndex((line) => line.startsWith('key 0 0 50 0 '));
    lines[damagedAt] = lines[damagedAt].replace('key 0 0 50 0', 'key 0 0 51 0');
    const recording = Buffer.from(lines.join('\n'), 'latin1');
    const page = await replay('damaged.rec', recording, '?speed=0');
    await page.waitForFunction(() => document.getElementById('notice').textContent.startsWith('Cannot start'));
    const { message } = referenceReplay(recording);
    const readerSays = message.slice(message.indexOf("': ") + 3);
    assert.ok(readerSays.length > 0, message);
    assert.equal(await noticeText(page), `Cannot start: cannot replay '/recordings/damaged.rec': ${readerSays}.`);
    await page.close();
  });

  test('at the recorded pace, q stops the replay and the page says so', async () => {
    const page = await replay('paced.rec', readFileSync(recordingFile), '?speed=0.05');
    await page.waitForFunction(() => document.getElementById('screen').textContent.trim() !== '');
    await page.keyboard.press('q');
    await page.waitForFunction(() => document.getElementById('notice').textContent.startsWith('The game has ended'));
    assert.match(await noticeText(page), /^The game has ended: the replay of '\/recordings\/paced\.rec' was stopped (in year \d+|at the start of the game)\.$/);
    await page.close();
  });
});
