// Watching a replay in the page, for the browser tests and replay_rate.mjs:
// long tasks from the first year shown on, the years read at
// animation frames, and when the end was announced.
export function watchTheReplay() {
  window.replayWatch = { longTasks: [], years: new Set(), started: null, ended: null };
  const watch = window.replayWatch;
  new PerformanceObserver((list) => {
    for (const task of list.getEntries()) {
      if (watch.started !== null && task.startTime >= watch.started) watch.longTasks.push(task.duration);
    }
  }).observe({ type: 'longtask' });
  function look() {
    const year = document.getElementById('screen')?.textContent.match(/Year +(\d+) /);
    if (year) {
      if (watch.started === null) watch.started = performance.now();
      watch.years.add(Number(year[1]));
    }
    requestAnimationFrame(look);
  }
  requestAnimationFrame(look);
  // The end is taken when the page says so, not at the next animation frame.
  new MutationObserver(function () {
    if (watch.ended === null && document.getElementById('notice')?.textContent.startsWith('The game has ended'))
      watch.ended = performance.now();
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

// What the watch saw, out of the page.
export const watched = (page) =>
  page.evaluate(() => ({ ...window.replayWatch, years: [...window.replayWatch.years] }));
