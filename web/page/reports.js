// The page around the game (web/page/*.js, joined in this order into one
// script by cmake/WebSite.cmake, inside one function): the printed
// reports.

  // Printed reports: each one offered as REPORT.TXT and for the print
  // dialogue, and kept in the browser's local storage, as a printout is kept,
  // until the player forgets them. The newest are kept when the storage is full.
  const KEPT_REPORTS = 'imperial-helm-reports';
  const MAX_KEPT_REPORTS = 200;
  const reports = [];
  const reportsButton = document.getElementById('reports-button');
  const reportsDialog = document.getElementById('reports');
  const reportList = document.getElementById('report-list');
  const printSheet = document.getElementById('print-sheet');

  // A report as stored: its bytes one character each, and its text.
  function keepReports() {
    for (let from = Math.max(0, reports.length - MAX_KEPT_REPORTS); from < reports.length; from++) {
      const kept = reports.slice(from).map(({ bytes, text }) => ({
        bytes: String.fromCharCode.apply(null, bytes),
        text: text,
      }));
      try {
        localStorage.setItem(KEPT_REPORTS, JSON.stringify(kept));
        return from === 0;
      } catch (error) {
        // Fewer, then.
      }
    }
    return false;
  }

  function keptReports() {
    try {
      const kept = JSON.parse(localStorage.getItem(KEPT_REPORTS) || '[]');
      return kept.map(({ bytes, text }) => ({
        bytes: Uint8Array.from(bytes, (character) => character.charCodeAt(0)),
        text: String(text),
      }));
    } catch (error) {
      return [];
    }
  }

  function showReport(bytes, text) {
    reports.push({ bytes: bytes, text: text });
    const number = reports.length;
    const item = document.createElement('li');
    const preview = document.createElement('pre');
    preview.textContent = text;
    const save = document.createElement('button');
    save.type = 'button';
    save.textContent = 'Save REPORT.TXT';
    save.addEventListener('click', () => download('REPORT.TXT', bytes));
    const print = document.createElement('button');
    print.type = 'button';
    print.textContent = 'Print';
    print.addEventListener('click', function () {
      printSheet.textContent = text;
      window.print();
    });
    const heading = document.createElement('h3');
    heading.textContent = 'Report ' + number;
    item.append(heading, save, print, preview);
    reportList.prepend(item);
    printSheet.textContent = text;
    reportsButton.disabled = false;
    reportsButton.textContent = 'Reports (' + number + ')';
  }

  function offerReport(bytes, text) {
    showReport(bytes, text);
    if (!keepReports()) {
      showNotice('Report ' + reports.length + ' is under Reports, but this browser would not keep ' +
                 'every report for after a reload (its storage is full or off).');
    }
  }

  for (const { bytes, text } of keptReports()) showReport(bytes, text);

  reportsButton.addEventListener('click', function () {
    reportsButton.blur();
    reportsDialog.showModal();
  });
  document.getElementById('reports-close').addEventListener('click', () => reportsDialog.close());
  document.getElementById('reports-forget').addEventListener('click', function () {
    reports.length = 0;
    reportList.replaceChildren();
    printSheet.textContent = '';
    try {
      localStorage.removeItem(KEPT_REPORTS);
    } catch (error) {
      // Nothing was kept, then.
    }
    reportsButton.disabled = true;
    reportsButton.textContent = 'Reports';
    reportsDialog.close();
  });
