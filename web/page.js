// The page around the game: the 80 x 25 screen as DOM cells, the keyboard and
// the touch keypad, the bar (saved game, printed reports, keys), and the
// `page` object through which the game's browser backend (src/platform/web.cpp)
// draws, waits for keys, beeps and prints.
'use strict';

(function () {
  const ROWS = 25;
  const COLUMNS = 80;
  const SAVED_GAME = 'IHGAME.DAT';
  // Ended by the game's own reader; a larger file could never be a saved game.
  const MAX_SAVED_GAME_BYTES = 1 << 20;
  // A recording to replay waits for the reload in the tab's session storage,
  // which holds a few megabytes (a 200-year game's recording is under one).
  const PENDING_REPLAY = 'imperial-helm-replay';
  const MAX_RECORDING_BYTES = 4 << 20;

  const screen = document.getElementById('screen');
  const display = document.getElementById('display');
  const cursor = document.getElementById('cursor');
  const notice = document.getElementById('notice');

  // ---------------------------------------------------------------------------
  // The screen: one block per row, holding runs of cells of one colour. Every
  // row but the last ends in a line break, so the screen's text is its 25
  // rows of 80 characters, one a line.

  const rows = [];
  const rowCells = [];
  for (let row = 0; row < ROWS; row++) {
    const element = document.createElement('div');
    element.className = 'row';
    element.textContent = ' '.repeat(COLUMNS) + (row < ROWS - 1 ? '\n' : '');
    screen.appendChild(element);
    rows.push(element);
    rowCells.push(new Uint32Array(COLUMNS));
  }

  // A cell is packed as (Unicode character << 16) | (foreground << 8) | background;
  // a foreground of 16 or more blinks.
  function runClass(attributes) {
    const foreground = attributes >> 8;
    const background = attributes & 0xff;
    return 'f' + (foreground & 15) + ' b' + (background & 7) + (foreground >= 16 ? ' k' : '');
  }

  function drawRow(row, cells) {
    rowCells[row].set(cells);
    const runs = [];
    const blinkingRuns = [];
    let start = 0;
    for (let column = 1; column <= COLUMNS; column++) {
      if (column < COLUMNS && (cells[column] & 0xffff) === (cells[start] & 0xffff)) continue;
      let text = '';
      for (let i = start; i < column; i++) text += String.fromCharCode(cells[i] >>> 16);
      const run = document.createElement('span');
      const attributes = cells[start] & 0xffff;
      run.className = runClass(attributes);
      if (attributes >> 8 >= 16) {
        const blinking = document.createElement('span');
        blinking.textContent = text;
        run.appendChild(blinking);
        blinkingRuns.push(blinking);
      } else {
        run.textContent = text;
      }
      runs.push(run);
      start = column;
    }
    if (row < ROWS - 1) runs.push('\n');
    rows[row].replaceChildren(...runs);
    inPhase(blinkingRuns);
    if (row === cursorRow) placeCursor();
  }

  let cursorRow = 0;
  let cursorColumn = 0;
  function moveCursor(row, column) {
    cursorRow = Math.min(Math.max(row, 0), ROWS - 1);
    cursorColumn = Math.min(Math.max(column, 0), COLUMNS - 1);
    placeCursor();
  }
  // The PC's cursor: a blinking underline in the colour of the text under it.
  function placeCursor() {
    cursor.style.left = cursorColumn + 'ch';
    cursor.style.top = 'calc(' + cursorRow + ' * var(--row-height))';
    cursor.className = 'f' + ((rowCells[cursorRow][cursorColumn] >> 8) & 15);
  }

  // Every blinking animation (the stylesheet's) counts from the same moment,
  // so that the cursor and all blinking text change together.
  function inPhase(elements) {
    for (const element of elements) {
      for (const animation of element.getAnimations()) animation.startTime = 0;
    }
  }
  inPhase([cursor]);

  // The screen keeps the 4:3 shape of the monitor it was made for and fills
  // as much of the window as that allows.
  function fit() {
    const area = document.getElementById('screen-area');
    const width = screen.offsetWidth;
    const height = screen.offsetHeight;
    const scale = Math.min(area.clientWidth / width, area.clientHeight / ((width * 3) / 4));
    const stretch = (width * 3) / 4 / height;
    display.style.transform = 'scale(' + scale + ',' + scale * stretch + ')';
    display.parentElement.style.width = width * scale + 'px';
    display.parentElement.style.height = height * scale * stretch + 'px';
  }
  window.addEventListener('resize', fit);

  // ---------------------------------------------------------------------------
  // Keys. Each press is queued as the bytes a terminal (xterm) sends for it,
  // so that the game's terminal decoder gives it the same code as in the
  // terminal edition. A modifier key alone is an empty press: it ends a pause.

  const queue = [];
  let waiter = null;
  let waitTimer = 0;

  // While the game waits for a key the screen is not busy: assistive
  // technology (and a test) can read it then.
  function wake(arrived) {
    if (!waiter) return;
    const resolve = waiter;
    waiter = null;
    clearTimeout(waitTimer);
    screen.setAttribute('aria-busy', 'true');
    resolve(arrived);
  }

  const encoder = new TextEncoder();
  function press(text) {
    if (queue.length < 1000) queue.push(encoder.encode(text));
    startSound();
    wake(true);
  }

  function waitInput(limit) {
    if (queue.length > 0) return Promise.resolve(true);
    return new Promise(function (resolve) {
      waiter = resolve;
      if (limit >= 0) {
        waitTimer = setTimeout(wake, limit, false);
      } else {
        screen.setAttribute('aria-busy', 'false');
      }
    });
  }

  const ESC = '\x1b';
  const CSI = ESC + '[';
  // xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl).
  function modifiers(event) {
    const bits = (event.shiftKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.ctrlKey ? 4 : 0);
    return bits ? 1 + bits : 0;
  }
  function letterKey(final) {
    return function (event) {
      const m = modifiers(event);
      return m ? CSI + '1;' + m + final : CSI + final;
    };
  }
  function tildeKey(number) {
    return function (event) {
      const m = modifiers(event);
      return CSI + number + (m ? ';' + m : '') + '~';
    };
  }
  function functionKey(final) {
    return function (event) {
      const m = modifiers(event);
      return m ? CSI + '1;' + m + final : ESC + 'O' + final;
    };
  }
  const namedKeys = {
    Enter: () => '\r',
    Backspace: () => '\x7f',
    Tab: (event) => (event.shiftKey ? CSI + 'Z' : '\t'),
    Escape: () => ESC,
    ArrowUp: letterKey('A'),
    ArrowDown: letterKey('B'),
    ArrowRight: letterKey('C'),
    ArrowLeft: letterKey('D'),
    Home: letterKey('H'),
    End: letterKey('F'),
    Clear: letterKey('E'),
    Insert: tildeKey(2),
    Delete: tildeKey(3),
    PageUp: tildeKey(5),
    PageDown: tildeKey(6),
    F1: functionKey('P'),
    F2: functionKey('Q'),
    F3: functionKey('R'),
    F4: functionKey('S'),
    F5: tildeKey(15),
    F6: tildeKey(17),
    F7: tildeKey(18),
    F8: tildeKey(19),
    F9: tildeKey(20),
    F10: tildeKey(21),
    F11: tildeKey(23),
    F12: tildeKey(24),
  };
  const modifierKeys = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'CapsLock', 'NumLock']);
  // Keys the browser keeps as well: full screen and its developer tools.
  const browserKeys = new Set(['F11', 'F12']);

  // Ctrl with a character key, as a terminal sends it.
  function controlCharacter(event) {
    let key = event.key;
    if (/^Key[A-Z]$/.test(event.code) && !/^[a-zA-Z]$/.test(key)) key = event.code.slice(3);
    if (/^[a-zA-Z]$/.test(key)) return String.fromCharCode(key.toUpperCase().charCodeAt(0) & 31);
    const special = { '@': '\0', ' ': '\0', '[': ESC, '\\': '\x1c', ']': '\x1d', '^': '\x1e', _: '\x1f', '?': '\x7f' };
    return special[key];
  }

  // The bytes of a key press, '' for a modifier alone, or undefined for a
  // press the game does not get.
  function keyBytes(event) {
    if (event.metaKey || event.isComposing) return undefined;
    if (modifierKeys.has(event.key)) return '';
    if (namedKeys[event.key]) return namedKeys[event.key](event);
    if ([...event.key].length !== 1) return undefined;
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    if (event.ctrlKey && !event.altKey && !altGraph) return controlCharacter(event);
    if (event.altKey && !event.ctrlKey && !altGraph) return ESC + event.key;
    return event.key;
  }

  window.addEventListener('keydown', function (event) {
    if (event.target instanceof HTMLInputElement || document.querySelector('dialog[open]')) return;
    const bytes = keyBytes(event);
    if (bytes === undefined) return;
    // Ctrl+C is the game's Ctrl+Alt+Del and never copies; Backspace never
    // goes back a page.
    if (!browserKeys.has(event.key)) event.preventDefault();
    press(bytes);
  });

  // The keypad for a device without a keyboard: the keys the game uses.
  const keypadKeys = [
    ['7', '7'], ['8', '8'], ['9', '9'], ['Y', 'Y'],
    ['4', '4'], ['5', '5'], ['6', '6'], ['N', 'N'],
    ['1', '1'], ['2', '2'], ['3', '3'], ['\u232b', '\x7f', 'Backspace'],
    ['.', '.'], ['0', '0'], ['Ctrl+X', '\x18', 'Empty the field'], ['Enter', '\r'],
    ['S', 'S', 'Save'], ['P', 'P', 'Print'], ['E', 'E', 'End'],
    ['C', 'C', 'Continue'], ['D', 'D', 'Disk'], ['A', 'A', 'Abort'],
  ];
  const keypad = document.getElementById('keypad');
  for (const [label, bytes, title] of keypadKeys) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    if (title) button.title = title;
    if (bytes === '\r') button.className = 'enter';
    button.addEventListener('pointerdown', function (event) {
      event.preventDefault();
      press(bytes);
    });
    keypad.appendChild(button);
  }
  // Letters (a country's name) come from the device's own keyboard: ABC
  // brings it up over a hidden field, and what is typed there goes to the game.
  const letters = document.getElementById('letters');
  const lettersKey = document.createElement('button');
  lettersKey.type = 'button';
  lettersKey.textContent = 'ABC';
  lettersKey.title = 'Letters, from the keyboard of the device';
  lettersKey.addEventListener('pointerdown', (event) => event.preventDefault());
  lettersKey.addEventListener('click', function () {
    if (document.activeElement === letters) letters.blur();
    else letters.focus();
  });
  keypad.appendChild(lettersKey);
  letters.addEventListener('input', function () {
    for (const character of letters.value) press(character);
    letters.value = '';
  });
  letters.addEventListener('keydown', function (event) {
    const bytes = { Enter: '\r', Backspace: '\x7f' }[event.key];
    if (bytes === undefined) return;
    event.preventDefault();
    press(bytes);
  });

  const keypadToggle = document.getElementById('keypad-toggle');
  function showKeypad(shown) {
    document.body.classList.toggle('with-keypad', shown);
    keypadToggle.setAttribute('aria-pressed', String(shown));
    fit();
  }
  keypadToggle.addEventListener('click', function () {
    showKeypad(!document.body.classList.contains('with-keypad'));
    keypadToggle.blur();
  });

  // ---------------------------------------------------------------------------
  // The bell: a short square tone, as from the PC's speaker.

  let sound = null;
  function startSound() {
    if (sound || !window.AudioContext) return;
    sound = new AudioContext();
  }
  function beep() {
    if (!sound) return;
    const tone = sound.createOscillator();
    const volume = sound.createGain();
    tone.type = 'square';
    tone.frequency.value = 800;
    volume.gain.value = 0.05;
    tone.connect(volume).connect(sound.destination);
    tone.start();
    tone.stop(sound.currentTime + 0.15);
  }

  // ---------------------------------------------------------------------------
  // The bar.

  function showNotice(text) {
    notice.textContent = text;
  }

  function download(name, bytes) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(URL.revokeObjectURL, 0, link.href);
  }

  let game = null;

  document.getElementById('save-file').addEventListener('click', function (event) {
    event.currentTarget.blur();
    const bytes = game && game.readGameFile(SAVED_GAME);
    if (!bytes) {
      showNotice('No saved game yet: choose S at the end-of-year menu first.');
      return;
    }
    download(SAVED_GAME, bytes);
  });

  const loadInput = document.getElementById('load-input');
  document.getElementById('load-file').addEventListener('click', function (event) {
    event.currentTarget.blur();
    loadInput.click();
  });
  loadInput.addEventListener('change', function () {
    const file = loadInput.files[0];
    loadInput.value = '';
    if (!file || !game) return;
    if (file.size > MAX_SAVED_GAME_BYTES) {
      showNotice(file.name + ' is too large to be a saved game.');
      return;
    }
    file.arrayBuffer().then(function (buffer) {
      game.writeGameFile(SAVED_GAME, new Uint8Array(buffer), function (error) {
        showNotice(
          error
            ? 'Could not keep ' + file.name + ': ' + error
            : file.name + ' is the saved game now: answer Y to "recall a SAVED Game" ' +
                'when a game starts (reload the page to start one).'
        );
      });
    });
  });

  // Replay file: the page starts again with the recording, which the game
  // reads and checks before it plays it back (?speed=X sets the pace).
  const replayInput = document.getElementById('replay-input');
  document.getElementById('replay-file').addEventListener('click', function (event) {
    event.currentTarget.blur();
    replayInput.click();
  });
  replayInput.addEventListener('change', function () {
    const file = replayInput.files[0];
    replayInput.value = '';
    if (!file) return;
    if (file.size > MAX_RECORDING_BYTES) {
      showNotice(file.name + ' is too large to replay here.');
      return;
    }
    file.arrayBuffer().then(function (buffer) {
      // The bytes as they are, one character each.
      let bytes = '';
      const view = new Uint8Array(buffer);
      for (let i = 0; i < view.length; i += 8192) {
        bytes += String.fromCharCode.apply(null, view.subarray(i, i + 8192));
      }
      try {
        sessionStorage.setItem(PENDING_REPLAY, JSON.stringify({ name: file.name, bytes: bytes }));
      } catch (error) {
        showNotice('Cannot replay ' + file.name + ': ' + error);
        return;
      }
      location.reload();
    });
  });

  // The recording the reload brings, taken once: a later reload starts a game.
  function takePendingReplay() {
    const pending = sessionStorage.getItem(PENDING_REPLAY);
    if (pending === null) return null;
    sessionStorage.removeItem(PENDING_REPLAY);
    const { name, bytes } = JSON.parse(pending);
    const data = new Uint8Array(bytes.length);
    for (let i = 0; i < bytes.length; i++) data[i] = bytes.charCodeAt(i);
    return { path: '/recordings/' + name.replace(/[^A-Za-z0-9._-]/g, '_'), data: data };
  }

  // Printed reports: each one offered as REPORT.TXT and for the print dialogue.
  const reports = [];
  const reportsButton = document.getElementById('reports-button');
  const reportsDialog = document.getElementById('reports');
  const reportList = document.getElementById('report-list');
  const printSheet = document.getElementById('print-sheet');

  function offerReport(bytes, text) {
    reports.push({ bytes: bytes, text: text });
    const number = reports.length;
    const item = document.createElement('li');
    const preview = document.createElement('pre');
    preview.textContent = text;
    const save = document.createElement('button');
    save.type = 'button';
    save.textContent = 'Save REPORT.TXT';
    save.addEventListener('click', () => download('REPORT.TXT', bytes));
    const print = document.createElement('button');
    print.type = 'button';
    print.textContent = 'Print';
    print.addEventListener('click', function () {
      printSheet.textContent = text;
      window.print();
    });
    const heading = document.createElement('h3');
    heading.textContent = 'Report ' + number;
    item.append(heading, save, print, preview);
    reportList.prepend(item);
    printSheet.textContent = text;
    reportsButton.disabled = false;
    reportsButton.textContent = 'Reports (' + number + ')';
  }

  reportsButton.addEventListener('click', function () {
    reportsButton.blur();
    reportsDialog.showModal();
  });
  document.getElementById('reports-close').addEventListener('click', () => reportsDialog.close());

  // ---------------------------------------------------------------------------
  // Starting the game. The address's options become the program's options:
  // ?seed=7 is --seed 7. A replay takes its seed and its opponents from the
  // recording, and the speed is only for a replay.

  const recordedOptions = ['seed', 'opponents', 'think'];

  function optionsFromAddress(replay) {
    const args = [];
    for (const [name, value] of new URLSearchParams(location.search)) {
      if (replay ? recordedOptions.includes(name) : name === 'speed') continue;
      args.push('--' + name);
      if (value !== '') args.push(value);
    }
    if (replay) args.push('--replay', replay.path);
    return args;
  }

  const page = {
    takeInput: () => queue.shift() || null,
    waitInput: waitInput,
    drawRow: drawRow,
    moveCursor: moveCursor,
    beep: beep,
    offerReport: offerReport,
    showNotice: showNotice,
  };

  fit();
  if (matchMedia('(hover: none) and (pointer: coarse)').matches) showKeypad(true);
  const replay = takePendingReplay();
  ImperialHelm({ arguments: optionsFromAddress(replay), page: page, recording: replay }).then(function (module) {
    game = module;
  });
})();
