// The web edition in a real browser: Debian's chromium, headless, driven by
// playwright-core, loading the site from a local static server. Every game is
// played with a fixed seed, a key at a time whenever the game waits for one,
// and compared with the terminal edition's game for the same seed and keys
// (reference_game, built natively): screens, colours, the saved game and the
// printed report must be the same to the byte.
//
//   node --test web/tests/
// Needs build-web/site (scripts/web.sh) and build/reference_game; where they
// are can be changed with IH_SITE and IH_REFERENCE_GAME. Screenshots go to
// IH_ARTIFACTS (default build-web/). The page's own behaviour beyond the
// game (storage, tabs, the address, layouts, loading) is tested in page.test.mjs.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  artifacts, assertSameScreen, continueKeys, downloadOf, env, firstYear, firstYearKeys, loadKeys,
  noticeText, openGame, play, printKeys, recordingFile, reference, referenceReplay, root, saveKeys,
  screenText, useBrowser, waitForKeyWait,
} from './support.mjs';
import { watchTheReplay, watched } from './replay_watch.mjs';

useBrowser();

describe('a first year in the page', () => {
  let context;
  let page;
  before(async () => {
    context = await env.browser.newContext({ viewport: { width: 1280, height: 800 } });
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
    const context = await env.browser.newContext();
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
    const context = await env.browser.newContext({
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
  const context = await env.browser.newContext();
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
  await page.goto(env.site.url);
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
  test('an uploaded saved game is the one the game recalls', async () => {
    const saved = reference(firstYearKeys + printKeys + saveKeys).savedGame;
    const context = await env.browser.newContext();
    const page = await openGame(context);
    const folder = mkdtempSync(join(tmpdir(), 'ih-upload-'));
    try {
      writeFileSync(join(folder, 'IHGAME.DAT'), saved);
      await page.setInputFiles('#load-input', join(folder, 'IHGAME.DAT'));
      await page.waitForFunction(() => document.getElementById('notice').textContent.includes('saved game now'));
      await play(page, loadKeys);
      await assertSameScreen(page, reference(loadKeys, saved));
    } finally {
      rmSync(folder, { recursive: true, force: true });
      await context.close();
    }
  });
});

describe('Replay file', () => {
  let context;
  let folder;
  before(async () => {
    context = await env.browser.newContext();
    folder = mkdtempSync(join(tmpdir(), 'ih-replay-'));
  });
  after(async () => {
    rmSync(folder, { recursive: true, force: true });
    await context.close();
  });

  // Uploads the recording on a page opened at the address's options; the page
  // starts again with it.
  async function replay(name, recording, options, init) {
    const page = await context.newPage();
    if (init) await page.addInitScript(init);
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(error.message));
    await page.goto(env.site.url + options);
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

  test('a damaged recording is refused with the replay\'s own message before the page starts again: the game goes on', async () => {
    // One key of the title's dialogue changed, its line's checksum left as it was.
    const lines = readFileSync(recordingFile, 'latin1').split('\n');
    const damagedAt = lines.findIndex((line) => line.startsWith('key 0 0 50 0 '));
    lines[damagedAt] = lines[damagedAt].replace('key 0 0 50 0', 'key 0 0 51 0');
    const recording = Buffer.from(lines.join('\n'), 'latin1');
    const page = await context.newPage();
    await page.goto(env.site.url + '?seed=7');
    await play(page, '\rn\r');
    await page.evaluate(() => (window.notReloaded = true));
    writeFileSync(join(folder, 'damaged.rec'), recording);
    await page.setInputFiles('#replay-input', join(folder, 'damaged.rec'));
    await page.waitForFunction(() => document.getElementById('notice').textContent.startsWith('Cannot replay'));
    const { message } = referenceReplay(recording);
    const readerSays = message.slice(message.indexOf("': ") + 3);
    assert.ok(readerSays.length > 0, message);
    assert.equal(
      await noticeText(page),
      `Cannot replay damaged.rec: cannot replay '/recordings/damaged.rec': ${readerSays}.`
    );
    assert.equal(await page.evaluate(() => window.notReloaded), true);
    await assertSameScreen(page, reference('\rn\r'));

    // A good one asks before it ends the game in progress; No keeps it.
    writeFileSync(join(folder, 'good.rec'), readFileSync(recordingFile));
    page.once('dialog', (dialog) => dialog.dismiss());
    await page.setInputFiles('#replay-input', join(folder, 'good.rec'));
    await page.waitForTimeout(500);
    assert.equal(await page.evaluate(() => window.notReloaded), true);
    await play(page, 'n\r');
    await assertSameScreen(page, reference('\rn\rn\r'));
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

  // A long game as fast as possible: the page stays responsive while it
  // plays. The years the screen shows at its animation frames are the frames
  // a viewer sees, and each one means the page gave the browser its event
  // loop back. The browser's reports of tasks over 50 ms are printed as a
  // figure, not checked: how long a task takes depends on the machine and
  // what else it runs.
  const longRecording = join(root, 'tests/replays/nine_computers_200_years.rec');

  test('a 200-year recording at ?speed=0 hands the browser its event loop back: its years are seen along the way', async () => {
    const page = await replay('long.rec', readFileSync(longRecording), '?speed=0', watchTheReplay);
    await page.waitForFunction(() => document.getElementById('notice').textContent.startsWith('The game has ended'), null, {
      timeout: 60000,
    });
    assert.equal(await noticeText(page), 'The game has ended.');
    const watch = await watched(page);
    // Frames reach the screen along the way, not only the last one.
    assert.ok(watch.years.length >= 3, `years seen: ${watch.years}`);
    const seconds = (watch.ended - watch.started) / 1000;
    const longest = Math.max(0, ...watch.longTasks);
    console.log(
      `# 200 years replayed in ${seconds.toFixed(3)} s (${(200 / seconds).toFixed(0)} years/s), ` +
        `${watch.years.length} years seen, ${watch.longTasks.length} tasks over 50 ms (longest ${longest.toFixed(0)} ms)`
    );
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('at ?speed=0 Space pauses the replay, - slows it while paused and Esc stops it', async () => {
    const page = await replay('steered.rec', readFileSync(longRecording), '?speed=0', watchTheReplay);
    await page.waitForFunction(() => window.replayWatch.years.size >= 2, null, { timeout: 60000 });
    await page.keyboard.press('Space');
    await page.waitForFunction(() => document.getElementById('screen').textContent.includes('Replay paused (as fast as possible)'));
    const pausedAt = await screenText(page);
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(await screenText(page), pausedAt, 'the replay stands still while paused');
    await page.keyboard.press('-');
    await page.waitForFunction(() => document.getElementById('screen').textContent.includes('Replay paused (x64)'));
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.getElementById('notice').textContent.startsWith('The game has ended'));
    assert.match(await noticeText(page), /^The game has ended: the replay of '\/recordings\/steered\.rec' was stopped in year \d+\.$/);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
