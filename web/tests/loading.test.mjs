// Where the page cannot run the game, or cannot take a recording, it says
// why: without JavaScript or WebAssembly, when a file of the site is missing,
// from file://, and for a recording too large to replay or to hold for the
// page's restart (the game on the screen goes on).
//
//   node --test web/tests/
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  assertSameScreen, env, noticeText, openGame, play, recordingFile, reference, root, useBrowser,
} from './support.mjs';

useBrowser();

const siteFolder = process.env.IH_SITE || join(root, 'build-web/site');
const problemText = (page) => page.$eval('#problem', (problem) => (problem.hidden ? '' : problem.textContent));

describe('a page that cannot run the game says why', () => {
  // How the page is opened, and what it says.
  const cases = [
    ['without WebAssembly', { init: () => delete window.WebAssembly }, /it has no WebAssembly/],
    ['when its WebAssembly is missing (404)', { missing: /\.wasm$/ }, /The game could not be loaded \(.*\): reload the page/],
    ['when its program is missing (404)', { missing: /imperial-helm\.[0-9a-f]+\.js$/ }, /The game's program did not load/],
    ['from a file (file://)', { file: true }, /cannot run from a file \(file:\/\/\)/],
  ];
  for (const [name, how, said] of cases) {
    test(name, async () => {
      const context = await env.browser.newContext();
      const page = await context.newPage();
      if (how.init) await page.addInitScript(how.init);
      if (how.missing) await page.route(how.missing, (route) => route.fulfill({ status: 404, body: '' }));
      await page.goto(how.file ? pathToFileURL(join(siteFolder, 'index.html')).href : env.site.url);
      await page.waitForFunction(() => !document.getElementById('problem').hidden, null, { timeout: 15000 });
      assert.match(await problemText(page), said);
      assert.match(await noticeText(page), said);
      assert.equal(await page.isVisible('#problem'), true);
      await context.close();
    });
  }

  test('without JavaScript', async () => {
    const context = await env.browser.newContext({ javaScriptEnabled: false });
    const page = await context.newPage();
    await page.goto(env.site.url);
    assert.match(await page.innerText('body'), /This page needs JavaScript to run the game/);
    await context.close();
  });
});

describe('a recording that the page cannot take', () => {
  let folder;
  before(() => (folder = mkdtempSync(join(tmpdir(), 'ih-loading-'))));
  after(() => rmSync(folder, { recursive: true, force: true }));

  async function refused(context, name, bytes, said) {
    const page = await openGame(context);
    await play(page, '\rn\r');
    await page.evaluate(() => (window.notReloaded = true));
    // Yes to ending the game on the screen for the replay.
    page.on('dialog', (dialog) => dialog.accept());
    writeFileSync(join(folder, name), bytes);
    await page.setInputFiles('#replay-input', join(folder, name));
    await page.waitForFunction(() => document.getElementById('notice').textContent.startsWith('Cannot replay'));
    assert.match(await noticeText(page), said);
    assert.doesNotMatch(await noticeText(page), /QuotaExceededError|Failed to execute/);
    assert.equal(await page.evaluate(() => window.notReloaded), true, 'the page did not start again');
    await play(page, 'n\r');
    await assertSameScreen(page, reference('\rn\rn\r'));
  }

  test('over 4 MiB: too large to replay here', async () => {
    const context = await env.browser.newContext();
    await refused(context, 'huge.rec', Buffer.alloc((4 << 20) + 1, 0x20),
      /^Cannot replay huge\.rec: it is too large to replay here \(4 MiB at most\)\.$/);
    await context.close();
  });

  test('a good one that the tab\'s storage cannot hold for the restart: the page says so plainly', async () => {
    const context = await env.browser.newContext();
    // A browser whose session storage is nearly full, as near 4 MiB it is in some.
    await context.addInitScript(() => {
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (String(value).length > 10000) {
          throw new DOMException("Failed to execute 'setItem' on 'Storage': exceeded the quota.", 'QuotaExceededError');
        }
        return setItem.call(this, key, value);
      };
    });
    await refused(context, 'good.rec', readFileSync(recordingFile),
      /^Cannot replay good\.rec: this browser would not hold its \d+ KB for the page's restart \(the tab's storage is full\); a shorter recording may go\.$/);
    await context.close();
  });
});
