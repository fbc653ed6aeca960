// The game's flush of a file (fsync) writes the browser's storage back, and
// its failure must reach the game as a failed fsync, so that a save the
// browser refuses (full disk, quota, private mode) shows the game's own disk
// error. Emscripten's own fd_sync hands the game its error as a function,
// which the game reads as 0, success; this one returns EIO.
mergeInto(LibraryManager.library, {
  fd_sync__deps: ['$SYSCALLS'],
  fd_sync__sig: 'ii',
  fd_sync: function (fd) {
    var stream = SYSCALLS.getStreamFromFD(fd);
    return Asyncify.handleSleep(function (wakeUp) {
      var mount = stream.node.mount;
      if (!mount.type.syncfs) {
        wakeUp(0);
        return;
      }
      mount.type.syncfs(mount, false, function (error) {
        wakeUp(error ? {{{ cDefine('EIO') }}} : 0);
      });
    });
  },
});
