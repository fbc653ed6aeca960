// The online game test's server and page clients: imperial-helm --serve on
// a free loopback port with the built site, and pages of headless chromium
// whose every WebSocket message is heard (playwright's websocket events), so
// that the test sees each frame a page receives and each prompt it is given.
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { AutoPlayer, FRAME_BYTES, frameScreen, plainText, waitingFor } from './online_players.mjs';

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Resolves once the server says where it serves.
export function startServer(binary, args, port = 0) {
  const server = spawn(binary, ['--serve', '--port', String(port), ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  server.log = '';
  server.stderr.on('data', (data) => (server.log += data));
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('the server did not start: ' + server.log)), 20000);
    server.stdout.on('data', (data) => {
      out += data;
      const serving = /serving on (http:\/\/[^ ]+\/)/.exec(out);
      if (serving) {
        clearTimeout(timer);
        server.url = serving[1];
        resolve(server);
      }
    });
    server.on('exit', (code) => reject(new Error('the server ended (' + code + '): ' + server.log)));
  });
}

export const digest = (text) => createHash('sha256').update(text).digest('hex');

export class PageClient {
  constructor(name) {
    this.name = name;
    this.screen = null;
    this.prompt = null; // 'turn' or 'public' until answered
    this.texts = []; // every text message, in order
    this.seen = []; // the digest of every frame's text received
    this.waitedFor = new Set(); // the countries whose waiting screens it was shown
    this.downloads = [];
    this.errors = [];
    this.player = new AutoPlayer();
    this.script = [];
    this.dialogs = false; // may show a dialog (the host's links)
  }

  async open(browser, url) {
    this.context = await browser.newContext({ acceptDownloads: true });
    this.page = await this.context.newPage();
    this.page.on('pageerror', (error) => this.errors.push(error.message));
    this.page.on('download', async (download) => {
      this.downloads.push({ name: download.suggestedFilename(), bytes: readFileSync(await download.path()) });
    });
    this.page.on('websocket', (socket) => {
      socket.on('framereceived', ({ payload }) => this.hear(payload));
    });
    await this.page.goto(url);
  }

  hear(payload) {
    if (typeof payload === 'string') {
      this.texts.push(payload);
      if (payload.startsWith('prompt ')) this.prompt = payload.slice(7);
      return;
    }
    if (payload.length !== FRAME_BYTES || payload[0] === 0) return;
    this.screen = frameScreen(payload);
    this.seen.push(digest(plainText(this.screen)));
    const waiting = waitingFor(this.screen);
    if (waiting) this.waitedFor.add(waiting);
    this.onFrame?.(this.screen, waiting);
  }

  refusals() {
    return this.texts.filter((text) => text.startsWith('refused '));
  }

  downloaded(name) {
    return this.downloads.filter((download) => download.name === name);
  }

  // One key as the player types it; the prompt is answered.
  async type(key) {
    // An open dialog (the host's links) keeps the keys from the game.
    if (this.dialogs && (await this.page.$('dialog[open]'))) return;
    this.prompt = null;
    if (key === '\r') await this.page.keyboard.press('Enter');
    else if (key === '\x18') await this.page.keyboard.press('Control+KeyX');
    else await this.page.keyboard.type(key);
    this.typed = (this.typed ?? 0) + 1;
  }

  // The next key: the script's first, then the auto player's.
  nextKey() {
    return this.script.length ? this.script.shift() : this.player.next(this.screen);
  }

  async close() {
    await this.context?.close();
  }
}
