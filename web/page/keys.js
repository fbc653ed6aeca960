// The page around the game (web/page/*.js, joined in this order into one
// script by cmake/WebSite.cmake, inside one function): the keyboard,
// the touch keypad and the bell.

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
  // Key presses of this page so far: none yet means no game is in progress.
  let keyPresses = 0;
  // Online, the presses go to the server instead (web/online.js).
  let pressHook = null;
  function press(text) {
    if (pressHook) {
      startSound();
      pressHook(text);
      return;
    }
    keyPresses++;
    if (queue.length < 1000) queue.push(encoder.encode(text));
    startSound();
    wake(true);
  }

  // Work that must not come between the steps of a save (reading the saved
  // game again from the browser's storage): done while the game waits for a
  // key, when no save is under way.
  let whenWaiting = null;
  function whileGameWaits(work) {
    if (waiter) work();
    else whenWaiting = work;
  }

  function waitInput(limit) {
    if (whenWaiting) {
      const work = whenWaiting;
      whenWaiting = null;
      work();
    }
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
    // An input of the page keeps its keys, but the screen reader's (reader.js).
    const ownInput = event.target instanceof HTMLInputElement && !('gameKeys' in event.target.dataset);
    if (ownInput || document.querySelector('dialog[open]')) return;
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
    ['H', 'H', 'History chart'],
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

