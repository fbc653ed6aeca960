// The page for a screen reader. The drawn screen is hidden from assistive
// technology; what the game's transcript (src/terminal/transcript.cpp, the
// terminal's --screen-reader text) says of each frame goes into a polite
// log, and the keys go to an input labelled with the current prompt, which
// keeps the focus. F1 (or Ctrl+R) says the prompt again, F2 or the Read
// screen button reads the whole screen; the game never gets those keys.
// High contrast follows the system's wish, or the bar's button.
'use strict';

(function () {
  // The log keeps the last lines only: a reader has spoken them long ago.
  const KEPT_LINES = 200;

  const screen = document.getElementById('screen');
  screen.setAttribute('aria-hidden', 'true');

  const log = document.createElement('div');
  log.id = 'reader-log';
  log.className = 'reader-only';
  log.setAttribute('role', 'log');
  log.setAttribute('aria-live', 'polite');
  log.setAttribute('aria-label', 'Game transcript');

  const input = document.createElement('input');
  input.id = 'reader-input';
  input.type = 'text';
  input.className = 'reader-only';
  input.autocomplete = 'off';
  input.spellcheck = false;
  // A touch device keeps its keypad (page.js) rather than a keyboard popping up.
  input.inputMode = 'none';
  // The page's key handler takes the keys typed here (page.js).
  input.dataset.gameKeys = '';
  input.setAttribute('aria-label', 'Game keys');
  // First in the page, so that Tab goes on to the bar.
  document.body.prepend(input, log);

  function addLines(text) {
    for (const line of text.split('\n')) {
      if (line.trim() === '') continue;
      const element = document.createElement('p');
      element.textContent = line;
      log.appendChild(element);
    }
    while (log.childElementCount > KEPT_LINES) log.firstElementChild.remove();
  }

  let prompt = '';
  let typed = '';
  let wholeScreen = '';

  function sayPrompt() {
    if (prompt.trim() !== '') addLines(prompt.trim() + (typed ? ' ' + typed.trim() : ''));
  }

  // Called by the game's browser backend after every frame that changed.
  function speak(lines, label, typedText, screenText, newPrompt) {
    addLines(lines);
    wholeScreen = screenText;
    typed = typedText;
    if (label.trim() !== '') {
      prompt = label;
      input.setAttribute('aria-label', label.trim());
    }
    input.value = typedText.trim();
    if (newPrompt) sayPrompt();
  }

  function readScreen() {
    addLines(wholeScreen);
    sayPrompt();
  }

  // The reading keys, before the page's key handler sends keys to the game.
  window.addEventListener(
    'keydown',
    function (event) {
      if (document.querySelector('dialog[open]')) return;
      const plain = !event.altKey && !event.metaKey;
      let action = null;
      if (plain && !event.ctrlKey && event.key === 'F1') action = sayPrompt;
      if (plain && event.ctrlKey && (event.key === 'r' || event.key === 'R')) action = sayPrompt;
      if (plain && !event.ctrlKey && event.key === 'F2') action = readScreen;
      if (action) {
        event.preventDefault();
        event.stopImmediatePropagation();
        action();
        return;
      }
      // Tab leaves the game for the bar, as everywhere else.
      if (event.key === 'Tab' && event.target === input) event.stopImmediatePropagation();
    },
    true
  );

  function button(id, text, title, onClick) {
    const element = document.createElement('button');
    element.type = 'button';
    element.id = id;
    element.textContent = text;
    element.title = title;
    element.addEventListener('click', onClick);
    return element;
  }

  const bar = document.getElementById('bar');
  const notice = document.getElementById('notice');
  const readButton = button('read-screen', 'Read screen', 'Read the whole screen (F2)', function () {
    readScreen();
    input.focus();
  });
  const contrast = window.matchMedia('(prefers-contrast: more)');
  const contrastButton = button('contrast', 'High contrast', 'White and yellow on black', function () {
    setContrast(!document.body.classList.contains('high-contrast'));
    input.focus();
  });
  function setContrast(high) {
    document.body.classList.toggle('high-contrast', high);
    contrastButton.setAttribute('aria-pressed', String(high));
  }
  setContrast(contrast.matches);
  contrast.addEventListener('change', (event) => setContrast(event.matches));
  bar.insertBefore(readButton, notice);
  bar.insertBefore(contrastButton, notice);

  // The game keeps the keys: a click anywhere but on a control brings the
  // focus back to the input (the bar's buttons and dialogues keep theirs).
  document.addEventListener('focusout', function () {
    setTimeout(function () {
      if (document.activeElement === document.body || document.activeElement === null) input.focus();
    }, 0);
  });
  document.addEventListener('click', function (event) {
    if (event.target.closest('button, a, input, dialog, #keypad')) return;
    input.focus();
  });
  document.addEventListener('focusin', function (event) {
    if (event.target === document.body) input.focus();
  });

  window.ImperialHelmReader = { speak: speak, readScreen: readScreen };
  input.focus();
})();
