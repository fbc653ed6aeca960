// The page around the game (web/page/*.js, joined in this order into one
// script by cmake/WebSite.cmake, inside one function): the bar: the
// saved game (Save file, Load file), Replay file and the notice.

  // ---------------------------------------------------------------------------
  // The bar.

  const SAVED_GAME = 'IHGAME.DAT';
  // Ended by the game's own reader; a larger file could never be a saved game.
  const MAX_SAVED_GAME_BYTES = 1 << 20;
  // A recording to replay waits for the reload in the tab's session storage,
  // as one character a byte: Chromium and Firefox hold 5 million characters
  // there, and a 200-year game's recording is under one megabyte.
  const PENDING_REPLAY = 'imperial-helm-replay';
  const PENDING_REPLAY_NAME = 'imperial-helm-replay-name';
  const MAX_RECORDING_BYTES = 4 << 20;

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

  // The game's module once it runs; the buttons that need it say so before.
  let game = null;
  function gameRunning() {
    if (!game) showNotice('The game has not started yet: try again when its screen shows.');
    return game !== null;
  }

  document.getElementById('save-file').addEventListener('click', function (event) {
    event.currentTarget.blur();
    if (!gameRunning()) return;
    // The saved game as the storage holds it, which another tab may have written.
    game.refreshGameFolder(function () {
      const bytes = game.readGameFile(SAVED_GAME);
      if (!bytes) {
        showNotice('No saved game yet: choose S at the end-of-year menu first.');
        return;
      }
      download(SAVED_GAME, bytes);
    });
  });

  function sameBytes(a, b) {
    return a.length === b.length && a.every((byte, i) => byte === b[i]);
  }

  // Load file: a file the game's own reader takes becomes the saved game, once
  // the player agrees to replace the one there is; anything else changes nothing.
  const loadInput = document.getElementById('load-input');
  document.getElementById('load-file').addEventListener('click', function (event) {
    event.currentTarget.blur();
    if (gameRunning()) loadInput.click();
  });
  loadInput.addEventListener('change', function () {
    const file = loadInput.files[0];
    loadInput.value = '';
    if (!file || !gameRunning()) return;
    const unchanged = ' The saved game is as it was.';
    if (file.size > MAX_SAVED_GAME_BYTES) {
      showNotice(file.name + ' is not loaded: it is too large to be a saved game.' + unchanged);
      return;
    }
    file.arrayBuffer().then(function (buffer) {
      const bytes = new Uint8Array(buffer);
      const why = game.checkSavedGame(bytes);
      if (why) {
        showNotice(file.name + ' is not loaded: ' + why + '.' + unchanged);
        return;
      }
      game.refreshGameFolder(function () {
        const stored = game.readGameFile(SAVED_GAME);
        if (stored && !sameBytes(stored, bytes) &&
            !confirm('Replace the saved game with ' + file.name + '? The saved game there is now is lost.')) {
          showNotice(file.name + ' is not loaded.' + unchanged);
          return;
        }
        game.writeGameFile(SAVED_GAME, bytes, function (error) {
          showNotice(
            error
              ? 'Could not keep ' + file.name + ': the browser refused to store it (' + error + ').' + unchanged
              : file.name + ' is the saved game now: answer Y to "recall a SAVED Game" ' +
                  'when a game starts (reload the page to start one).'
          );
        });
      });
    }, function (error) {
      showNotice('Could not read ' + file.name + ': ' + error + unchanged);
    });
  });

  // Replay file: the recording is checked by the game's replay, then the page
  // starts again with it (?speed=X sets the pace).
  const replayInput = document.getElementById('replay-input');
  document.getElementById('replay-file').addEventListener('click', function (event) {
    event.currentTarget.blur();
    if (gameRunning()) replayInput.click();
  });
  function recordingPath(name) {
    return '/recordings/' + name.replace(/[^A-Za-z0-9._-]/g, '_');
  }
  replayInput.addEventListener('change', function () {
    const file = replayInput.files[0];
    replayInput.value = '';
    if (!file || !gameRunning()) return;
    if (file.size > MAX_RECORDING_BYTES) {
      showNotice('Cannot replay ' + file.name + ': it is too large to replay here (4 MiB at most).');
      return;
    }
    file.arrayBuffer().then(function (buffer) {
      const view = new Uint8Array(buffer);
      const why = game.checkRecording(recordingPath(file.name), view);
      if (why) {
        showNotice('Cannot replay ' + file.name + ': ' + why + '.');
        return;
      }
      if (keyPresses > 0 && !confirm('Replaying ' + file.name + ' ends the game on the screen ' +
                                     '(a saved game stays). Replay it?')) {
        return;
      }
      // The bytes as they are, one character each.
      let bytes = '';
      for (let i = 0; i < view.length; i += 8192) {
        bytes += String.fromCharCode.apply(null, view.subarray(i, i + 8192));
      }
      try {
        sessionStorage.setItem(PENDING_REPLAY_NAME, file.name);
        sessionStorage.setItem(PENDING_REPLAY, bytes);
      } catch (error) {
        sessionStorage.removeItem(PENDING_REPLAY_NAME);
        sessionStorage.removeItem(PENDING_REPLAY);
        showNotice('Cannot replay ' + file.name + ': this browser would not hold its ' +
                   Math.ceil(view.length / 1024) + ' KB for the page\'s restart (' +
                   (error && error.name === 'QuotaExceededError' ? 'the tab\'s storage is full' : String(error)) +
                   '); a shorter recording may go.');
        return;
      }
      location.reload();
    });
  });

  // The recording the reload brings, taken once: a later reload starts a game.
  function takePendingReplay() {
    const name = sessionStorage.getItem(PENDING_REPLAY_NAME);
    const bytes = sessionStorage.getItem(PENDING_REPLAY);
    sessionStorage.removeItem(PENDING_REPLAY_NAME);
    sessionStorage.removeItem(PENDING_REPLAY);
    if (name === null || bytes === null) return null;
    const data = new Uint8Array(bytes.length);
    for (let i = 0; i < bytes.length; i++) data[i] = bytes.charCodeAt(i);
    return { path: recordingPath(name), data: data };
  }
