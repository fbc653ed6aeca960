// The page around the game in headless chromium, where it goes beyond the
// game: the address's parameters, a browser that refuses to store a save,
// the checks of Load file, two tabs sharing the saved game, the reports kept
// over a reload, the temporary files of cut-short saves, and the layouts of a
// phone. Wherever the game's screen shows, it is compared with the terminal
// edition's for the same seed and keys (support.mjs).
//
//   node --test web/tests/
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  SAVE_FAILS, artifacts, assertSameScreen, downloadOf, env, firstYearKeys, loadKeys, noticeText, openGame, play,
  printKeys, reference, saveKeys, screenText, useBrowser, waitForKeyWait,
} from './support.mjs';

useBrowser();

let folder;
before(() => (folder = mkdtempSync(join(tmpdir(), 'ih-page-'))));
after(() => rmSync(folder, { recursive: true, force: true }));

function fileOf(name, bytes) {
  writeFileSync(join(folder, name), bytes);
  return join(folder, name);
}

const firstSave = () => reference(firstYearKeys + saveKeys).savedGame;
// Another good saved game: the same year with the human country named Bo.
const otherYearKeys = firstYearKeys.replace('1\rAnx\b', '1\rBox\b');
const otherSave = () => reference(otherYearKeys + saveKeys).savedGame;

const waitForNotice = (page, text) =>
  page.waitForFunction((text) => document.getElementById('notice').textContent.includes(text), text);

describe('the address', () => {
  // Each address, and what the bar says (a pattern, or '' for nothing).
  const cases = [
    ['?utm_source=news&fbclid=IwAR0x&seed=7', ''],
    ['?seed=7&printer=lp&tournament=3', ''],
    ['?seed=abc', /^\?seed=abc is left out \(bad value for --seed: 'abc' .*\)\. The game starts without it\.$/],
    ['?seed=', /^\?seed= is left out \(.*\)\. The game starts without it\.$/],
    ['?seed=99999999999&utm_medium=x', /^\?seed=99999999999 is left out/],
  ];
  for (const [address, said] of cases) {
    test(`${address}: the game starts${said ? ', and the bar says what was left out' : ''}`, async () => {
      const context = await env.browser.newContext();
      const page = await context.newPage();
      await page.goto(env.site.url + address);
      await waitForKeyWait(page);
      if (said) {
        assert.match(await noticeText(page), said);
        assert.match(await screenText(page), /IMPERIAL HELM PLUS/);
      } else {
        assert.equal(await noticeText(page), '');
        // Seed 7, as the address says: the same first year as the terminal's.
        await play(page, firstYearKeys);
        await assertSameScreen(page, reference(firstYearKeys));
      }
      await context.close();
    });
  }
});

// The browser's storage refuses every write while window.refuseStorage is set,
// as it does when the disk or the quota is full: the transaction is aborted.
async function refusingContext() {
  const context = await env.browser.newContext();
  await context.addInitScript(() => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      const request = put.apply(this, args);
      if (window.refuseStorage) this.transaction.abort();
      return request;
    };
  });
  return context;
}

describe('a browser that refuses to store', () => {
  test('a save shows the game\'s disk error and goes back to the menu; the previous save stays', async () => {
    const context = await refusingContext();
    const page = await openGame(context);
    await page.setInputFiles('#load-input', fileOf('IHGAME.DAT', firstSave()));
    await waitForNotice(page, 'saved game now');
    await play(page, otherYearKeys);
    await page.evaluate(() => (window.refuseStorage = true));
    // The game's disk error shows for a moment, then the menu is back as after
    // the terminal edition's failed save (a folder where the file would go).
    await page.evaluate(() => {
      new MutationObserver(() => {
        if (document.getElementById('screen').textContent.includes('Disk Error. Save not completed.')) {
          window.diskError = true;
        }
      }).observe(document.getElementById('screen'), { subtree: true, childList: true, characterData: true });
    });
    await play(page, saveKeys);
    assert.equal(await page.evaluate(() => window.diskError), true);
    await assertSameScreen(page, reference(otherYearKeys + saveKeys, SAVE_FAILS));
    await play(page, 'C\r');
    await assertSameScreen(page, reference(otherYearKeys + saveKeys + 'C\r', SAVE_FAILS));

    const saved = await downloadOf(page, () => page.click('#save-file'));
    assert.ok(saved.bytes.equals(firstSave()), 'the save before is the saved game');
    await page.evaluate(() => (window.refuseStorage = false));
    await page.reload();
    await play(page, loadKeys);
    await assertSameScreen(page, reference(loadKeys, firstSave()));
    await context.close();
  });

  test('Load file says that the file was not kept, and the saved game stays', async () => {
    const context = await refusingContext();
    const page = await openGame(context);
    await page.setInputFiles('#load-input', fileOf('IHGAME.DAT', firstSave()));
    await waitForNotice(page, 'saved game now');
    await page.evaluate(() => (window.refuseStorage = true));
    page.on('dialog', (dialog) => dialog.accept());
    await page.setInputFiles('#load-input', fileOf('OTHER.DAT', otherSave()));
    await waitForNotice(page, 'Could not keep OTHER.DAT');
    assert.match(await noticeText(page), /the browser refused to store it .*The saved game is as it was\.$/);
    const saved = await downloadOf(page, () => page.click('#save-file'));
    assert.ok(saved.bytes.equals(firstSave()));
    await context.close();
  });
});

describe('Load file', () => {
  test('a file that the game\'s reader refuses changes nothing, and the bar says why', async () => {
    const context = await env.browser.newContext();
    const page = await openGame(context);
    await page.setInputFiles('#load-input', fileOf('IHGAME.DAT', firstSave()));
    await waitForNotice(page, 'saved game now');
    // A photo, a text, an empty file and a saved game cut short.
    const photo = Buffer.alloc(4000, 0);
    photo.set([0xff, 0xd8, 0xff, 0xe0], 0);
    const cases = [
      ['PHOTO.JPG', photo, /the game's reader refuses it/],
      ['NOTES.DAT', Buffer.from('not a saved game\r\n'), /the game's reader refuses it/],
      ['EMPTY.DAT', Buffer.alloc(0), /it is empty/],
      ['CUT.DAT', firstSave().subarray(0, 300), /the game's reader refuses it/],
    ];
    for (const [name, bytes, why] of cases) {
      await page.setInputFiles('#load-input', fileOf(name, bytes));
      await waitForNotice(page, name + ' is not loaded');
      assert.match(await noticeText(page), why, name);
      assert.match(await noticeText(page), /The saved game is as it was\.$/, name);
    }
    const saved = await downloadOf(page, () => page.click('#save-file'));
    assert.ok(saved.bytes.equals(firstSave()));
    await context.close();
  });

  test('replacing a saved game asks first: No keeps it, Yes replaces it', async () => {
    const context = await env.browser.newContext();
    const page = await openGame(context);
    await page.setInputFiles('#load-input', fileOf('IHGAME.DAT', firstSave()));
    await waitForNotice(page, 'saved game now');
    let asked = '';
    page.once('dialog', (dialog) => ((asked = dialog.message()), dialog.dismiss()));
    await page.setInputFiles('#load-input', fileOf('OTHER.DAT', otherSave()));
    await waitForNotice(page, 'OTHER.DAT is not loaded');
    assert.match(asked, /Replace the saved game with OTHER\.DAT\?/);
    assert.ok((await downloadOf(page, () => page.click('#save-file'))).bytes.equals(firstSave()));

    page.once('dialog', (dialog) => dialog.accept());
    await page.setInputFiles('#load-input', fileOf('OTHER.DAT', otherSave()));
    await waitForNotice(page, 'OTHER.DAT is the saved game now');
    await page.reload();
    await play(page, loadKeys);
    await assertSameScreen(page, reference(loadKeys, otherSave()));
    await context.close();
  });
});

test('two tabs: each is told of the other while it is open, and a recall finds the save the other tab made', async () => {
  const context = await env.browser.newContext();
  const first = await openGame(context);
  const second = await openGame(context);
  for (const page of [first, second]) await waitForNotice(page, 'open in another tab');
  await play(first, firstYearKeys + saveKeys);
  await play(second, loadKeys);
  await assertSameScreen(second, reference(loadKeys, firstSave()));
  // Once the other tab is closed, the bar no longer says so.
  await first.close({ runBeforeUnload: true });
  await second.waitForFunction(() => document.getElementById('notice').textContent === '');
  await context.close();
});

test('printed reports are still there after a reload, until they are forgotten', async () => {
  const context = await env.browser.newContext();
  const page = await openGame(context);
  await play(page, firstYearKeys + printKeys);
  await page.reload();
  await waitForKeyWait(page);
  assert.equal(await page.textContent('#reports-button'), 'Reports (1)');
  await page.click('#reports-button');
  const report = await downloadOf(page, () => page.click('#report-list li button:text("Save REPORT.TXT")'));
  assert.ok(report.bytes.equals(reference(firstYearKeys + printKeys).report));
  await page.click('#reports-forget');
  await page.reload();
  await waitForKeyWait(page);
  assert.equal(await page.isDisabled('#reports-button'), true);
  await context.close();
});

test('the temporary files of saves cut short are removed; a recent one and files of other names stay', async () => {
  const context = await env.browser.newContext();
  const page = await openGame(context);
  const storedNames = () =>
    page.evaluate(
      () =>
        new Promise((resolve) => {
          const open = indexedDB.open('/game');
          open.onsuccess = () => {
            const keys = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
            keys.onsuccess = () =>
              resolve(keys.result.filter((key) => key.startsWith('/game/')).map((key) => key.slice(6)).sort());
          };
        })
    );
  await page.evaluate(
    () =>
      new Promise((resolve) => {
        const open = indexedDB.open('/game');
        open.onsuccess = () => {
          const transaction = open.result.transaction('FILE_DATA', 'readwrite');
          const store = transaction.objectStore('FILE_DATA');
          const file = (age) => ({ timestamp: new Date(Date.now() - age), mode: 0o100644, contents: new Uint8Array(3) });
          store.put(file(3600e3), '/game/IHGAME.DAT.tmp-abcdefgh01');
          store.put(file(0), '/game/IHGAME.DAT.tmp-recent0123');
          store.put(file(3600e3), '/game/IHGAME.DAT.tmp-mine');
          store.put(file(3600e3), '/game/NOTES.TXT');
          transaction.oncomplete = resolve;
        };
      })
  );
  await page.reload();
  await waitForKeyWait(page);
  for (let tries = 0; tries < 50 && (await storedNames()).includes('IHGAME.DAT.tmp-abcdefgh01'); tries++) {
    await page.waitForTimeout(100);
  }
  assert.deepEqual(await storedNames(), ['IHGAME.DAT.tmp-mine', 'IHGAME.DAT.tmp-recent0123', 'NOTES.TXT']);
  await context.close();
});

describe('a phone', () => {
  const boxes = (page) =>
    page.evaluate(() => {
      const box = (selector) => {
        const { left, top, right, bottom, width, height } = document.querySelector(selector).getBoundingClientRect();
        return { left, top, right, bottom, width, height };
      };
      const keys = [...document.querySelectorAll('#keypad button')].map((key) => key.getBoundingClientRect());
      return {
        screen: box('#frame'),
        area: box('#screen-area'),
        keypad: box('#keypad'),
        keysBottom: Math.max(...keys.map((key) => key.bottom)),
        keysRight: Math.max(...keys.map((key) => key.right)),
        smallestKey: Math.min(...keys.map((key) => Math.min(key.width, key.height))),
      };
    });
  const phone = (width, height) =>
    env.browser.newContext({ viewport: { width, height }, hasTouch: true, isMobile: true });
  const near = (a, b, what) => assert.ok(Math.abs(a - b) <= 1.5, `${what}: ${a} and ${b}`);

  test('in landscape the keypad is beside the screen, which gets the largest 4:3 box left', async () => {
    const context = await phone(844, 390);
    const page = await openGame(context);
    const { screen, area, keypad, keysBottom, keysRight, smallestKey } = await boxes(page);
    assert.ok(keypad.left >= screen.right, 'the keypad is to the right of the screen');
    near(screen.width / screen.height, 4 / 3, 'the screen is 4:3');
    assert.ok(Math.abs(screen.height - area.height) <= 1.5 || Math.abs(screen.width - area.width) <= 1.5,
      'the screen fills the height or the width left to it');
    assert.ok(screen.height >= 300, `the screen is ${screen.width} x ${screen.height}`);
    assert.ok(keysBottom <= 390 && keysRight <= 844, 'every key is on the screen');
    assert.ok(smallestKey >= 36, `keys of ${smallestKey} px at least`);
    await page.screenshot({ path: join(artifacts, 'phone-landscape.png') });
    await context.close();
  });

  test('upright the keypad fills what would be black bands; H shows the history chart', async () => {
    const context = await phone(390, 844);
    const page = await openGame(context);
    const { screen, area, keypad, keysBottom, smallestKey } = await boxes(page);
    near(screen.width, 390, 'the screen is as wide as the phone');
    near(area.height, screen.height, 'no band above or below the screen');
    near(keypad.bottom, 844, 'the keypad reaches the bottom');
    assert.ok(keysBottom <= 844);
    assert.ok(smallestKey >= 48, `keys of ${smallestKey} px at least`);
    await play(page, firstYearKeys);
    await page.tap('#keypad button:text-is("H")');
    await waitForKeyWait(page);
    const chart = reference(firstYearKeys + 'H');
    assert.match(chart.screen, /History:/);
    await assertSameScreen(page, chart);
    await page.screenshot({ path: join(artifacts, 'phone-portrait.png') });
    await context.close();
  });
});
