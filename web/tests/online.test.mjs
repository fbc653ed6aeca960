// An online game from end to end on loopback: imperial-helm --serve with the
// built site; the host's page starts the game and plays its set-up (three
// human countries, one computer) and the public prompts, two seats play in
// pages, the third in the terminal client (imperial-helm --join in tmux),
// and a spectator's page watches, for three years. At the last year's menu
// the host prints and saves. Every seat must get the same IHGAME.DAT and
// REPORT.TXT as the terminal edition makes for the same seed and keys at one
// keyboard, and as its replay of the server's stored recording makes; no
// page may ever receive a frame of another country's turn, and keys typed
// at another's turn are refused.
//
//   node --test web/tests/online.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { PageClient, digest, sleep, startServer } from './online_clients.mjs';
import { AutoPlayer, TerminalSeat, plainText, waitingFor } from './online_players.mjs';
import { SEED, artifacts, reference, root } from './support.mjs';

const build = process.env.IH_BUILD || join(root, 'build');
const site = process.env.IH_SITE || join(root, 'build-web/site');
const YEARS = 3;
const SET_UP = '\rn\rn\r3\r1\rH1\rH2\rH3\r\r\r';
const TIME_LIMIT = 240000;
// How long the terminal's screen stays the same before the seat answers it.
const SETTLED = Number(process.env.IH_SETTLED || 100);

let folder;
let browser;
let server;
let terminal;
before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'ih-online-'));
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  browser = await chromium.launch({ executablePath, args });
});
after(async () => {
  terminal?.close();
  if (server && server.exitCode === null) server.kill('SIGKILL');
  await browser?.close();
  rmSync(folder, { recursive: true, force: true });
});

// The keys of a stored recording, as the reference game takes them.
function keysOf(recording) {
  let keys = '';
  for (const line of recording.split('\n')) {
    const key = /^key \d+ \d+ (\d+) 0 #/.exec(line);
    if (key) keys += String.fromCharCode(Number(key[1]));
  }
  return keys;
}

function replayOf(recordingFile) {
  const out = join(folder, 'replay');
  mkdirSync(out);
  writeFileSync(join(out, 'keys'), '');
  execFileSync(join(build, 'reference_game'), ['--replay', recordingFile, join(out, 'keys'), out]);
  const read = (name) => (existsSync(join(out, name)) ? readFileSync(join(out, name)) : null);
  return { savedGame: read('IHGAME.DAT'), report: read('REPORT.TXT'), message: read('message.txt')?.toString() };
}

test('three seats, a computer and a spectator play three years online as at one keyboard', async () => {
  const serverArgs = ['--data', join(folder, 'data'), '--site', site, '--seed', String(SEED)];
  server = await startServer(join(build, 'imperial-helm'), serverArgs);
  const host = new PageClient('host');
  host.script = [...SET_UP];
  host.dialogs = true;
  await host.open(browser, server.url + '#new');

  // The links come once the set-up is done, in a dialog with copy buttons.
  const deadline = Date.now() + TIME_LIMIT;
  while (!(await host.page.$('#online-links[open]')) && Date.now() < deadline) {
    if (host.prompt && host.screen) await host.type(host.nextKey());
    await sleep(10);
  }
  await host.page.screenshot({ path: join(artifacts, 'online-links.png') });
  const links = await host.page.$$eval('#online-links li', (items) =>
    items.map((item) => [item.querySelector('span').textContent.replace(/: $/, ''), item.querySelector('input').value]));
  assert.deepEqual(links.map(([name]) => name), ['H1', 'H2', 'H3', 'Spectators']);
  for (const [, link] of links) assert.match(link, new RegExp('^' + server.url + '#[0-9a-f]{32}$'));
  await host.page.click('#online-links button.close');
  assert.match(await host.page.evaluate(() => location.hash), /^#[0-9a-f]{32}$/, 'a reload rejoins as host');

  const seats = [new PageClient('H1'), new PageClient('H2')];
  const spectator = new PageClient('spectator');
  await Promise.all([...seats, spectator].map((client, i) => client.open(browser, links[i === 2 ? 3 : i][1])));
  const terminalFolder = join(folder, 'terminal');
  mkdirSync(terminalFolder);
  terminal = new TerminalSeat('ih-online-test-' + process.pid, terminalFolder,
    `${join(build, 'imperial-helm')} --join '${links[2][1]}'`);

  // What each seat saw at its own prompts: its turn's screens.
  const privateScreens = { H1: new Set(), H2: new Set(), H3: new Set() };
  // Keys at another's turn, once each: refused, they change nothing.
  const poked = new Set();
  for (const client of [...seats, spectator]) {
    client.onFrame = (screen, waiting) => {
      if (poked.has(client) || (waiting === null && client !== spectator) || waiting === client.name) return;
      poked.add(client);
      client.page.keyboard.press('Enter').catch(() => {});
    };
  }

  let killed = false;
  let typedInFirstYear = null;
  let titled = '';
  let printed = false;
  let saved = false;
  const terminalPlayer = new AutoPlayer();
  let terminalLast = { text: '', since: 0, typed: 0 };
  const done = () => ['IHGAME.DAT', 'REPORT.TXT'].every((name) =>
    [host, ...seats].every((client) => client.downloaded(name).length > 0) && existsSync(join(terminalFolder, name)));
  while (!done() && Date.now() < deadline && terminal.ended() === null) {
    const yearsClosed = host.texts.filter((text) => text.startsWith('year ')).length;
    // In the second year, in the middle of H2's turn, the server is killed
    // and started again: every client comes back by itself.
    if (yearsClosed === 1) typedInFirstYear ??= seats[1].typed;
    if (!killed && yearsClosed === 1 && seats[1].prompt === 'turn' && seats[1].typed > typedInFirstYear + 20) {
      killed = true;
      const port = new URL(server.url).port;
      server.kill('SIGKILL');
      await new Promise((resolve) => (server.exitCode !== null || server.signalCode ? resolve() : server.on('exit', resolve)));
      server = await startServer(join(build, 'imperial-helm'), serverArgs, port);
    }
    if (seats[0].prompt === 'turn' && !titled.startsWith('Your turn')) titled = await seats[0].page.title();
    if (host.prompt === 'public' && host.screen) {
      let key = host.nextKey();
      if (yearsClosed === YEARS && host.screen.rows[14].includes('>rint, or <')) {
        if (!printed) key = 'P';
        else if (!saved) key = 'S';
        printed = true;
        saved = key === 'S' || saved;
      }
      await host.type(key);
    }
    for (const seat of seats) {
      if (seat.prompt !== 'turn' || !seat.screen) continue;
      privateScreens[seat.name].add(digest(plainText(seat.screen)));
      await seat.type(seat.nextKey());
    }
    // The terminal seat plays when the others wait for it, at a screen that
    // has settled (it tells no prompt but by waiting).
    if (host.screen && waitingFor(host.screen) === 'H3') {
      const screen = terminal.screen();
      const text = plainText(screen) + screen.cursorRow + ' ' + screen.cursorColumn;
      const now = Date.now();
      if (text !== terminalLast.text) terminalLast = { text: text, since: now, typed: terminalLast.typed };
      // The host's page is heard to the end first (its events come in order
      // before a reply): the turn may have closed while the screen settled,
      // and this screen then is a public one.
      const settled = now - terminalLast.since > SETTLED && now - terminalLast.typed > SETTLED && waitingFor(screen) === null;
      if (settled && (await host.page.evaluate(() => true)) && waitingFor(host.screen) === 'H3') {
        privateScreens.H3.add(digest(plainText(screen)));
        terminal.type(terminalPlayer.next(screen));
        terminalLast.typed = now;
      }
    }
    await sleep(10);
  }
  await spectator.page.screenshot({ path: join(artifacts, 'online-spectator.png') });
  const state = (client) => client.name + ': ' + client.prompt + ' ' + client.texts.slice(-3).join(' | ') + '\n' +
    (client.screen ? plainText(client.screen) : '');
  assert.ok(done(), 'every seat got the saved game and the report in time (terminal: ' + terminal.ended() + ')\n' +
    [host, ...seats].map(state).join('\n') + '\nterminal:\n' + plainText(terminal.screen()));

  // Nobody saw a turn screen of another country; each waited for the others.
  const watchers = { host: host, spectator: spectator, H1: seats[0], H2: seats[1] };
  for (const [country, screens] of Object.entries(privateScreens)) {
    assert.ok(screens.size > 0, country + ' played its turns');
    for (const [name, client] of Object.entries(watchers)) {
      if (name === country) continue;
      assert.equal(client.seen.filter((seen) => screens.has(seen)).length, 0, name + ' saw a turn screen of ' + country);
      assert.ok(client.waitedFor.has(country), name + ' was shown the waiting screen of ' + country);
    }
  }
  assert.ok(killed, 'the server was killed in the second year');
  assert.match(titled, /^Your turn/);
  for (const seat of seats) assert.match(seat.refusals()[0] ?? '', /^refused \d+ it is /);
  assert.match(spectator.refusals()[0] ?? '', /^refused \d+ spectators watch/);
  for (const client of Object.values(watchers)) assert.deepEqual(client.errors, []);

  terminal.tmux('send-keys', '-t', 'seat', 'C-c');
  server.kill('SIGTERM');
  await new Promise((resolve) => (server.exitCode !== null ? resolve() : server.on('exit', resolve)));
  assert.equal(server.exitCode, 0, server.log);

  // The same game at one keyboard, and the stored recording replayed.
  const recordingFile = join(folder, 'online.rec');
  execFileSync(join(build, 'stored_recording'), [join(folder, 'data/games.sqlite'), '1', recordingFile]);
  const recording = readFileSync(recordingFile, 'latin1');
  writeFileSync(join(artifacts, 'online.rec'), recording);
  const oneKeyboard = reference(keysOf(recording));
  const replay = replayOf(recordingFile);
  assert.doesNotMatch(replay.message ?? '', /differ/);
  for (const [name, expected] of [['IHGAME.DAT', oneKeyboard.savedGame], ['REPORT.TXT', oneKeyboard.report]]) {
    assert.ok(expected && expected.length > 0, 'the game at one keyboard wrote ' + name);
    assert.ok(expected.equals(name === 'IHGAME.DAT' ? replay.savedGame : replay.report), 'the replay wrote the same ' + name);
    for (const client of [host, ...seats]) assert.ok(client.downloaded(name)[0].bytes.equals(expected), client.name + "'s " + name);
    assert.ok(readFileSync(join(terminalFolder, name)).equals(expected), 'the terminal client wrote the same ' + name);
  }
  // The game list of a seat's browser: this game, its seat, its state.
  await seats[0].page.click('#online-games');
  const listed = await seats[0].page.$$eval('#online-game-list li a', (items) => items.map((item) => item.textContent));
  assert.equal(listed.length, 1);
  assert.match(listed[0], /^Game 1, country 1: /);
  await seats[0].page.screenshot({ path: join(artifacts, 'online-games.png') });
  await Promise.all([host, ...seats, spectator].map((client) => client.close()));
});
