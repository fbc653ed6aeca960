// The page around the game (web/page/*.js, joined in this order into one
// script by cmake/WebSite.cmake, inside one function): starting the
// game.

  // ---------------------------------------------------------------------------
  // Starting the game. The address's own options become the program's
  // options: ?seed=7 is --seed=7; the program says in the bar which value it
  // left out. A replay takes its seed and its opponents from the recording,
  // and the speed is only for a replay. Every other parameter (utm_source, fbclid and the like,
  // added where links are shared) is not the page's, and is ignored.

  function optionsFromAddress(replay) {
    const args = [];
    const address = new URLSearchParams(location.search);
    for (const name of replay ? ['speed'] : ['seed', 'opponents', 'think']) {
      if (address.has(name)) args.push('--' + name + '=' + address.get(name));
    }
    if (replay) args.push('--replay', replay.path);
    return args;
  }

  // Why the game cannot run here, in the bar and on the screen.
  const problem = document.getElementById('problem');
  function cannotRun(text) {
    showNotice(text);
    problem.textContent = text;
    problem.hidden = false;
  }

  // ---------------------------------------------------------------------------
  // Tabs. Every tab of the page shares the saved game in the browser's
  // storage: a tab reads it again whenever another one has stored it, so a
  // recall finds the newest save, and each tab is told that the game is open
  // elsewhere too (a save in one replaces the other's).

  const OPEN_ELSEWHERE = 'The game is open in another tab too: both share one saved game, and a ' +
                         'save in either replaces it.';
  function hearTabs() {
    if (!window.BroadcastChannel) return null;
    const channel = new BroadcastChannel('imperial-helm');
    channel.onmessage = function (event) {
      if (event.data === 'opened') {
        channel.postMessage('here');
        showNotice(OPEN_ELSEWHERE);
      } else if (event.data === 'here') {
        showNotice(OPEN_ELSEWHERE);
      } else if (event.data === 'closed') {
        // Said again by every tab still open.
        if (notice.textContent === OPEN_ELSEWHERE) showNotice('');
        if (game) channel.postMessage('opened');
      } else if (event.data === 'stored' && game) {
        whileGameWaits(() => game.refreshGameFolder(() => {}));
      }
    };
    return channel;
  }
  let tabs = hearTabs();
  // A closing tab is heard no more, so that it cannot answer the others; one
  // that the browser brings back from its cache hears them again.
  window.addEventListener('pagehide', function () {
    if (!tabs) return;
    tabs.postMessage('closed');
    tabs.close();
    tabs = null;
  });
  window.addEventListener('pageshow', function (event) {
    if (!event.persisted || tabs) return;
    tabs = hearTabs();
    if (tabs && game) {
      tabs.postMessage('opened');
      whileGameWaits(() => game.refreshGameFolder(() => {}));
    }
  });
  // A tab the browser froze in the background may have missed a save.
  document.addEventListener('visibilitychange', function () {
    if (!document.hidden && game) whileGameWaits(() => game.refreshGameFolder(() => {}));
  });

  const page = {
    takeInput: () => queue.shift() || null,
    waitInput: waitInput,
    drawRow: drawRow,
    moveCursor: moveCursor,
    beep: beep,
    offerReport: offerReport,
    showNotice: showNotice,
    speak: (...args) => window.ImperialHelmReader?.speak(...args),
    // The game's folder has been written to the browser's storage.
    stored: () => tabs && tabs.postMessage('stored'),
  };

  // ---------------------------------------------------------------------------
  // Online games: the address's #TOKEN (a seat link) or #new, after New
  // online game, plays on the server the page came from; its script comes
  // only then.

  const ONLINE_SCRIPT = 'online.js';
  const onlineHello = /^#([0-9a-f]{32}|new)$/.exec(location.hash);
  function withOnline(use) {
    if (window.ImperialHelmOnline) return use(window.ImperialHelmOnline);
    const script = document.createElement('script');
    script.src = ONLINE_SCRIPT;
    script.onload = () => use(window.ImperialHelmOnline);
    script.onerror = () => cannotRun('The online part of the page did not load (' + ONLINE_SCRIPT +
                                     '): reload the page; if that does not help, the site is incomplete.');
    document.head.appendChild(script);
  }
  document.getElementById('online-new').addEventListener('click', function (event) {
    event.currentTarget.blur();
    if (!onlineHello && keyPresses > 0 &&
        !confirm('Start a new online game? The game on this page ends (a saved game stays).')) {
      return;
    }
    location.hash = '#new';
    location.reload();
  });
  document.getElementById('online-games').addEventListener('click', function (event) {
    event.currentTarget.blur();
    withOnline((online) => online.games());
  });
  function playOnline(hello) {
    for (const id of ['save-file', 'load-file', 'replay-file', 'reports-button'])
      document.getElementById(id).hidden = true;
    showNotice('Connecting to the game on the server ...');
    withOnline((online) => online({
      onPress: (hook) => (pressHook = hook),
      drawRow: drawRow,
      // A frame is whole: the screen may be read (a test waits for this too).
      moveCursor: function (row, column) {
        moveCursor(row, column);
        screen.setAttribute('aria-busy', 'false');
      },
      beep: beep,
      download: download,
      showNotice: showNotice,
      showProblem: cannotRun,
    }, hello));
  }

  fit();
  if (matchMedia('(hover: none) and (pointer: coarse)').matches) showKeypad(true);
  if (onlineHello && location.protocol !== 'file:') {
    playOnline(onlineHello[1]);
  } else if (location.protocol === 'file:') {
    cannotRun('This page cannot run from a file (file://): browsers load its WebAssembly only ' +
              'from a web server. ./play --web serves it, or any static web server.');
  } else if (typeof WebAssembly !== 'object') {
    cannotRun('This browser cannot run the game: it has no WebAssembly, or it is turned off.');
  } else if (typeof ImperialHelm !== 'function') {
    cannotRun('The game\'s program did not load (imperial-helm.js): reload the page; if that ' +
              'does not help, the site is incomplete.');
  } else {
    let replay = null;
    try {
      replay = takePendingReplay();
    } catch (error) {
      // No session storage: nothing was left to replay.
    }
    ImperialHelm({ arguments: optionsFromAddress(replay), page: page, recording: replay }).then(
      function (module) {
        game = module;
        if (tabs) tabs.postMessage('opened');
      },
      function (error) {
        cannotRun('The game could not be loaded (' + (error && error.message ? error.message : error) +
                  '): reload the page; if that does not help, the site is incomplete.');
      }
    );
  }
