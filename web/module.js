// Runs inside the game's module before main. The game's working folder is
// kept in the browser's IndexedDB: it is loaded before the game starts, and
// the game's own flush of a save (fsync) writes it back (web/storage_errors.js),
// so a saved game is still there after a reload. The page reads, checks and
// writes the saved game through the functions below. A recording to replay,
// which the page gives as Module.recording ({path, data}), is a file outside
// that folder, so it is never kept.
var GAME_FOLDER = '/game';
// The temporary files of the game's saves (IHGAME.DAT.tmp-abcde01234). One
// that stays was left by a save that the closing of its tab cut short; one a
// minute old is no other tab's save in progress.
var TEMPORARY_SAVE = /^IHGAME\.DAT\.tmp-[a-z0-5]{10}$/;
var TEMPORARY_SAVE_AGE_MS = 60 * 1000;

// This emscripten's IndexedDB folder loses a refused write: a request's error
// is read from the wrong `this`, and a transaction the browser aborts (the
// quota, at the commit) is never reported, so the flush waits for good. Each
// write is watched here, and its first failure ends it.
function watchStorageErrors() {
  var reconcile = IDBFS.reconcile;
  IDBFS.reconcile = function (src, dst, callback) {
    var called = false;
    function once(error) {
      if (called) return;
      called = true;
      callback(error);
    }
    var db = src.type === 'remote' ? src.db : dst.db;
    var transaction = db.transaction;
    db.transaction = function () {
      db.transaction = transaction;
      var watched = transaction.apply(db, arguments);
      function failed(event) {
        var error = watched.error || (event.target && event.target.error);
        once(error || new Error('the browser refused to keep it'));
      }
      watched.addEventListener('error', failed);
      watched.addEventListener('abort', failed);
      return watched;
    };
    try {
      reconcile(src, dst, once);
    } finally {
      db.transaction = transaction;
    }
  };
}

// One sync of the folder with the browser's storage at a time, the game's
// flushes among them: a read of the storage while a save is written could
// otherwise take away the save's temporary file.
function oneSyncAtATime() {
  var syncfs = IDBFS.syncfs;
  var queue = Promise.resolve();
  IDBFS.syncfs = function (mount, populate, callback) {
    queue = queue.then(function () {
      return new Promise(function (resolve) {
        syncfs(mount, populate, function (error) {
          resolve();
          // Other tabs read it again.
          if (!populate && !error) Module.page.stored();
          callback(error);
        });
      });
    });
  };
}

// true reads the folder from the storage, false writes it there.
function syncGameFolder(populate) {
  return new Promise(function (resolve) {
    FS.syncfs(populate, function (error) {
      resolve(error || null);
    });
  });
}

function removeStaleTemporaries() {
  var removed = false;
  var now = Date.now();
  FS.readdir(GAME_FOLDER).forEach(function (name) {
    if (!TEMPORARY_SAVE.test(name)) return;
    var path = GAME_FOLDER + '/' + name;
    if (now - FS.stat(path).mtime.getTime() < TEMPORARY_SAVE_AGE_MS) return;
    FS.unlink(path);
    removed = true;
  });
  return removed;
}

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  if (Module.recording) {
    FS.mkdirTree(Module.recording.path.replace(/\/[^/]*$/, ''));
    FS.writeFile(Module.recording.path, Module.recording.data);
  }
  watchStorageErrors();
  oneSyncAtATime();
  FS.mkdir(GAME_FOLDER);
  FS.mount(IDBFS, {}, GAME_FOLDER);
  FS.chdir(GAME_FOLDER);
  addRunDependency('saved games');
  syncGameFolder(true).then(function (error) {
    if (error) {
      Module.page.showNotice('This browser does not keep saved games: ' + error);
    } else if (removeStaleTemporaries()) {
      syncGameFolder(false);
    }
    removeRunDependency('saved games');
  });
});

// Reads the folder again from the browser's storage, where another tab may
// have saved; done(error) once it is read.
Module.refreshGameFolder = function (done) {
  syncGameFolder(true).then(done);
};

// The file's bytes, or null when there is none.
Module.readGameFile = function (name) {
  try {
    return FS.readFile(GAME_FOLDER + '/' + name);
  } catch (error) {
    return null;
  }
};

// Replaces the file and keeps it; done(error) once it is stored. A file that
// the browser refuses to keep is put back as it was.
Module.writeGameFile = function (name, bytes, done) {
  var path = GAME_FOLDER + '/' + name;
  var before = Module.readGameFile(name);
  try {
    FS.writeFile(path, bytes);
  } catch (error) {
    done(error);
    return;
  }
  syncGameFolder(false).then(function (error) {
    if (error) {
      if (before) FS.writeFile(path, before);
      else FS.unlink(path);
    }
    done(error);
  });
};

// Why bytes could not be recalled as the saved game, or '' when they can.
Module.checkSavedGame = function (bytes) {
  var buffer = _malloc(Math.max(bytes.length, 1));
  try {
    HEAPU8.set(bytes, buffer);
    return UTF8ToString(_ih_check_saved_game(buffer, bytes.length));
  } finally {
    _free(buffer);
  }
};

// Why a recording could not be replayed, or '' when it can: the replay's own
// checks of it, as the game makes them when it starts with it.
Module.checkRecording = function (path, bytes) {
  FS.mkdirTree(path.replace(/\/[^/]*$/, ''));
  FS.writeFile(path, bytes);
  var length = lengthBytesUTF8(path) + 1;
  var name = _malloc(length);
  try {
    stringToUTF8(path, name, length);
    return UTF8ToString(_ih_check_recording(name));
  } finally {
    _free(name);
    FS.unlink(path);
  }
};
