// The page as a screen reader meets it, read through the DevTools protocol's
// accessibility tree in headless chromium: the live log and the labelled
// input after each key, the drawn screen left out of the tree, no animation
// with reduced motion, and no horizontal scrolling at 200 % zoom.
//
//   node --test web/tests/reader.test.mjs
// Needs build-web/site (scripts/web.sh); IH_SITE names another folder.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serveSite } from './server.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const siteFolder = process.env.IH_SITE || join(root, 'build-web/site');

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

function waitForKeyWait(page) {
  return page.waitForSelector('#screen[aria-busy="false"]', { state: 'attached', timeout: 30000 });
}

async function openGame(context) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  await page.goto(site.url + '?seed=5');
  await waitForKeyWait(page);
  return page;
}

// What the accessibility tree holds: the log's lines, the input's name, and
// whether the drawn screen is left out.
async function readTree(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('DOM.enable');
  await cdp.send('Accessibility.enable');
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  const byId = new Map(nodes.map((node) => [node.nodeId, node]));
  const text = (node) => {
    if (node.role?.value === 'StaticText') return node.name?.value ?? '';
    return (node.childIds ?? []).map((id) => text(byId.get(id) ?? {})).join('');
  };
  const log = nodes.find((node) => node.role?.value === 'log' && !node.ignored);
  const lines = (log?.childIds ?? []).map((id) => text(byId.get(id))).filter((line) => line !== '');
  const input = nodes.find(
    (node) => node.role?.value === 'textbox' && !node.ignored && node.name?.value !== 'Letters for the game'
  );
  const { root: document } = await cdp.send('DOM.getDocument');
  const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: document.nodeId, selector: '#screen' });
  const { node: screen } = await cdp.send('DOM.describeNode', { nodeId });
  const screenNodes = nodes.filter((node) => node.backendDOMNodeId === screen.backendNodeId);
  const visibleText = nodes.filter(
    (node) => !node.ignored && node.role?.value === 'StaticText' && /Quill Harbour/.test(node.name?.value ?? '')
  );
  await cdp.detach();
  return {
    lines,
    name: input?.name?.value,
    focused: input?.properties?.some((p) => p.name === 'focused' && p.value.value),
    screenInTree: screenNodes.some((node) => !node.ignored),
    titleSaidTimes: visibleText.length,
  };
}

// A key at a time, each when the game waits; the tree after it, with the
// lines the log gained.
async function pressAndRead(page, key, before) {
  await page.keyboard.press(key);
  await page.waitForTimeout(50);
  await waitForKeyWait(page);
  const tree = await readTree(page);
  return { ...tree, added: tree.lines.slice(before.lines.length) };
}

describe('the page for a screen reader', () => {
  test('after each key the log has the new lines and the input is named by the prompt', async () => {
    const context = await browser.newContext();
    const page = await openGame(context);
    const title = await readTree(page);
    assert.equal(title.screenInTree, false, 'the drawn screen is left out of the tree');
    assert.equal(title.titleSaidTimes, 1, 'the title is said once, in the log');
    assert.ok(title.lines.includes('Quill Harbour Software International'), title.lines.join('\n'));
    assert.ok(title.lines.every((line) => !/[\u2500-\u259f]/.test(line)), 'no box or block character');
    assert.equal(title.focused, true, 'the input has the focus');

    const steps = [
      ['Enter', 'Would you like to recall a SAVED Game ?'],
      ['n', 'Would you like to recall a SAVED Game ?'],
      ['Enter', 'Would you like to Customize ?'],
      ['n', 'Would you like to Customize ?'],
      ['Enter', 'How Many HUMAN Countries ?'],
      ['1', 'How Many HUMAN Countries ?'],
      ['Enter', 'How Many COMPUTER Countries ?'],
    ];
    let tree = title;
    for (const [key, prompt] of steps) {
      const next = await pressAndRead(page, key, tree);
      assert.equal(next.name, prompt, key + ' then ' + prompt);
      // A new prompt is said in the log; a typed key only fills the field.
      if (key === 'Enter') assert.equal(next.added.at(-1), prompt, next.added.join('\n'));
      tree = next;
    }
    assert.equal(await page.$eval('#reader-input', (input) => input.value), '');

    // F1 says the prompt again, F2 reads the screen; the game gets neither.
    const screenBefore = await page.$eval('#screen', (screen) => screen.textContent);
    const again = await pressAndRead(page, 'F1', tree);
    assert.deepEqual(again.added, ['How Many COMPUTER Countries ?']);
    const whole = await pressAndRead(page, 'F2', again);
    assert.deepEqual(whole.added, ['How Many COMPUTER Countries ?']);
    await page.click('#read-screen');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'reader-input');
    assert.equal(await page.$eval('#screen', (screen) => screen.textContent), screenBefore);
    const typed = await pressAndRead(page, '1', whole);
    assert.equal(await page.$eval('#reader-input', (input) => input.value), '1');
    assert.equal(typed.name, 'How Many COMPUTER Countries ?');

    // A click on the screen leaves the keys with the game; Tab reaches the bar.
    await page.mouse.click(400, 300);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'reader-input');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.closest('#bar') !== null), true);
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  test('with reduced motion nothing blinks', async () => {
    const context = await browser.newContext({ reducedMotion: 'reduce' });
    const page = await openGame(context);
    // To the army statistics, where <Enter> blinks.
    for (const key of ['Enter', 'n', 'Enter', 'n', 'Enter', '1', 'Enter', '1', 'Enter', 'A', 'Enter', 'B', 'Enter', '2', 'Enter']) {
      await waitForKeyWait(page);
      await page.keyboard.press(key);
    }
    await page.waitForSelector('.k > span');
    await waitForKeyWait(page);
    const running = await page.evaluate(
      () => document.getAnimations().filter((animation) => animation.playState === 'running').length
    );
    assert.equal(running, 0);
    const blinking = await page.$$eval('.k > span', (spans) => spans.map((span) => getComputedStyle(span).fontWeight));
    assert.ok(blinking.length > 0 && blinking.every((weight) => Number(weight) >= 700), blinking.join());
    await context.close();
  });

  test('at 200 % zoom a desktop window does not scroll sideways', async () => {
    // A 1280 x 800 window at 200 %: 640 x 400 CSS pixels, two device pixels each.
    const context = await browser.newContext({ viewport: { width: 640, height: 400 }, deviceScaleFactor: 2 });
    const page = await openGame(context);
    const sizes = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
    assert.ok(sizes[0] <= sizes[1], 'scroll width ' + sizes[0] + ' in a width of ' + sizes[1]);
    await context.close();
  });

  test('high contrast follows the system and the button', async () => {
    const context = await browser.newContext({ forcedColors: 'none' });
    const page = await context.newPage();
    await page.emulateMedia({ contrast: 'more' });
    await page.goto(site.url + '?seed=5');
    await waitForKeyWait(page);
    assert.equal(await page.evaluate(() => document.body.classList.contains('high-contrast')), true);
    await page.click('#contrast');
    assert.equal(await page.evaluate(() => document.body.classList.contains('high-contrast')), false);
    await page.click('#contrast');
    const background = await page.$eval('#screen .row > span', (span) => getComputedStyle(span).backgroundColor);
    assert.equal(background, 'rgb(0, 0, 0)');
    await context.close();
  });
});
