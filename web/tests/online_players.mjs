// The players of the online game test: the tests' auto player (as
// tests/support/auto_player.cpp plays: Enter, then Ctrl+X, 0, Enter, n,
// Enter at a prompt that asks again, then three quarters of what may be
// spent), with the answers of a turn's usual prompts typed at once, the screens as the server sends them, and the terminal client in
// tmux, read back with capture-pane.
import { execFileSync } from 'node:child_process';

export const ROWS = 25;
export const COLUMNS = 80;
export const FRAME_BYTES = 2 + ROWS * COLUMNS * 3;

// A screen as the auto player reads it: the cursor (1-based) and 25 rows of
// 80 characters (code page 437 bytes as Latin-1; only ASCII is read).
export function frameScreen(bytes) {
  const rows = [];
  for (let row = 0; row < ROWS; row++) {
    let text = '';
    for (let column = 0; column < COLUMNS; column++) text += String.fromCharCode(bytes[2 + (row * COLUMNS + column) * 3]);
    rows.push(text);
  }
  return { cursorRow: bytes[0], cursorColumn: bytes[1], rows: rows };
}

// The name of the country whose turn a waiting screen shows, or null.
export function waitingFor(screen) {
  if (screen.rows[1].slice(2, 13) !== 'Online game') return null;
  const turn = / *(.*?) is playing its turn/.exec(screen.rows[5]);
  return turn ? turn[1] : '';
}

// The screen's text as compared between clients: ASCII only (a terminal
// draws the line characters its own way), spaces at the ends of rows left out.
export function plainText(screen) {
  return screen.rows.map((row) => row.replace(/[^\x20-\x7e]/g, '?').trimEnd()).join('\n');
}

function numberOnRow(screen, row, column) {
  const digits = /[0-9][0-9,]*/.exec(screen.rows[row - 1].slice(column - 1));
  return digits ? Number(digits[0].replace(/,/g, '')) : null;
}

export class AutoPlayer {
  shortcut(screen, row) {
    if (row.includes('Press <Enter>')) return '\r';
    if (row.includes('(<Y> or <N>)')) return 'n\r';
    if (row.includes('How Much to Spend on') || row.includes('to Draft ?')) return '\x180\r';
    let available = null;
    if (row.includes('for the Population ?')) available = numberOnRow(screen, 3, 53);
    if (row.includes('Would You like to Spend ?')) available = numberOnRow(screen, 12, 30);
    return available === null ? null : '\x18' + Math.floor(available * 0.75) + '\r';
  }

  constructor() {
    this.prompt = '';
    this.attempts = 0;
    this.pending = [];
  }

  // The next key for the screen, as a character ('\r' Enter, '\x18' Ctrl+X).
  next(screen) {
    if (this.pending.length) return this.pending.shift();
    const row = screen.rows[screen.cursorRow - 1];
    // The answers the prompts of a turn take at once, to keep the test short.
    const known = this.shortcut(screen, row);
    if (known) {
      this.prompt = '';
      this.pending = [...known];
      return this.pending.shift();
    }
    const prompt = screen.cursorRow + ' ' + screen.cursorColumn + ' ' + row.slice(0, screen.cursorColumn - 1);
    this.attempts = prompt === this.prompt ? this.attempts + 1 : 0;
    this.prompt = prompt;
    const answers = ['\r', '\x18', '0', '\r', 'n', '\r'];
    if (this.attempts < answers.length) return answers[this.attempts];
    this.attempts = -1;
    let available = null;
    if (row.includes('for the Population ?')) available = numberOnRow(screen, 3, 53);
    if (row.includes('Would You like to Spend ?')) available = numberOnRow(screen, 12, 30);
    this.pending = available === null ? [] : [...String(Math.floor(available * 0.75))];
    this.pending.push('\r');
    return '\x18';
  }
}

// ---------------------------------------------------------------------------
// The terminal client in a detached tmux session of its own socket.

export class TerminalSeat {
  constructor(socket, folder, command) {
    this.socket = socket;
    this.tmux('new-session', '-d', '-s', 'seat', '-x', String(COLUMNS), '-y', String(ROWS), '-c', folder, command);
    this.tmux('set-option', '-t', 'seat', 'remain-on-exit', 'on');
  }

  tmux(...args) {
    return execFileSync('tmux', ['-L', this.socket, '-f', '/dev/null', ...args], { encoding: 'utf8' });
  }

  // The screen now: its rows as the terminal shows them and the cursor.
  screen() {
    const text = this.tmux('capture-pane', '-p', '-t', 'seat');
    const rows = text.split('\n').slice(0, ROWS).map((row) => [...row].join('').padEnd(COLUMNS));
    while (rows.length < ROWS) rows.push(' '.repeat(COLUMNS));
    const [x, y] = this.tmux('display-message', '-p', '-t', 'seat', '#{cursor_x} #{cursor_y}').trim().split(' ');
    return { cursorRow: Number(y) + 1, cursorColumn: Number(x) + 1, rows: rows };
  }

  type(key) {
    if (key === '\r') this.tmux('send-keys', '-t', 'seat', 'Enter');
    else if (key === '\x18') this.tmux('send-keys', '-t', 'seat', 'C-x');
    else this.tmux('send-keys', '-t', 'seat', '-l', key);
  }

  // The client's status once it has ended, else null.
  ended() {
    const dead = this.tmux('display-message', '-p', '-t', 'seat', '#{pane_dead} #{pane_dead_status}').trim();
    return dead.startsWith('1') ? Number(dead.split(' ')[1]) : null;
  }

  close() {
    try {
      this.tmux('kill-server');
    } catch (error) {
      // Gone already.
    }
  }
}
