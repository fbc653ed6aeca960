// Runs inside the game's module before main. The game's working folder is
// kept in the browser's IndexedDB: it is loaded before the game starts, and
// the game's own flush of a save (fsync) writes it back, so a saved game is
// still there after a reload. The page reads and writes the saved game
// through the two functions below. A recording to replay, which the page
// gives as Module.recording ({path, data}), is a file outside that folder,
// so it is never kept.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  if (Module.recording) {
    FS.mkdirTree(Module.recording.path.replace(/\/[^/]*$/, ''));
    FS.writeFile(Module.recording.path, Module.recording.data);
  }
  FS.mkdir('/game');
  FS.mount(IDBFS, {}, '/game');
  FS.chdir('/game');
  addRunDependency('saved games');
  FS.syncfs(true, function (error) {
    if (error) Module.page.showNotice('This browser does not keep saved games: ' + error);
    removeRunDependency('saved games');
  });
});

// The file's bytes, or null when there is none.
Module.readGameFile = function (name) {
  try {
    return FS.readFile('/game/' + name);
  } catch (error) {
    return null;
  }
};

// Replaces the file and keeps it; done(error) once it is stored.
Module.writeGameFile = function (name, bytes, done) {
  try {
    FS.writeFile('/game/' + name, bytes);
  } catch (error) {
    done(error);
    return;
  }
  FS.syncfs(false, function (error) {
    done(error || null);
  });
};
