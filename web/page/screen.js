// The page around the game (web/page/*.js, joined in this order into one
// script by cmake/WebSite.cmake, inside one function): the 80 x 25
// screen as DOM cells, drawn by the game's browser backend
// (src/browser/web.cpp) through the `page` object of start.js.

  const ROWS = 25;
  const COLUMNS = 80;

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
    if (blinkingRuns.length > 0) inPhaseSoon(blinkingRuns);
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

  // Blinking runs drawn since the last animation frame are put in phase at
  // the next one, all together: asking an element for its animations makes
  // the browser work out the styles of the page first, which a game drawing
  // many rows between two frames would otherwise pay for at every run.
  let unphased = [];
  function inPhaseSoon(elements) {
    if (unphased.length === 0) {
      requestAnimationFrame(function () {
        const drawn = unphased;
        unphased = [];
        inPhase(drawn.filter((element) => element.isConnected));
      });
    } else if (unphased.length > 1000) {
      // A hidden tab has no animation frames: keep only what is still shown.
      unphased = unphased.filter((element) => element.isConnected);
    }
    unphased.push(...elements);
  }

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

