// The page's online mode: the game runs on the server this page came from,
// and the page only draws the screens the server sends and sends the keys
// pressed (WebSocket /play, the same messages as the terminal client's).
// Loaded only when online play is used, so that a first visit stays small.
//
// The page calls window.ImperialHelmOnline(page, hello) with hello 'new' (a
// new game: this browser is its host) or the token of a seat link.
'use strict';
(function () {
  // Code page 437 as Unicode: the characters of the game's screen.
  const CP437 = ' \u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b\u263c\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc !"#$%&\'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~\u2302\u00c7\u00fc\u00e9\u00e2\u00e4\u00e0\u00e5\u00e7\u00ea\u00eb\u00e8\u00ef\u00ee\u00ec\u00c4\u00c5\u00c9\u00e6\u00c6\u00f4\u00f6\u00f2\u00fb\u00f9\u00ff\u00d6\u00dc\u00a2\u00a3\u00a5\u20a7\u0192\u00e1\u00ed\u00f3\u00fa\u00f1\u00d1\u00aa\u00ba\u00bf\u2310\u00ac\u00bd\u00bc\u00a1\u00ab\u00bb\u2591\u2592\u2593\u2502\u2524\u2561\u2562\u2556\u2555\u2563\u2551\u2557\u255d\u255c\u255b\u2510\u2514\u2534\u252c\u251c\u2500\u253c\u255e\u255f\u255a\u2554\u2569\u2566\u2560\u2550\u256c\u2567\u2568\u2564\u2565\u2559\u2558\u2552\u2553\u256b\u256a\u2518\u250c\u2588\u2584\u258c\u2590\u2580\u03b1\u00df\u0393\u03c0\u03a3\u03c3\u00b5\u03c4\u03a6\u0398\u03a9\u03b4\u221e\u03c6\u03b5\u2229\u2261\u00b1\u2265\u2264\u2320\u2321\u00f7\u2248\u00b0\u2219\u00b7\u221a\u207f\u00b2\u25a0\u00a0';
  const ROWS = 25;
  const COLUMNS = 80;
  const FRAME_BYTES = 2 + ROWS * COLUMNS * 3;
  const GAMES = 'imperial-helm-online-games';
  const TITLE = document.title;
  const TAKEN_OVER = 'this seat was opened on another device';

  // ---------------------------------------------------------------------------
  // Keys: the page queues a press as the bytes a terminal sends for it; the
  // server takes the game's key, a character code and a scan code.

  const scans = {
    A: [72, 72, 141, 152], B: [80, 80, 145, 160], C: [77, 77, 116, 157], D: [75, 75, 115, 155],
    H: [71, 71, 119, 151], F: [79, 79, 117, 159], E: [76, 76, 143, 76],
    P: [59, 84, 94, 104], Q: [60, 85, 95, 105], R: [61, 86, 96, 106], S: [62, 87, 97, 107],
  };
  const tildes = {
    1: 'H', 2: [82, 82, 146, 162], 3: [83, 83, 147, 163], 4: 'F', 5: [73, 73, 132, 153],
    6: [81, 81, 118, 161], 15: [63, 88, 98, 108], 17: [64, 89, 99, 109], 18: [65, 90, 100, 110],
    19: [66, 91, 101, 111], 20: [67, 92, 102, 112], 21: [68, 93, 103, 113],
    23: [133, 135, 137, 139], 24: [134, 136, 138, 140],
  };
  function withModifiers(codes, parameter) {
    const bits = parameter > 1 ? parameter - 1 : 0;
    return codes[bits & 10 ? 3 : bits & 4 ? 2 : bits & 1 ? 1 : 0];
  }
  // [code, scan], or null for a press the game does not get.
  function keyOf(text) {
    if (text.length === 1) {
      if (text === '\x7f') return [8, 0];
      // Ctrl+C restarts the program at one keyboard; online it is nobody's to press.
      if (text === '\x03') return null;
      const code = text.charCodeAt(0) < 128 ? text.charCodeAt(0) : CP437.indexOf(text);
      return code > 0 ? [code, 0] : null;
    }
    if (text === '\x1b[Z') return [0, 15];
    const sequence = /^\x1b(?:\[(?:1;)?|O)([0-9]?)([A-HP-S])$/.exec(text);
    if (sequence && scans[sequence[2]]) return [0, withModifiers(scans[sequence[2]], +sequence[1])];
    const tilde = /^\x1b\[([0-9]+)(?:;([0-9]))?~$/.exec(text);
    if (tilde && tildes[tilde[1]]) {
      const codes = tildes[tilde[1]];
      return [0, withModifiers(typeof codes === 'string' ? scans[codes] : codes, +(tilde[2] || 0))];
    }
    return null;
  }

  // ---------------------------------------------------------------------------
  // The games this browser holds seats in, newest first, kept in its storage.

  function readGames() {
    try {
      const games = JSON.parse(localStorage.getItem(GAMES) || '[]');
      return Array.isArray(games) ? games : [];
    } catch (error) {
      return [];
    }
  }
  function keepGame(token, change) {
    const games = readGames();
    let game = games.find((g) => g.token === token);
    if (!game) games.unshift((game = { token: token }));
    Object.assign(game, change, { seen: Date.now() });
    try {
      localStorage.setItem(GAMES, JSON.stringify(games.slice(0, 50)));
    } catch (error) {
      // No storage: the list is only this page's.
    }
    return game;
  }
  function forgetGame(token) {
    try {
      localStorage.setItem(GAMES, JSON.stringify(readGames().filter((g) => g.token !== token)));
    } catch (error) {
      // Nothing was kept.
    }
  }
  function linkOf(token) {
    return location.origin + location.pathname + '#' + token;
  }

  // A dialog of the page, made when first shown.
  function dialog(id, heading) {
    let element = document.getElementById(id);
    if (!element) {
      element = document.createElement('dialog');
      element.id = id;
      document.body.appendChild(element);
    }
    const title = document.createElement('h2');
    title.textContent = heading;
    const close = document.createElement('button');
    close.type = 'button';
    close.textContent = 'Close';
    close.className = 'close';
    close.addEventListener('click', () => element.close());
    element.replaceChildren(title);
    return { element: element, close: close };
  }

  function copyButton(text, status) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = 'Copy';
    button.addEventListener('click', function () {
      const done = () => (status.textContent = 'Copied.');
      const failed = () => (status.textContent = 'The browser would not copy: select the link and copy it.');
      if (navigator.clipboard) navigator.clipboard.writeText(text).then(done, failed);
      else failed();
    });
    return button;
  }

  // The host's links: one for each human country's seat, one for spectators.
  function showLinks(links) {
    const { element, close } = dialog('online-links', 'Links of this game');
    const intro = document.createElement('p');
    intro.textContent = 'Send each player the link of their country; whoever opens it plays that ' +
      'country (in this browser or in a terminal: imperial-helm --join LINK). To play a country ' +
      'yourself, open its link in another tab.';
    const list = document.createElement('ul');
    const status = document.createElement('p');
    status.setAttribute('role', 'status');
    for (const link of links) {
      const item = document.createElement('li');
      const label = document.createElement('span');
      label.textContent = link.name + ': ';
      const field = document.createElement('input');
      field.readOnly = true;
      field.size = 60;
      field.value = linkOf(link.token);
      field.setAttribute('aria-label', 'Link for ' + link.name);
      field.className = 'online-link';
      item.append(label, field, ' ', copyButton(field.value, status));
      list.appendChild(item);
    }
    element.append(intro, list, status, close);
    if (!element.open) element.showModal();
  }

  function describe(game) {
    const who = game.role === 'host' ? 'host' : game.role === 'spectator' ? 'spectator' : 'country ' + game.country;
    const state = game.over ? 'the game is over' : game.yourTurn ? 'your turn' : game.waitingFor
      ? game.waitingFor + '\'s turn' : 'open';
    return 'Game ' + (game.game || '?') + ', ' + who + ': ' + state + ' (seen ' +
      new Date(game.seen).toLocaleString() + ')';
  }

  // The games of this browser, each to open again or to forget.
  function showGames() {
    const { element, close } = dialog('online-game-list', 'Online games in this browser');
    const games = readGames();
    const list = document.createElement('ul');
    for (const game of games) {
      const item = document.createElement('li');
      const open = document.createElement('a');
      open.href = '#' + game.token;
      open.textContent = describe(game);
      open.addEventListener('click', function (event) {
        event.preventDefault();
        location.hash = '#' + game.token;
        location.reload();
      });
      const forget = document.createElement('button');
      forget.type = 'button';
      forget.textContent = 'Forget';
      forget.addEventListener('click', function () {
        forgetGame(game.token);
        item.remove();
      });
      item.append(open, ' ', forget);
      if (game.links) {
        const links = document.createElement('button');
        links.type = 'button';
        links.textContent = 'Links';
        links.addEventListener('click', () => showLinks(game.links));
        item.append(' ', links);
      }
      list.appendChild(item);
    }
    const empty = document.createElement('p');
    empty.textContent = 'No online game yet: New online game starts one on this server.';
    element.append(games.length ? list : empty, close);
    if (!element.open) element.showModal();
  }

  // ---------------------------------------------------------------------------
  // The connection to the game, which comes back by itself when the line
  // drops and says again who it is; keys the server has not acknowledged are
  // sent again (the server keeps each once, by its number).

  function start(page, hello) {
    const state = {
      socket: null,
      hello: hello === 'new' ? 'new' : 'join ' + hello,
      token: hello === 'new' ? null : hello,
      pause: 500,
      next: 1,
      unacknowledged: new Map(),
      welcomed: false,
      ended: false,
      links: [],
      lastTurnPrompt: 0,
      shown: Array.from({ length: ROWS }, () => new Uint32Array(COLUMNS)),
    };

    function send(number, key) {
      if (state.socket && state.socket.readyState === WebSocket.OPEN && state.welcomed)
        state.socket.send('key ' + number + ' ' + key[0] + ' ' + key[1]);
    }
    page.onPress(function (text) {
      const key = keyOf(text);
      if (!key || state.ended || !state.welcomed) return;
      const number = state.next++;
      state.unacknowledged.set(number, key);
      send(number, key);
      document.title = TITLE;
    });

    function forget(upTo) {
      for (const number of [...state.unacknowledged.keys()])
        if (number <= upTo) state.unacknowledged.delete(number);
    }

    function draw(bytes) {
      for (let row = 0; row < ROWS; row++) {
        const cells = new Uint32Array(COLUMNS);
        let changed = false;
        for (let column = 0; column < COLUMNS; column++) {
          const at = 2 + (row * COLUMNS + column) * 3;
          cells[column] = (CP437.charCodeAt(bytes[at]) << 16) | (bytes[at + 1] << 8) | bytes[at + 2];
          if (cells[column] !== state.shown[row][column]) changed = true;
        }
        if (changed) {
          state.shown[row] = cells;
          page.drawRow(row, cells);
        }
      }
      page.moveCursor(bytes[0] - 1, bytes[1] - 1);
      // The waiting screen names whose turn it is, for the game list.
      const rowText = (row) => String.fromCharCode(...state.shown[row].map((cell) => cell >>> 16));
      const turn = rowText(1).startsWith('  Online game') && / *(.*?) is playing its turn/.exec(rowText(5));
      if (turn && turn[1] !== state.waitingFor && state.token) {
        state.waitingFor = turn[1];
        keepGame(state.token, { waitingFor: turn[1], yourTurn: false });
      }
    }

    // A download: a zero byte, the file's name, a line feed, the file.
    function takeDownload(bytes) {
      const end = bytes.indexOf(10);
      const name = new TextDecoder().decode(bytes.subarray(1, end));
      if (end < 0 || (name !== 'IHGAME.DAT' && name !== 'REPORT.TXT')) return;
      page.download(name, bytes.subarray(end + 1));
      page.showNotice(name === 'IHGAME.DAT' ? 'The saved game is downloaded as IHGAME.DAT.'
        : 'The printed report is downloaded as REPORT.TXT.');
    }

    function yourTurn() {
      document.title = 'Your turn - ' + TITLE;
      const fresh = Date.now() - state.lastTurnPrompt > 20000;
      state.lastTurnPrompt = Date.now();
      if (!fresh) return;
      keepGame(state.token, { yourTurn: true });
      page.beep();
      if (document.hidden && window.Notification && Notification.permission === 'granted')
        new Notification('Imperial Helm Plus', { body: 'Your turn', tag: state.token });
    }

    function end(text) {
      state.ended = true;
      page.showNotice(text);
      page.showProblem(text);
    }

    function hear(text) {
      const words = text.split(' ');
      const rest = (n) => words.slice(n).join(' ');
      switch (words[0]) {
        case 'host':
          state.token = words[1];
          state.hello = 'join ' + state.token;
          // A reload comes back to this game, as its host.
          history.replaceState(null, '', '#' + state.token);
          keepGame(state.token, { role: 'host' });
          break;
        case 'link':
          // link seat ROW TOKEN NAME, link spectator TOKEN
          state.links.push(words[1] === 'seat' ? { name: rest(4), token: words[3] }
            : { name: 'Spectators', token: words[2] });
          if (words[1] === 'spectator') {
            keepGame(state.token, { links: state.links });
            showLinks(state.links);
          }
          break;
        case 'welcome': {
          const kept = Number(words[3]);
          state.welcomed = true;
          state.pause = 500;
          forget(kept);
          state.next = Math.max(state.next, kept + 1);
          for (const [number, key] of state.unacknowledged) send(number, key);
          keepGame(state.token, { role: words[1], country: Number(words[2]), game: Number(words[4]) });
          page.showNotice(words[1] === 'spectator' ? 'You watch this game: its public screens show here.' : '');
          if (words[1] === 'seat' && window.Notification && Notification.permission === 'default')
            Notification.requestPermission().catch(() => {});
          break;
        }
        case 'ack':
          forget(Number(words[1]));
          break;
        case 'prompt':
          if (words[1] === 'turn') yourTurn();
          else {
            document.title = TITLE;
            keepGame(state.token, { yourTurn: false });
          }
          break;
        case 'refused':
          state.unacknowledged.delete(Number(words[1]));
          page.showNotice('That key does not count: ' + rest(2) + '.');
          break;
        case 'year':
          keepGame(state.token, { year: Number(words[1]), yourTurn: false });
          break;
        case 'over':
          state.ended = true;
          keepGame(state.token, { over: true, yourTurn: false });
          page.showNotice('The game is over.');
          break;
        case 'closed':
          end(rest(1) === TAKEN_OVER ? 'This game was opened on another device: it goes on there. ' +
            'Reload the page to take it back here.' : 'The server ended the connection: ' + rest(1) + '.');
          break;
        case 'broken':
          end('The game stopped on the server: ' + rest(1).replace(/^this game has stopped on the server: /, '') + '.');
          break;
      }
    }

    function connect() {
      const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
      const socket = new WebSocket(scheme + '//' + location.host + '/play');
      socket.binaryType = 'arraybuffer';
      state.socket = socket;
      state.welcomed = false;
      socket.onopen = () => socket.send(state.hello);
      socket.onmessage = function (event) {
        if (typeof event.data === 'string') return hear(event.data);
        const bytes = new Uint8Array(event.data);
        if (bytes.length > 0 && bytes[0] === 0) takeDownload(bytes);
        else if (bytes.length === FRAME_BYTES && bytes[0] >= 1) draw(bytes);
      };
      socket.onclose = function () {
        if (state.socket !== socket) return;
        state.socket = null;
        if (state.ended) return;
        page.showNotice('The connection to the server dropped; trying again ...');
        setTimeout(connect, state.pause);
        state.pause = Math.min(state.pause * 2, 15000);
      };
    }
    connect();
  }

  window.ImperialHelmOnline = start;
  window.ImperialHelmOnline.games = showGames;
})();
