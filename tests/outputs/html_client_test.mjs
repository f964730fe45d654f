// The web page of the real cases in Debian's Chromium (headless, software WebGL), driven by
// puppeteer-core: no console error and no network request, the molecule on screen, every
// column's highlighted residues equal to the script's column set, arrow keys, deep links and the
// way back to the overview. Each case runs from its PDB file and from the mmCIF copy of it in
// <cases dir>/../cif (plain and gzip-compressed; one with chain names longer than a character),
// against the PDB case's expected script.
//
//   node html_client_test.mjs <colmark> <cases dir> [screenshot dir]
//   node html_client_test.mjs --files|--colours <colmark> <cases dir> [screenshot dir]   (several structure
//                                                 files on <cases dir>/../scores, a PDB and an mmCIF file;
//                                                 the colours for everyone)
//   node html_client_test.mjs --measure <page.html> [column [screenshot.png]]    (for benchmarks; STEPS=N
//                                                                                 also times N tour steps)
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const chromium = process.env.CHROMIUM || '/usr/bin/chromium';

async function launch(profile) {
  const args = [
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-quic', '--disable-dev-shm-usage', '--window-size=1000,700'
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile, args, protocolTimeout: 900000,
                            defaultViewport: { width: 1000, height: 700 } });
}

// Opens a page and records what must not happen: console errors, page errors, network requests.
async function openPage(browser, url, problems) {
  const page = await browser.newPage();
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const u = request.url();
    if (u.startsWith('file:') || u.startsWith('data:') || u.startsWith('blob:')) request.continue();
    else { problems.push('network request: ' + u); request.abort(); }
  });
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push('console error: ' + message.text());
  });
  page.on('pageerror', (error) => problems.push('page error: ' + error.message));
  const started = Date.now();
  await page.goto(url, { waitUntil: 'load', timeout: 240000 });
  await page.waitForFunction('window.colmark && window.colmark.state.ready', { timeout: 240000 });
  return { page, loadMilliseconds: Date.now() - started };
}

// The column sets of a RasMol script: column -> [{number, chain, model}] in script order.
function scriptColumns(scriptText) {
  const columns = new Map();
  for (const raw of scriptText.split('\n')) {
    const line = raw.replace(/\r$/, '');
    let m = /^define col(\d+) none$/.exec(line);
    if (m) { columns.set(+m[1], []); continue; }
    m = /^define col(\d+) col\d+ or [A-Z]{3}(-?\d+)(?::(.))?(?:\/(-?\d+))?$/.exec(line);
    if (m) columns.get(+m[1]).push({ number: +m[2], chain: m[3] ?? null, model: m[4] !== undefined ? +m[4] : null });
  }
  return columns;
}

// renamed: the structure's chain names where they differ from the script's (chain -> name).
function sameResidues(expected, state, renamed = {}) {
  if (expected.length !== state.length) return false;
  return expected.every((e, i) => {
    const s = state[i];
    const chain = e.chain === null ? null : renamed[e.chain] ?? e.chain;
    return s.number === e.number && (chain === null || s.chain.toUpperCase() === chain.toUpperCase()) &&
           s.atoms > 0 && s.found.length === 1 && s.found[0].startsWith(String(e.number));
  });
}

// Share of the screenshot that is not the white background, and of it the marked colour.
async function pixelShares(page, png) {
  return page.evaluate(async (base64) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + base64;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width; canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    let drawn = 0, orange = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      const [r, g, b] = [pixels[i], pixels[i + 1], pixels[i + 2]];
      if (r < 235 || g < 235 || b < 235) ++drawn;
      if (r > 120 && r > g + 40 && g > b + 30) ++orange;
    }
    const total = pixels.length / 4;
    return { drawn: drawn / total, orange: orange / total };
  }, png.toString('base64'));
}

// CPU seconds used so far by a process and all its descendants (Linux /proc). On a shared,
// loaded machine this tells more about the page than the wall time does.
function treeCpuSeconds(rootPid) {
  const parent = new Map(), ticks = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(+name, +fields[1]);
      ticks.set(+name, +fields[11] + +fields[12]);
    } catch { /* gone meanwhile */ }
  }
  let total = 0;
  for (const [pid, t] of ticks) {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) if (p === rootPid) { total += t; break; }
  }
  return total / 100;  // USER_HZ
}

// Median and slowest of some times (ms), or null for none.
function summary(times) {
  if (!times.length) return null;
  const sorted = [...times].sort((a, b) => a - b);
  return { count: sorted.length, medianMilliseconds: +sorted[Math.floor(sorted.length / 2)].toFixed(1),
           maxMilliseconds: +sorted[sorted.length - 1].toFixed(1) };
}

// The mouse over ten cells of the grid, one after the other: each from the move until the frame
// after the cell's outline and tooltip (the page's own timing).
async function hoverCells(page) {
  const times = [];
  for (let i = 0; i < 10; ++i) {
    const at = await page.evaluate((n) => {
      const v = colmark.grid.visible(), col = v.fullFirstColumn + 1 + (n * 7) % Math.max(1, v.fullLastColumn - v.fullFirstColumn - 2);
      const row = Math.min(v.lastRow - 1, v.firstRow + 1 + (n * 3) % Math.max(1, v.lastRow - v.firstRow - 2));
      return { x: colmark.grid.columnX(col), y: colmark.grid.rowY(Math.max(0, row)), before: colmark.state.hovers.length };
    }, i);
    await page.mouse.move(at.x, at.y);
    await page.waitForFunction((n) => colmark.state.hovers.length > n, { timeout: 30000 }, at.before);
    times.push(await page.evaluate(() => colmark.state.hovers[colmark.state.hovers.length - 1]));
  }
  return times;
}

// The mouse over ten residues of the 3D view (their CA atoms where the viewer draws them): each
// from the move until the frame after the grid marked the residue (the viewer waits for a still
// mouse first: 20 ms for a large structure).
async function hoverView(page) {
  const spots = await page.evaluate(() => {
    const viewer = colmark.viewer(), r = document.querySelector('#viewer canvas').getBoundingClientRect(), out = [];
    if (!viewer) return out;
    const atoms = viewer.getModel().selectedAtoms({ atom: 'CA' });
    for (let i = 0; i < atoms.length && out.length < 40; i += Math.max(1, Math.floor(atoms.length / 97))) {
      const at = viewer.modelToScreen(atoms[i]), x = at.x - window.pageXOffset, y = at.y - window.pageYOffset;
      if (x > r.left + 5 && x < r.right - 5 && y > r.top + 5 && y < r.bottom - 5) out.push({ x, y });
    }
    return out;
  });
  const times = [];
  for (const spot of spots) {
    if (times.length >= 10) break;
    const before = await page.evaluate(() => colmark.state.points.length);
    await page.mouse.move(spot.x, spot.y);
    const named = await page.waitForFunction((n) => colmark.state.points.length > n, { timeout: 1500 }, before)
      .then(() => true, () => false);
    if (named) times.push(await page.evaluate(() => colmark.state.points[colmark.state.points.length - 1]));
  }
  return times;
}

// Scrolls the grid from its start by 30 wheel events down and 30 sideways (where it can) (Input.dispatchMouseEvent) and reads
// the frames meanwhile: the time between frames and the grid's drawing time, median and worst.
async function scrollFrames(page) {
  const at = await page.evaluate(() => {
    const r = colmark.grid.scroller.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
  await page.mouse.move(at.x, at.y);
  await page.evaluate(() => {
    colmark.grid.scroller.scrollTo(0, 0);
    window.scrollFrames = [];
    let last = null;
    const tick = (t) => {
      if (last !== null) window.scrollFrames.push([t - last, colmark.state.timings.lastGridDraw]);
      last = t;
      if (!window.scrollStop) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  const start = await page.evaluate(() => ({ top: colmark.grid.scroller.scrollTop, left: colmark.grid.scroller.scrollLeft }));
  // Chromium latches a run of wheel events to one scroller: each direction the grid can scroll
  // gets its own run, a second apart.
  const room = await page.evaluate(() => {
    const g = colmark.grid.scroller;
    return { down: g.scrollHeight > g.clientHeight, sideways: g.scrollWidth > g.clientWidth };
  });
  if (room.down) for (let i = 0; i < 30; ++i) await page.mouse.wheel({ deltaY: 100 });
  if (room.down && room.sideways) await new Promise((resolve) => setTimeout(resolve, 1000));
  if (room.sideways) for (let i = 0; i < 30; ++i) await page.mouse.wheel({ deltaX: 100 });
  await new Promise((resolve) => setTimeout(resolve, 300));
  const frames = await page.evaluate(() => {
    window.scrollStop = true;
    return { frames: window.scrollFrames, top: colmark.grid.scroller.scrollTop, left: colmark.grid.scroller.scrollLeft };
  });
  const between = summary(frames.frames.map((f) => f[0])), drawing = summary(frames.frames.map((f) => f[1] || 0));
  return { frames: between && between.count, frameMedianMilliseconds: between && between.medianMilliseconds,
           frameMaxMilliseconds: between && between.maxMilliseconds, drawMedianMilliseconds: drawing && drawing.medianMilliseconds,
           drawMaxMilliseconds: drawing && drawing.maxMilliseconds,
           scrolledPixels: { down: frames.top - start.top, sideways: frames.left - start.left } };
}

// Opens a page once and prints what it cost as one JSON line: the navigation until the page is
// ready (its 3D view drawn), the first contentful paint, the frame after the 3D view's first
// drawing, the frame after every row's first drawing, and with steps > 0 that many arrow-key steps of the tour (each from the key event
// until the frame after its drawing, and the CPU seconds of the whole browser per step).
async function measure(file, column, shot, steps) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'colmark-chromium-'));
  const browser = await launch(profile);
  try {
    const problems = [];
    const url = pathToFileURL(path.resolve(file)).href + (column ? '#col=' + column : '');
    const blank = await browser.newPage();
    await blank.goto('about:blank');
    const cpuBefore = treeCpuSeconds(browser.process().pid);
    const { page, loadMilliseconds } = await openPage(browser, url, problems);
    await page.waitForFunction('colmark.state.rowsReady', { timeout: 240000 });
    const cpuSeconds = +(treeCpuSeconds(browser.process().pid) - cpuBefore).toFixed(2);
    const state = await page.evaluate(() => ({
      column: colmark.state.column, atoms: colmark.state.atomCount, viewer: colmark.state.viewer,
      software: colmark.state.software, timings: colmark.state.timings,
      firstPaint: (performance.getEntriesByName('first-contentful-paint')[0] || {}).startTime ?? null
    }));
    const result = { file, loadMilliseconds, cpuSeconds, loadAverage: os.loadavg()[0].toFixed(1),
                     firstPaintMilliseconds: state.firstPaint === null ? null : Math.round(state.firstPaint),
                     viewShownMilliseconds: Math.round(state.timings.viewShown),
                     rowsShownMilliseconds: Math.round(state.timings.rowsShown), state, problems };
    if (steps > 0) {
      await page.waitForFunction(() => colmark.state.drawn === colmark.state.column, { timeout: 120000 });
      await new Promise((resolve) => setTimeout(resolve, 500));
      const stepCpuBefore = treeCpuSeconds(browser.process().pid);
      for (let i = 0; i < steps; ++i) {
        // Onwards while there is a next column with marks, else back.
        const key = await page.evaluate(() => {
          const s = colmark.state, columns = colmark.columns;
          for (let k = s.column + 1; k < columns.length; ++k) if (columns[k].length) return 'ArrowRight';
          return 'ArrowLeft';
        });
        await page.keyboard.press(key);
        await page.waitForFunction((n) => colmark.state.steps.length >= n, { timeout: 120000 }, i + 1);
      }
      await new Promise((resolve) => setTimeout(resolve, 300));  // the last frame's raster
      const ms = await page.evaluate(() => colmark.state.steps.map((s) => s.milliseconds));
      // Clicks on columns of the grid, timed the same way (each a column other than the current one).
      const clicks = [];
      for (let i = 0; i < 10; ++i) {
        const at = await page.evaluate((n) => {
          const v = colmark.grid.visible(), span = Math.max(1, v.fullLastColumn - v.fullFirstColumn - 4);
          let col = v.fullFirstColumn + 2 + (n * 3) % span;
          if (col === colmark.state.column) col = col + 1 <= v.fullLastColumn ? col + 1 : col - 1;
          return { x: colmark.grid.columnX(col), y: colmark.grid.rowY(0), before: colmark.state.steps.length };
        }, i);
        await page.mouse.click(at.x, at.y);
        await page.waitForFunction((n) => colmark.state.steps.length > n, { timeout: 120000 }, at.before);
        clicks.push(await page.evaluate(() => colmark.state.steps[colmark.state.steps.length - 1].milliseconds));
      }
      result.clicks = summary(clicks);
      result.steps = { ...summary(ms), cpuSecondsPerStep: +((treeCpuSeconds(browser.process().pid) - stepCpuBefore) / steps).toFixed(3) };
      result.cellHovers = summary(await hoverCells(page));
      result.viewHovers = summary(await hoverView(page));
      result.scroll = await scrollFrames(page);
    }
    console.log(JSON.stringify(result));
    if (shot) {
      await page.waitForFunction(() => colmark.state.drawn === colmark.state.column, { timeout: 120000 });
      await new Promise((resolve) => setTimeout(resolve, 500));
      await page.screenshot({ path: shot, fullPage: true });
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// Runs colmark on a copy of the case with a web page; structure, when given, replaces the
// case's structure file (an mmCIF copy). The page is checked against the case's expected script.
function prepareCase(tool, caseDir, work, structure, renamed = {}) {
  const name = path.basename(caseDir) + (structure ? ' (' + path.basename(structure) + ')' : '');
  const dir = path.join(work, name.replace(/[^\w.-]+/g, '_'));
  fs.mkdirSync(dir, { recursive: true });
  for (const entry of fs.readdirSync(caseDir, { withFileTypes: true }))
    if (entry.isFile()) fs.copyFileSync(path.join(caseDir, entry.name), path.join(dir, entry.name));
  let ini = fs.readFileSync(path.join(dir, 'colmark.ini'), 'latin1');
  const eol = ini.includes('\r\n') ? '\r\n' : '\n';
  ini = ini.replace(/^\[check_task\]\r?$/m, (head) => head + eol + 'html_file=page.html' + (head.endsWith('\r') ? '\r' : ''));
  if (structure) {
    const file = path.basename(structure);
    if (file.endsWith('.gz')) fs.copyFileSync(structure, path.join(dir, file));
    else fs.writeFileSync(path.join(dir, file), zlib.gunzipSync(fs.readFileSync(structure + '.gz')));
    ini = ini.replace(/^pdb_file=.*?(\r?)$/m, (line, cr) => 'pdb_file=' + file + cr);
    ini = ini.replace(/^chain=(.)(\r?)$/mg, (line, chain, cr) => 'chain=' + (renamed[chain] ?? chain) + cr);
  }
  fs.writeFileSync(path.join(dir, 'colmark.ini'), ini, 'latin1');
  try {
    execFileSync(tool, [], { cwd: dir, stdio: ['ignore', 'ignore', 'pipe'] });
  } catch (error) {
    throw new Error(`${name}: colmark failed: ${error.stderr}`);
  }
  const scriptName = /^scr_file=(.*?)\r?$/m.exec(ini)[1];
  // A generated case has no expected script: its own is taken.
  const expected = path.join(caseDir, 'expected', scriptName);
  return { name, dir, renamed, script: fs.readFileSync(fs.existsSync(expected) ? expected : path.join(dir, scriptName), 'latin1') };
}

// The page names a residue's chain by the structure's own name wherever it names one: pointed at
// in the 3D view (the status line), hovered in the grid (the tip) and in the column as text.
// chains: the expected chain name of each of column col's residues (null: none to check).
async function checkChainNames(page, col, chains, fail) {
  const seen = await page.evaluate((k) => colmark.columns[k].map((res) => {
    const part = colmark.data.parts[res.part];
    const said = `column ${k} of row ${part.row} (marked)`;
    const atoms = colmark.viewer().getModel(res.modelIndex).selectedAtoms({ resi: res.number })
      .filter((a) => a.resn === res.name && (a.icode || ' ').trim() === res.insertionCode.trim());
    let status = null;
    for (const atom of atoms) {
      colmark.pointAt(atom);
      const text = document.getElementById('status').textContent;
      if (text.includes(said)) { status = text; break; }
    }
    colmark.pointAt(null);
    return { status, row: colmark.grid.rows.findIndex((r) => r.kind === 'structure' && r.part === res.part),
             residue: res.name + res.number + res.insertionCode.trim() };
  }), col);
  if (seen.length !== chains.length) fail(`column ${col}: ${seen.length} residues in the page, ${chains.length} expected`);
  const textLines = (await page.evaluate(() => colmark.columnText())).trim().split('\n').slice(1);
  const quoted = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  for (let i = 0; i < seen.length; ++i) {
    const { status, row, residue } = seen[i], chain = chains[i] ?? null;
    const name = residue + (chain === null ? '' : ':' + chain);
    if (!status) { fail(`pointing at ${residue} of column ${col}: no status names its column`); continue; }
    if (chain === null) continue;
    // After the name: the file in brackets (several files) or the colon before the column.
    if (!new RegExp(`^pointed at ${quoted(name)}(\\[[^\\]]*\\])?: `).test(status)) fail(`pointing at ${name}: status "${status}"`);
    const cell = await page.evaluate((r, k) => {
      colmark.grid.showRow(r);
      colmark.goToColumn(k, false);
      return { x: colmark.grid.columnX(k), y: colmark.grid.rowY(r) };
    }, row, col);
    await page.mouse.move(cell.x, cell.y);
    const tip = await page.$eval('#tip', (e) => e.textContent);
    if (!new RegExp(`\\(structure ${quoted(name)}[ ,)]`).test(tip)) fail(`hovering ${name} in the grid: tip "${tip}"`);
    const fields = (textLines[i] || '').split('\t');
    if (fields[6] !== chain) fail(`column ${col} as text names ${residue}'s chain "${fields[6]}", not ${chain}`);
  }
}

async function checkCase(browser, testCase, shots, failures, checkAddresses) {
  const fail = (text) => failures.push(`${testCase.name}: ${text}`);
  const columns = scriptColumns(testCase.script);
  const nonEmpty = [...columns.keys()].filter((k) => columns.get(k).length > 0).sort((a, b) => a - b);
  if (!nonEmpty.length) { fail('the script marks no residue'); return; }
  const url = pathToFileURL(path.join(testCase.dir, 'page.html')).href;
  const problems = [];

  // Deep link to a column in the middle: the page opens there, with exactly its residues.
  const middle = nonEmpty[Math.floor(nonEmpty.length / 2)];
  const { page, loadMilliseconds } = await openPage(browser, url + '#col=' + middle, problems);
  let state = await page.evaluate('colmark.state');
  if (!state.viewer) fail('no 3D view');
  if (state.column !== middle) fail(`#col=${middle} opened column ${state.column}`);
  const status = await page.$eval('#status', (e) => e.textContent);
  if (!status.startsWith(`column ${middle}: `)) fail(`status line "${status}"`);
  await checkChainNames(page, middle, columns.get(middle).map((e) => (e.chain === null ? null : testCase.renamed[e.chain] ?? e.chain)),
                        fail);

  // Every column: the page's residues equal the script's set. A few through the address
  // (hashchange), all through the page's own column step (one call, the machine is shared).
  const checkColumn = (k, residues) => {
    if (sameResidues(columns.get(k), residues, testCase.renamed)) return true;
    fail(`column ${k}: page ${JSON.stringify(residues)} script ${JSON.stringify(columns.get(k))}`);
    return false;
  };
  for (const k of new Set([nonEmpty[0], nonEmpty[nonEmpty.length - 1], Math.max(...columns.keys())])) {
    await page.evaluate((col) => { location.hash = '#col=' + col; }, k);
    await page.waitForFunction((col) => colmark.state.column === col, { timeout: 120000 }, k);
    checkColumn(k, (await page.evaluate('colmark.state')).residues);
  }
  // The grid shows the current column (here the last one): scrolled sideways where needed.
  const shown = await page.evaluate(() => {
    const v = colmark.grid.visible(), k = colmark.state.column;
    return { k, current: colmark.grid.current(), first: v.fullFirstColumn, last: v.fullLastColumn };
  });
  if (shown.current !== shown.k || shown.k < shown.first || shown.k > shown.last)
    fail(`the current column stands outside the grid's view: ${JSON.stringify(shown)}`);
  const all = await page.evaluate((ks) => ks.map((k) => { colmark.goToColumn(k, false); return colmark.state.residues; }),
                                  [...columns.keys()]);
  let wrong = 0;
  [...columns.keys()].forEach((k, i) => {
    if (!sameResidues(columns.get(k), all[i], testCase.renamed) && ++wrong <= 3) checkColumn(k, all[i]);
  });
  if (wrong) fail(`${wrong} of ${columns.size} columns differ from the script`);

  // Arrow keys from the deep-linked column: next and previous non-empty columns, ends stay.
  await page.evaluate((col) => { location.hash = '#col=' + col; }, middle);
  await page.waitForFunction((col) => colmark.state.column === col, { timeout: 120000 }, middle);
  const after = nonEmpty[nonEmpty.indexOf(middle) + 1] ?? middle;
  const before = nonEmpty[nonEmpty.indexOf(middle) - 1] ?? middle;
  await page.keyboard.press('ArrowRight');
  state = await page.evaluate('colmark.state');
  if (state.column !== after) fail(`ArrowRight from ${middle} went to ${state.column}, expected ${after}`);
  if (!page.url().endsWith('#col=' + after)) fail(`address after ArrowRight: ${page.url()}`);
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowLeft');
  state = await page.evaluate('colmark.state');
  if (state.column !== before) fail(`ArrowLeft twice from ${after} went to ${state.column}, expected ${before}`);

  // The molecule is drawn and the marked residues are coloured.
  await page.waitForFunction(() => colmark.state.drawn === colmark.state.column, { timeout: 120000 });
  // A loaded machine may raster the last frame late: look again for a while before judging.
  const viewer = await page.$('#viewer');
  let png;
  let shares;
  for (let look = 0; look < 20; ++look) {
    await new Promise((resolve) => setTimeout(resolve, 500));
    png = await viewer.screenshot({ type: 'png' });
    shares = await pixelShares(page, png);
    if (shares.drawn >= 0.03 && shares.orange >= 0.002) break;
  }
  if (shots) fs.writeFileSync(path.join(shots, testCase.name.replace(/[^\w.-]+/g, '_') + '.png'), png);
  if (shares.drawn < 0.03) fail(`the 3D view is nearly empty (${(100 * shares.drawn).toFixed(2)}% drawn)`);
  if (shares.orange < 0.002) fail(`no marked residue colour in the 3D view (${(100 * shares.orange).toFixed(3)}%)`);
  if (checkAddresses) await checkOverview(page, columns.size, nonEmpty, fail);
  await page.close();

  // Without an address the page opens at the overview; ArrowRight goes to the first non-empty column.
  const second = await openPage(browser, url, problems);
  await second.page.keyboard.press('ArrowRight');
  state = await second.page.evaluate('colmark.state');
  if (state.column !== nonEmpty[0]) fail(`ArrowRight from the overview went to ${state.column}, expected ${nonEmpty[0]}`);
  await second.page.close();

  for (const problem of problems) fail(problem);
  console.log(`${testCase.name}: ${columns.size} columns, ${nonEmpty.length} with marks, loaded in ${loadMilliseconds} ms, ` +
              `${(100 * shares.drawn).toFixed(1)}% of the view drawn`);
}

// The page of a case at a screen size: every row in one grid, the parts' rows first and aligned
// by column, the status line and the 3D view on screen whatever column is chosen, hover and
// click on cells. Screenshots at the size go to shots.
async function checkLayout(browser, testCase, size, shots, failures) {
  const fail = (text) => failures.push(`${testCase.name} at ${size.width}x${size.height}: ${text}`);
  const problems = [];
  const url = pathToFileURL(path.join(testCase.dir, 'page.html')).href;
  const { page } = await openPage(browser, url, problems);
  await page.setViewport(size);
  await page.waitForFunction(() => colmark.state.rowsReady, { timeout: 120000 });
  const facts = await page.evaluate(() => ({
    rows: colmark.grid.rows.map((r) => ({ name: r.name, kind: r.kind })), partRows: colmark.grid.partRowCount(),
    count: colmark.data.rows.count, header: document.getElementById('files').textContent,
    parts: colmark.data.parts.filter((p) => p.ok).length, columns: colmark.data.columnCount
  }));
  if (facts.partRows !== 2 * facts.parts) fail(`${facts.partRows} part rows for ${facts.parts} parts`);
  if (facts.rows.length !== facts.partRows + facts.count) fail(`${facts.rows.length} grid rows, expected ${facts.partRows + facts.count}`);
  const header = new RegExp(`^${facts.count} rows? x ${facts.columns} columns; ${facts.parts} structure parts?`);
  if (!header.test(facts.header)) fail(`header "${facts.header}"`);
  const columns = scriptColumns(testCase.script);
  const nonEmpty = [...columns.keys()].filter((k) => columns.get(k).length > 0).sort((a, b) => a - b);
  const inSight = async () => page.evaluate(() => {
    const part = (e) => {
      const r = e.getBoundingClientRect();
      const seen = Math.max(0, Math.min(r.bottom, innerHeight) - Math.max(r.top, 0)) *
                   Math.max(0, Math.min(r.right, innerWidth) - Math.max(r.left, 0));
      return seen / Math.max(1, r.width * r.height);
    };
    return { status: part(document.getElementById('status')), viewer: part(document.getElementById('viewer')) };
  });
  for (const k of [nonEmpty[0], nonEmpty[nonEmpty.length - 1], nonEmpty[Math.floor(nonEmpty.length / 2)]]) {
    // Chosen by a click on the last part row's cell, the grid scrolled there first.
    await page.evaluate((col) => colmark.goToColumn(col, true), k);
    const at = await page.evaluate((col, row) => ({ x: colmark.grid.columnX(col), y: colmark.grid.rowY(row) }), k,
                                   facts.partRows - 1);
    await page.keyboard.press('Escape');  // the overview: the grid stays where it is
    await page.mouse.click(at.x, at.y);
    const chosen = await page.evaluate(() => colmark.state.column);
    if (chosen !== k) fail(`a click on column ${k} chose ${chosen}`);
    const sight = await inSight();
    if (sight.status < 1 || sight.viewer < 0.99) fail(`column ${k}: status ${sight.status}, view ${sight.viewer} on screen`);
    // Every part row names column k under the same x: the rows line up.
    for (let r = 0; r < facts.partRows; ++r) {
      const point = await page.evaluate((col, row) => {
        colmark.grid.showRow(row);
        return { x: colmark.grid.columnX(col), y: colmark.grid.rowY(row) };
      }, k, r);
      await page.mouse.move(point.x, point.y);
      const tip = await page.$eval('#tip', (e) => e.textContent);
      if (!tip.startsWith(`${facts.rows[r].name}, column ${k}: `)) fail(`hover on row ${r} column ${k}: "${tip}"`);
    }
  }
  // The colour schemes: the legend names the colours, the cells take them by their letters, the
  // 3D view is drawn anew in them.
  if (size.width === 1400) {
    const before = await (await page.$('#viewer')).screenshot({ type: 'png' });
    for (const [id, letter, colour] of [['clustal', 'K', '#f01505'], ['clustal', 'G', '#ff9e5f'], ['identity', null, '#6464ff'],
                                        ['marks', null, null]]) {
      await page.select('#scheme', id);
      const seen = await page.evaluate((l) => {
        const g = colmark.grid, rows = g.rows, n = colmark.data.columnCount;
        const legend = document.querySelectorAll('#schemeLegend .sw').length;
        // The first cell with the letter (any letter when none is given) of a column every row
        // agrees on, else of any column.
        for (let col = 1; col <= n; ++col) {
          const letters = rows.map((row) => g.letterOf(row, col));
          if (l ? letters[0] !== l : letters.some((x) => x !== letters[0] || x === '-')) continue;
          return { legend, look: g.lookOf(0, col), scheme: colmark.state.scheme };
        }
        return { legend, look: 'no such column', scheme: colmark.state.scheme };
      }, letter);
      if (seen.scheme !== id || !seen.legend) fail(`scheme ${id}: ${JSON.stringify(seen)}`);
      if (colour && (!seen.look || seen.look.background !== colour)) fail(`scheme ${id}: cell ${JSON.stringify(seen.look)}, expected ${colour}`);
    }
    await page.select('#scheme', 'clustal');
    await new Promise((resolve) => setTimeout(resolve, 500));
    const after = await (await page.$('#viewer')).screenshot({ type: 'png' });
    if (Buffer.compare(before, after) === 0) fail('the 3D view looks the same in the residue-class colours');
    await page.select('#scheme', 'marks');
  }

  // From the keyboard and for everyone: Shift+arrow turns the view and keeps the column, the
  // status line is announced, the view and the grid are labelled; the link carries column and
  // view to a new page; the column's residues as text.
  if (size.width === 1400) {
    const k = nonEmpty[0];
    await page.evaluate((col) => colmark.goToColumn(col, true), k);
    await page.focus('#viewer');
    const before = await page.evaluate(() => colmark.view());
    await page.keyboard.down('Shift');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.up('Shift');
    const turned = await page.evaluate(() => ({ view: colmark.view(), column: colmark.state.column }));
    if (turned.column !== k || JSON.stringify(turned.view) === JSON.stringify(before))
      fail(`Shift+ArrowRight: column ${turned.column} (expected ${k}), view ${turned.view === before ? 'unchanged' : 'turned'}`);
    const labels = await page.evaluate(() => ({ live: document.getElementById('status').getAttribute('aria-live'),
                                                 view: document.getElementById('viewer').getAttribute('aria-label'),
                                                 grid: document.getElementById('gridScroll').getAttribute('aria-label') }));
    if (labels.live !== 'polite' || !labels.view || !labels.grid) fail(`labels ${JSON.stringify(labels)}`);
    const text = await page.evaluate(() => colmark.columnText());
    if (text.trim().split('\n').length !== columns.get(k).length + 1) fail(`column ${k} as text: ${JSON.stringify(text)}`);
    // The view under a deuteranopia simulation, to look at.
    if (shots) {
      await page.emulateVisionDeficiency('deuteranopia');
      await new Promise((resolve) => setTimeout(resolve, 300));
      await page.screenshot({ path: path.join(shots, `${testCase.name.replace(/[^\w.-]+/g, '_')}_deuteranopia.png`) });
      await page.emulateVisionDeficiency('none');
    }
    await page.click('#makeLink');
    const link = await page.evaluate(() => ({ href: location.href, view: colmark.view() }));
    if (!new RegExp(`#col=${k}&view=`).test(link.href)) fail(`link ${link.href}`);
    const opened = await openPage(browser, link.href, problems);
    const there = await opened.page.evaluate(() => ({ column: colmark.state.column, fromAddress: colmark.state.viewFromAddress,
                                                      view: colmark.view() }));
    if (there.column !== k || !there.fromAddress || Math.abs(there.view[3] - link.view[3]) > 0.01 ||
        Math.abs(there.view[7] - link.view[7]) > 0.001)
      fail(`the link opened ${JSON.stringify(there)}, made at ${JSON.stringify(link.view)}`);
    await opened.page.close();
  }

  // A residue pointed at in the 3D view: named in the status line, its column in sight in the
  // grid, and (marked) one of that column's residues.
  await page.keyboard.press('Escape');
  const centre = await page.evaluate(() => {
    const r = document.querySelector('#viewer canvas').getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2, w: r.width, h: r.height };
  });
  let pointed = null;
  for (let i = 0; i < 49 && !pointed; ++i) {
    await page.mouse.move(centre.x + ((i % 7) - 3) * centre.w / 12, centre.y + (Math.floor(i / 7) - 3) * centre.h / 12);
    await new Promise((resolve) => setTimeout(resolve, 80));
    pointed = await page.evaluate(() => colmark.state.pointed);
  }
  if (!pointed) fail('no residue found under the mouse in the 3D view');
  else {
    const seen = await page.evaluate(() => ({ status: document.getElementById('status').textContent,
                                              v: colmark.grid.visible(), columns: colmark.columns.map((c) => c.map((r) => r.name + r.number + ':' + r.chain)) }));
    const k = pointed.columns[0];
    if (!seen.status.startsWith(`pointed at ${pointed.name}: `)) fail(`status line when pointing: "${seen.status}"`);
    if (k !== undefined) {
      if (k < seen.v.firstColumn || k > seen.v.lastColumn) fail(`pointed column ${k} not in the grid's view ${JSON.stringify(seen.v)}`);
      if (seen.status.includes(`column ${k} of row`) && seen.status.includes('(marked)') && !seen.columns[k].includes(pointed.name))
        fail(`pointed ${pointed.name} is not among column ${k}'s residues ${seen.columns[k]}`);
    }
  }
  if (shots) await page.screenshot({ path: path.join(shots, `${testCase.name.replace(/[^\w.-]+/g, '_')}_${size.width}x${size.height}.png`) });
  for (const problem of problems) fail(problem);
  await page.close();
}

// A case of 2HHB with eight parts: each chain against two rows.
function eightParts(caseDir, work) {
  const dir = path.join(work, 'source', 'hemoglobin_2hhb_eight_parts');
  fs.mkdirSync(dir, { recursive: true });
  for (const name of ['2hhb.pdb', 'globins.fasta']) fs.copyFileSync(path.join(caseDir, name), path.join(dir, name));
  let ini = '[check_task]\npdb_file=2hhb.pdb\nfasta_file=globins.fasta\nscr_file=out.scr\nrun=0\n';
  for (const [label, row, chain] of [['A1', 'HBA_HUMAN', 'A'], ['A2', 'HBA_HUMAN', 'C'], ['A3', 'HBA_HORSE', 'A'],
                                     ['A4', 'HBA_HORSE', 'C'], ['B1', 'HBB_HUMAN', 'B'], ['B2', 'HBB_HUMAN', 'D'],
                                     ['B3', 'HBB_HORSE', 'B'], ['B4', 'HBB_HORSE', 'D']])
    ini += `\n[${label}]\nrow=${row}\nchain=${chain}\n`;
  fs.writeFileSync(path.join(dir, 'colmark.ini'), ini);
  return dir;
}

// Addresses of no column say so and show the overview; #col=0, Escape and Home go back to it.
async function checkOverview(page, columnCount, nonEmpty, fail) {
  const look = () => page.evaluate(() => ({ column: colmark.state.column, drawn: colmark.state.drawn,
                                            atoms: colmark.state.atomCount,
                                            status: document.getElementById('status').textContent,
                                            current: colmark.grid.current() }));
  const overview = async (how, expectedStatus) => {
    await page.waitForFunction(() => colmark.state.drawn === colmark.state.column, { timeout: 120000 });
    const seen = await look();
    if (seen.column !== 0 || seen.atoms !== 0 || seen.current !== 0) fail(`${how}: not the overview: ${JSON.stringify(seen)}`);
    if (!expectedStatus.test(seen.status)) fail(`${how}: status line "${seen.status}"`);
  };
  const atColumn = async (col) => {
    await page.evaluate((k) => { location.hash = '#col=' + k; }, col);
    await page.waitForFunction((k) => colmark.state.column === k, { timeout: 120000 }, col);
  };
  const missing = new RegExp(`does not exist: the alignment has ${columnCount} columns, 1 to ${columnCount}`);
  for (const [address, named] of [['9999', '9999'], ['abc', '"abc"'], [String(columnCount + 1), String(columnCount + 1)]]) {
    await atColumn(nonEmpty[0]);
    await page.evaluate((a) => { location.hash = '#col=' + a; }, address);
    await overview(`#col=${address}`, new RegExp(`^column ${named} ${missing.source}`));
  }
  const plain = /^overview: \d+ marked residues in \d+ of \d+ columns/;
  await atColumn(nonEmpty[0]);
  await page.evaluate(() => { location.hash = '#col=0'; });
  await overview('#col=0', plain);
  for (const key of ['Escape', 'Home']) {
    await atColumn(nonEmpty[0]);
    await page.keyboard.press(key);
    await overview(key, plain);
    if (page.url().includes('#col=')) fail(`${key}: the address still names a column: ${page.url()}`);
    await page.keyboard.press('ArrowRight');
    const seen = await look();
    if (seen.column !== nonEmpty[0]) fail(`ArrowRight after ${key} went to ${seen.column}, expected ${nonEmpty[0]}`);
  }
}

// Runs colmark on a copy of the case with ini's lines added to [check_task] (and, given parts, the
// case's parts replaced by them); the folder.
function runWith(tool, caseDir, work, name, lines, parts) {
  const dir = path.join(work, name);
  fs.mkdirSync(dir, { recursive: true });
  for (const entry of fs.readdirSync(caseDir, { withFileTypes: true }))
    if (entry.isFile()) fs.copyFileSync(path.join(caseDir, entry.name), path.join(dir, entry.name));
  let ini = fs.readFileSync(path.join(dir, 'colmark.ini'), 'latin1');
  if (parts) ini = ini.slice(0, ini.indexOf('\n[', ini.indexOf('[check_task]') + 1) + 1) + parts;
  fs.writeFileSync(path.join(dir, 'colmark.ini'), ini.replace(/^\[check_task\]$/m, '[check_task]\n' + lines.join('\n')), 'latin1');
  execFileSync(tool, [], { cwd: dir, stdio: ['ignore', 'ignore', 'pipe'] });
  return dir;
}

// The score file's fields by column: Map column -> { apdb, irmsd, jsd } as printed.
function scoreFile(file) {
  const lines = fs.readFileSync(file, 'latin1').trim().split('\n');
  const header = lines[0].split('\t'), scores = new Map();
  for (const line of lines.slice(1)) {
    const fields = line.split('\t');
    scores.set(+fields[0], Object.fromEntries(['apdb', 'irmsd', 'jsd'].map((k) => [k, fields[header.indexOf(k)]])));
  }
  return scores;
}

// The colour each residue of the 3D view gets from the viewer's own style, against the grid's
// cell colour of its column in its part's row: the residues whose colours differ.
function viewAgainstGrid(page) {
  return page.evaluate(() => {
    const g = colmark.grid, wrong = [], seen = { residues: 0, coloured: 0 };
    const viewer = colmark.viewer();
    colmark.data.parts.forEach((part, p) => {
      const row = g.partRowOf(p);
      for (const r of part.residues) {
        if (r[0] <= 0) continue;
        const files = colmark.data.structureFiles || [], offset = files.slice(0, part.file || 0).reduce((n, f) => n + f.models, 0);
        const atom = viewer.getModel(offset + part.modelIndex).selectedAtoms({ chain: part.viewChain, resi: r[2], atom: 'CA' })
          .find((a) => (a.icode || ' ') === r[3] || (!a.icode && r[3] === ' '));
        if (!atom) continue;
        ++seen.residues;
        const style = atom.style.cartoon || {};
        const colour = style.colorfunc ? style.colorfunc(atom) : null;
        const look = g.lookOf(row, r[0]);
        const expected = look ? look.background : colmark.palette().colours.chain;
        if (look) ++seen.coloured;
        if (colour !== expected && wrong.length < 5) wrong.push({ part: part.label, column: r[0], residue: r[1] + r[2], colour, expected });
      }
    });
    return { wrong, seen };
  });
}

// The column scores of the 2HHB case (three parts in different rows, so structural scores too),
// run with the score file beside the page: each score's scheme colours the grid and every residue
// in 3D alike by the column's score, the legend says what blue and red mean, and the tooltips of
// the score track and of a cell give the score file's values as printed. A page without a score
// file has no score scheme; with one structure, APDB and iRMSD cannot be chosen and say why, and
// color_by opens the page in its scheme.
async function checkScores(browser, tool, caseDir, work, shots, failures) {
  const fail = (text) => failures.push(`${path.basename(caseDir)} scores: ${text}`);
  const dir = runWith(tool, caseDir, work, 'scores_' + path.basename(caseDir), ['html_file=page.html', 'score_file=scores.tsv']);
  const problems = [];
  await checkScorePage(browser, dir, shots && path.join(shots, 'hemoglobin_2hhb_apdb'), problems, fail);
  // The same chains, a structure file each (the score files' case): each file in 3D by the scores.
  const split = path.join(work, 'scores_split');
  const source = path.join(caseDir, '..', '..', 'scores', 'globin3_2hhb');
  fs.mkdirSync(split, { recursive: true });
  for (const chain of 'ABD') fs.copyFileSync(path.join(source, 'split', `2hhb${chain}.pdb.gz`), path.join(split, `2hhb${chain}.pdb.gz`));
  fs.copyFileSync(path.join(source, 'globins.fasta'), path.join(split, 'globins.fasta'));
  fs.writeFileSync(path.join(split, 'colmark.ini'),
                   '[check_task]\npdb_file=2hhbA.pdb.gz\nfasta_file=globins.fasta\nscr_file=out.scr\nrun=0\n' +
                   'html_file=page.html\nscore_file=scores.tsv\n' +
                   [['HBA_HUMAN', 'A'], ['HBB_HUMAN', 'B'], ['HBB_HORSE', 'D']].map(([row, chain], i) =>
                     `\n[${row}]\nchain=${chain}\n` + (i ? `pdb_file=2hhb${chain}.pdb.gz\n` : '')).join(''));
  execFileSync(tool, [], { cwd: split, stdio: ['ignore', 'ignore', 'pipe'] });
  await checkScorePage(browser, split, shots && path.join(shots, 'globin3_2hhb_files_apdb'), problems, fail);
  await checkWithoutScores(browser, tool, caseDir, work, problems, fail);
  for (const problem of problems) fail(problem);
}

// The page of a run with a score file in folder dir (see checkScores); shot: the stem of its
// screenshots at 800x600 and 1920x1080.
async function checkScorePage(browser, dir, shot, problems, fail) {
  const scores = scoreFile(path.join(dir, 'scores.tsv'));
  // A column whose APDB lies below 100, so its colour is not the scale's end.
  const col = [...scores.keys()].find((k) => scores.get(k).apdb !== '' && +scores.get(k).apdb < 100 && +scores.get(k).apdb > 0) ??
              [...scores.keys()].find((k) => scores.get(k).apdb !== '');
  if (col === undefined) { fail('the score file has no APDB value'); return; }
  const expected = scores.get(col);

  const { page } = await openPage(browser, pathToFileURL(path.join(dir, 'page.html')).href, problems);
  await page.waitForFunction(() => colmark.state.scoresReady, { timeout: 30000 });
  await page.evaluate((k) => colmark.goToColumn(k, true), col);
  await page.waitForFunction(() => colmark.state.drawn === colmark.state.column, { timeout: 120000 });
  await new Promise((resolve) => setTimeout(resolve, 300));
  const cellOf = () => page.evaluate((k) => {
    const g = colmark.grid;
    for (let r = 0; r < g.rows.length; ++r) if (g.letterOf(g.rows[r], k) !== '-') return { row: r, look: g.lookOf(r, k) };
    return null;
  }, col);
  const before = { cell: await cellOf(), view: await (await page.$('#viewer')).screenshot({ type: 'png' }) };
  const legends = {};
  for (const id of ['irmsd', 'jsd', 'apdb']) {
    await page.select('#scheme', id);
    await new Promise((resolve) => setTimeout(resolve, 300));
    legends[id] = await page.$eval('#schemeLegend', (e) => e.textContent);
    const seen = await viewAgainstGrid(page);
    if (seen.wrong.length || seen.seen.coloured < 100)
      fail(`scheme ${id}: 3D colours differ from the grid's: ${JSON.stringify(seen)}`);
  }
  const after = { cell: await cellOf(), view: await (await page.$('#viewer')).screenshot({ type: 'png' }) };
  if (!after.cell || !after.cell.look || JSON.stringify(after.cell.look) === JSON.stringify(before.cell.look))
    fail(`column ${col}: cell colour ${JSON.stringify(before.cell)} -> ${JSON.stringify(after.cell)} in the APDB scheme`);
  if (Buffer.compare(before.view, after.view) === 0) fail('the 3D view looks the same in the APDB colours');
  for (const [id, words] of [['apdb', ['APDB', 'blue consistent (100)', 'red inconsistent (0)']],
                             ['irmsd', ['iRMSD', 'blue close (0)', 'red apart']], ['jsd', ['conservation', 'blue conserved', 'red variable']]])
    for (const word of words) if (!legends[id].includes(word)) fail(`the ${id} legend lacks "${word}": "${legends[id]}"`);

  // The track's cell of the column, then a grid cell of it: both give the score file's values.
  const printed = `APDB ${expected.apdb}, iRMSD ${expected.irmsd || '-'}, conservation ${expected.jsd || '-'}`;
  const spot = await page.evaluate((k) => colmark.grid.trackBox(k), col);
  await page.mouse.move(spot.x, spot.y);
  const tip = await page.$eval('#tip', (e) => (e.style.display === 'none' ? '' : e.textContent));
  if (tip !== `column ${col} scores: ${printed}`) fail(`track tooltip of column ${col}: "${tip}", expected "${printed}"`);
  const part = await page.evaluate((k, r) => {
    const row = colmark.grid.rows[r], p = colmark.data.parts[row.part], res = p.residues.find((x) => x[0] === k);
    return { name: row.name, letter: colmark.grid.letterOf(row, k), residue: res[1] + res[2] + ':' + p.foundChain,
             x: colmark.grid.columnX(k), y: colmark.grid.rowY(r) };
  }, col, after.cell.row);
  await page.mouse.move(part.x, part.y);
  const cellTip = await page.$eval('#tip', (e) => e.textContent);
  // On screen, next to the mouse.
  const tipBox = await page.$eval('#tip', (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; });
  const inner = await page.evaluate(() => [window.innerWidth, window.innerHeight]);
  if (tipBox[0] < 0 || tipBox[2] > inner[0] || tipBox[3] > inner[1] ||
      Math.min(Math.abs(tipBox[1] - part.y), Math.abs(tipBox[3] - part.y)) > 60)
    fail(`the grid tooltip stands at ${JSON.stringify(tipBox)}, the mouse at ${part.x},${part.y}, the window ${inner}`);
  if (!cellTip.startsWith(`${part.name}, column ${col}: ${part.letter} (structure ${part.residue}`) || !cellTip.endsWith(printed))
    fail(`grid tooltip of column ${col}: "${cellTip}", expected ${part.name}, ${part.residue} and "${printed}"`);
  if (shot) {
    for (const size of [{ width: 800, height: 600 }, { width: 1920, height: 1080 }]) {
      await page.setViewport(size);
      await new Promise((resolve) => setTimeout(resolve, 500));
      await page.mouse.move(part.x, part.y);
      const again = await page.evaluate((k, r) => ({ x: colmark.grid.columnX(k), y: colmark.grid.rowY(r) }), col, after.cell.row);
      await page.mouse.move(again.x, again.y);
      await page.screenshot({ path: `${shot}_${size.width}x${size.height}.png` });
    }
  }
  await page.close();
}

// Without a score file: no score scheme and no track; with one structure: conservation only,
// and the page opens in color_by's scheme.
async function checkWithoutScores(browser, tool, caseDir, work, problems, fail) {
  const plain = runWith(tool, caseDir, work, 'plain_' + path.basename(caseDir), ['html_file=page.html']);
  const single = runWith(tool, caseDir, work, 'single_' + path.basename(caseDir),
                         ['html_file=page.html', 'score_file=scores.tsv', 'pymol_file=out.pml', 'color_by=conservation'],
                         '[HBA_HUMAN]\nchain=A\n');
  for (const [folder, want] of [[plain, { options: [], scheme: 'marks', track: false }],
                                [single, { options: ['apdb:off', 'irmsd:off', 'jsd:on'], scheme: 'jsd', track: true }]]) {
    const opened = await openPage(browser, pathToFileURL(path.join(folder, 'page.html')).href, problems);
    await opened.page.waitForFunction(() => !colmark.data.scores || colmark.state.scoresReady, { timeout: 30000 });
    const seen = await opened.page.evaluate(() => ({
      options: [...document.querySelectorAll('#scheme option')].filter((o) => ['apdb', 'irmsd', 'jsd'].includes(o.value))
        .map((o) => o.value + (o.disabled ? ':off' : ':on')),
      labels: [...document.querySelectorAll('#scheme option')].map((o) => o.textContent),
      scheme: colmark.state.scheme, track: ((b) => colmark.grid.trackAt(b.x, b.y) === 1)(colmark.grid.trackBox(1)) }));
    if (JSON.stringify(seen.options) !== JSON.stringify(want.options) || seen.scheme !== want.scheme || seen.track !== want.track)
      fail(`${path.basename(folder)}: ${JSON.stringify(seen)}, expected ${JSON.stringify(want)}`);
    if (want.track && !seen.labels.some((l) => l.startsWith('APDB') && l.includes('two structures in different rows')))
      fail(`${path.basename(folder)}: the APDB scheme does not say why it is off: ${JSON.stringify(seen.labels)}`);
    await opened.page.close();
  }
}

// ---- several structure files ----

// The CA atoms of a PDB file's own records: "chain|number|insertion" -> [x, y, z].
function fileCaAtoms(file) {
  const text = zlib.gunzipSync(fs.readFileSync(file)).toString('latin1'), atoms = new Map();
  for (const line of text.split('\n')) {
    if (/^ENDMDL/.test(line)) break;
    if (!/^ATOM  /.test(line) || line.substring(12, 16).trim() !== 'CA' || !' A'.includes(line[16])) continue;
    const key = `${line[21]}|${+line.substring(22, 26)}|${line[26].trim()}`;
    if (!atoms.has(key)) atoms.set(key, [30, 38, 46].map((at) => +line.substring(at, at + 8)));
  }
  return atoms;
}

function rmsdOf(squares) { return Math.sqrt(squares.reduce((a, b) => a + b, 0) / squares.length); }

// 2HHB chains A, B and D, one file each, in rows HBA_HUMAN, HBB_HUMAN and HBB_HORSE: the page
// holds the three files, the second and third moved onto the first by colmark's fit (the CA
// pairs' RMSD from the viewer's own coordinates equals the reported one, and the files' own
// coordinates lie far apart), each file hidden and shown by its check box from the keyboard,
// a column's residues found in every file, pointing at a residue of a later file naming its
// column, the column's residues as text naming the files. Screenshots at 800x600 and 1920x1080.
async function checkSeveralFiles(browser, tool, casesDir, work, shots, failures) {
  const fail = (text) => failures.push(`several structure files: ${text}`);
  const source = path.join(casesDir, '..', 'scores', 'globin3_2hhb');
  const dir = path.join(work, 'globin3_2hhb_split');
  fs.mkdirSync(dir, { recursive: true });
  for (const chain of 'ABD') fs.copyFileSync(path.join(source, 'split', `2hhb${chain}.pdb.gz`), path.join(dir, `2hhb${chain}.pdb.gz`));
  fs.copyFileSync(path.join(source, 'globins.fasta'), path.join(dir, 'globins.fasta'));
  const parts = [['HBA_HUMAN', 'A'], ['HBB_HUMAN', 'B'], ['HBB_HORSE', 'D']];
  fs.writeFileSync(path.join(dir, 'colmark.ini'),
                   '[check_task]\npdb_file=2hhbA.pdb.gz\nfasta_file=globins.fasta\nscr_file=out.scr\nhtml_file=page.html\n' +
                   'map_file=out.tsv\npymol_file=out.pml\nunion_name=aligned\n' + parts.map(([row, chain], i) =>
                     `[${row}]\nchain=${chain}\n` + (i ? `pdb_file=2hhb${chain}.pdb.gz\n` : '')).join(''));
  const run = spawnSync(tool, [], { cwd: dir, encoding: 'utf8' });
  if (run.status !== 0) { fail(`colmark: ${run.stderr}`); return; }
  // The fits as colmark reports them on standard error, once for the page and the PyMOL script.
  const said = [...run.stderr.matchAll(/^colmark: superposition: part '(\w+)' .* RMSD (\d+\.\d{3}) A over (\d+) of (\d+) CA pairs$/mg)]
    .map((m) => ({ part: m[1], rmsd: m[2], pairs: +m[3], allPairs: +m[4] }));
  if (said.map((s) => s.part).join() !== 'HBB_HUMAN,HBB_HORSE') { fail(`superposition lines: ${run.stderr}`); return; }
  // The map: each part's residue number by column (on row letters), each column's marked residues.
  const [head, ...lines] = fs.readFileSync(path.join(dir, 'out.tsv'), 'utf8').trim().split('\n');
  const names = head.split('\t');
  const map = lines.map((line) => Object.fromEntries(line.split('\t').map((v, i) => [names[i], v])));
  const placed = new Map(parts.map(([row]) => [row, new Map()]));
  const marked = new Map();
  for (const r of map) {
    if (r.row_letter !== '-' && r.column !== '0') placed.get(r.part).set(+r.column, `${r.chain}|${r.number}|${r.insertion_code}`);
    if (r.identical === 'yes') {
      if (!marked.has(+r.column)) marked.set(+r.column, []);
      marked.get(+r.column).push({ file: r.structure_file, chain: r.chain, number: +r.number });
    }
  }

  const problems = [];
  const { page } = await openPage(browser, pathToFileURL(path.join(dir, 'page.html')).href, problems);
  // The viewer's CA atoms by model: "chain|number|insertion" -> [x, y, z].
  const viewCa = new Map((await page.evaluate(() => {
    const viewer = colmark.viewer();
    return [0, 1, 2].map((m) => [m, viewer.getModel(m).selectedAtoms({ atom: 'CA' })
      .map((a) => [`${a.chain}|${a.resi}|${(a.icode || '').trim()}`, [a.x, a.y, a.z]])]);
  })).map(([m, atoms]) => [m, new Map(atoms)]));
  const fixed = placed.get('HBA_HUMAN');
  said.forEach((fit, i) => {
    const moving = placed.get(fit.part), model = i + 1, own = fileCaAtoms(path.join(dir, `2hhb${parts[model][1]}.pdb.gz`));
    const pairs = [...moving.keys()].filter((k) => fixed.has(k) && viewCa.get(0).has(fixed.get(k)) &&
                                                  viewCa.get(model).has(moving.get(k)))
      .map((k) => [viewCa.get(model).get(moving.get(k)), viewCa.get(0).get(fixed.get(k)), own.get(moving.get(k))]);
    if (pairs.length !== fit.allPairs) fail(`${fit.part}: ${pairs.length} CA pairs in shared columns, colmark says ${fit.allPairs}`);
    const squares = pairs.map(([a, b]) => (a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2 + (a[2] - b[2]) ** 2);
    const kept = squares.filter((d) => d <= 4.0);
    const rmsd = rmsdOf(kept);
    console.log(`${fit.part} in the page: ${kept.length} of ${pairs.length} CA pairs within 2 A, RMSD ${rmsd.toFixed(4)} ` +
                `(reported ${fit.rmsd} over ${fit.pairs})`);
    if (kept.length !== fit.pairs || rmsd.toFixed(3) !== fit.rmsd)
      fail(`${fit.part}: the viewer's CA pairs give RMSD ${rmsd.toFixed(4)} over ${kept.length}, colmark says ${fit.rmsd} over ${fit.pairs}`);
    const before = rmsdOf(pairs.map(([, b, c]) => (c[0] - b[0]) ** 2 + (c[1] - b[1]) ** 2 + (c[2] - b[2]) ** 2));
    if (!(before > 10)) fail(`${fit.part}: the file's own coordinates lie within ${before.toFixed(2)} A: no real transform tested`);
  });
  const shown = await page.$eval('#structureFiles', (e) => e.textContent).catch(() => '');
  for (const fit of said)
    if (!shown.includes(`RMSD ${fit.rmsd} \u00c5 over ${fit.pairs} of ${fit.allPairs} CA pairs`)) fail(`the page does not show the fit of ${fit.part}: "${shown}"`);

  // A column with a marked residue in every file: its residues, each in its own file's model.
  const files = ['2hhbA.pdb.gz', '2hhbB.pdb.gz', '2hhbD.pdb.gz'];
  const k = [...marked.keys()].sort((a, b) => a - b).find((c) => files.every((f) => marked.get(c).some((r) => r.file === f)));
  // Chosen by a click on the third file's structure row, where hovering names the file.
  const cell = await page.evaluate((col) => {
    const row = colmark.grid.rows.findIndex((r) => r.kind === 'structure' && r.part === 2);
    colmark.grid.showRow(row);
    colmark.goToColumn(col, false);  // the grid scrolled to the column
    return { x: colmark.grid.columnX(col), y: colmark.grid.rowY(row) };
  }, k);
  await page.keyboard.press('Escape');
  await page.mouse.move(cell.x, cell.y);
  const tip = await page.$eval('#tip', (e) => e.textContent);
  if (!tip.includes(' in 2hhbD.pdb.gz')) fail(`hover on the third file's row at column ${k}: "${tip}"`);
  await page.mouse.click(cell.x, cell.y);
  await page.waitForFunction((col) => colmark.state.column === col && colmark.state.drawn === col, { timeout: 120000 }, k);
  const residues = await page.evaluate(() => colmark.state.residues);
  const want = marked.get(k).map((r) => `${files.indexOf(r.file)}|${r.chain}|${r.number}`).sort().join(' ');
  const got = residues.filter((r) => r.atoms > 0 && r.found.length === 1).map((r) => `${r.model}|${r.chain}|${r.number}`).sort().join(' ');
  if (got !== want) fail(`column ${k}: the page selects ${got}, the map marks ${want}`);
  const labelCount = () => page.$$eval('#viewer .label', (l) => l.length);
  if (await labelCount() !== marked.get(k).length) fail(`column ${k}: ${await labelCount()} labels for ${marked.get(k).length} residues`);
  const text = await page.evaluate(() => colmark.columnText());
  if (!files.every((f) => text.includes('\t' + f + '\n'))) fail(`column ${k} as text does not name every file: ${JSON.stringify(text)}`);
  if (shots) await page.screenshot({ path: path.join(shots, 'several_files_1000x700.png') });

  // The second file's check box, from the keyboard: its model hidden, its residue's ball and
  // label gone, the view drawn anew; again: back.
  const viewerShot = async () => (await page.$('#viewer')).screenshot({ type: 'png' });
  const before = await viewerShot();
  await page.focus('#structureFile1');
  await page.keyboard.press('Space');
  await new Promise((resolve) => setTimeout(resolve, 300));
  let seen = await page.evaluate(() => ({ hidden: colmark.state.hiddenFiles, model: colmark.viewer().getModel(1).hidden,
                                          label: document.querySelector('label[for], #structureFiles label') && document.getElementById('structureFile1').labels.length }));
  if (JSON.stringify(seen.hidden) !== '[false,true,false]' || !seen.model || !seen.label) fail(`Space on the second check box: ${JSON.stringify(seen)}`);
  if (await labelCount() !== marked.get(k).length - 1) fail(`hidden file: ${await labelCount()} labels left`);
  const hiddenShot = await viewerShot();
  if (Buffer.compare(before, hiddenShot) === 0) fail('the 3D view looks the same with the second file hidden');
  if (shots) fs.writeFileSync(path.join(shots, 'several_files_second_hidden.png'), hiddenShot);
  await page.keyboard.press('Space');
  seen = await page.evaluate(() => ({ hidden: colmark.state.hiddenFiles, model: colmark.viewer().getModel(1).hidden }));
  if (JSON.stringify(seen.hidden) !== '[false,false,false]' || seen.model) fail(`Space again: ${JSON.stringify(seen)}`);
  if (await labelCount() !== marked.get(k).length) fail(`shown again: ${await labelCount()} labels`);

  // Pointing at a residue of the third file names its column and row.
  const pointed = await page.evaluate((col) => {
    const atom = colmark.viewer().getModel(2).selectedAtoms({ atom: 'CA' })[40];
    colmark.pointAt(atom);
    return { status: document.getElementById('status').textContent, residue: atom.resi, pointed: colmark.state.pointed };
  }, k);
  const column = [...placed.get('HBB_HORSE')].find(([, key]) => key === `D|${pointed.residue}|`);
  if (!column || !pointed.status.includes(`column ${column[0]} of row HBB_HORSE`)) fail(`pointing at D${pointed.residue} of the third file: "${pointed.status}"`);
  await page.evaluate(() => colmark.pointAt(null));

  for (const size of [{ width: 800, height: 600 }, { width: 1920, height: 1080 }]) {
    await page.setViewport(size);
    await new Promise((resolve) => setTimeout(resolve, 500));
    const box = await page.$eval('#structureFiles', (e) => {
      const r = e.getBoundingClientRect(), v = document.getElementById('viewer').getBoundingClientRect();
      return { inside: r.left >= v.left && r.right <= v.right + 1 && r.bottom <= v.bottom + 1 && r.top >= v.top, height: r.height, view: v.height };
    });
    if (!box.inside || box.height > 0.5 * box.view) fail(`at ${size.width}x${size.height} the check boxes do not fit the view: ${JSON.stringify(box)}`);
    if (shots) await page.screenshot({ path: path.join(shots, `several_files_${size.width}x${size.height}.png`) });
  }
  for (const problem of problems) fail(problem);
  await page.close();
}

// A PDB file and an mmCIF file in one page, the mmCIF one with chain names longer than a
// character (AX, CHAINB): a column's residues of both files are named by their chain's own
// name (pointed at in 3D, in the grid's tip, in the column as text), and so is every residue
// of either file pointed at, aligned by a part or not.
async function checkPdbAndCif(browser, tool, casesDir, work, shots, failures) {
  const fail = (text) => failures.push(`a PDB and an mmCIF file: ${text}`);
  const source = path.join(casesDir, 'hiv_protease_hivp'), cif = 'hiv_protease_hivp_long_chain_names.cif.gz';
  const dir = path.join(work, 'hivp_pdb_and_cif');
  fs.mkdirSync(dir, { recursive: true });
  for (const name of ['hivp.pdb', 'hivp_xray.fa']) fs.copyFileSync(path.join(source, name), path.join(dir, name));
  fs.copyFileSync(path.join(casesDir, '..', 'cif', cif), path.join(dir, cif));
  fs.writeFileSync(path.join(dir, 'colmark.ini'),
                   '[check_task]\npdb_file=hivp.pdb\nfasta_file=hivp_xray.fa\nscr_file=out.scr\nhtml_file=page.html\n' +
                   `union_name=aligned\n[d1hpva_]\nchain=A\n[d1hpvb_]\nchain=CHAINB\npdb_file=${cif}\n`);
  const run = spawnSync(tool, [], { cwd: dir, encoding: 'utf8' });
  if (run.status !== 0) { fail(`colmark: ${run.stderr}`); return; }
  const problems = [];
  const { page } = await openPage(browser, pathToFileURL(path.join(dir, 'page.html')).href, problems);
  const partChains = ['A', 'CHAINB'];
  const k = await page.evaluate(() => colmark.columns.findIndex((c) => c.some((r) => r.part === 0) && c.some((r) => r.part === 1)));
  if (k < 1) fail('no column with a marked residue of each file');
  else {
    await page.evaluate((col) => colmark.goToColumn(col, true), k);
    const parts = await page.evaluate((col) => colmark.columns[col].map((r) => r.part), k);
    await checkChainNames(page, k, parts.map((p) => partChains[p]), fail);
  }
  // Every CA atom of each file pointed at: the chain the part aligned, or the file's other one.
  const named = await page.evaluate(() => [0, 1].map((m) => {
    const counts = {};
    for (const atom of colmark.viewer().getModel(m).selectedAtoms({ atom: 'CA' })) {
      colmark.pointAt(atom);
      const status = document.getElementById('status').textContent;
      const match = /^pointed at [A-Z]{3}-?\d+[A-Z]?(?::(\w+))?\[[^\]]+\]: (.*)$/.exec(status);
      const key = match ? (match[1] ?? '(none)') + (match[2] === 'no part aligned this chain' ? ' unaligned' : ' aligned')
                        : 'unreadable: ' + status;
      counts[key] = (counts[key] || 0) + 1;
    }
    colmark.pointAt(null);
    return counts;
  }));
  const expected = [['A aligned', 'B unaligned'], ['AX unaligned', 'CHAINB aligned']];
  named.forEach((counts, m) => {
    const keys = Object.keys(counts).sort();
    console.log(`file ${m + 1} pointed at: ${JSON.stringify(counts)}`);
    if (JSON.stringify(keys) !== JSON.stringify(expected[m])) fail(`file ${m + 1}: the residues pointed at are named ${JSON.stringify(counts)}`);
  });
  if (shots) {
    await page.evaluate((col) => {
      const res = colmark.columns[col].find((r) => r.part === 1);
      colmark.pointAt(colmark.viewer().getModel(1).selectedAtoms({ resi: res.number, atom: 'CA' })
        .find((a) => { colmark.pointAt(a); return document.getElementById('status').textContent.includes('(marked)'); }));
    }, k);
    await page.screenshot({ path: path.join(shots, 'pdb_and_cif_pointed.png') });
  }
  for (const problem of problems) fail(problem);
  await page.close();
}

// ---- colours for everyone ----

// sRGB "#rrggbb" or "rgb(r,g,b)" (the score schemes' colours) -> linear RGB.
const linear = (colour) => (colour.startsWith('rgb') ? colour.match(/\d+/g).slice(0, 3).map(Number)
                                                      : [1, 3, 5].map((i) => parseInt(colour.slice(i, i + 2), 16)))
  .map((v) => v / 255).map((c) => (c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
// Deuteranopia of severity 1.0 on linear RGB (Machado, Oliveira and Fernandes 2009, table 1).
const DEUTERANOPIA = [[0.367322, 0.860646, -0.227968], [0.280085, 0.672501, 0.047413], [-0.011820, 0.042940, 0.968881]];
const deuteranopia = (rgb) => DEUTERANOPIA.map((row) => Math.min(1, Math.max(0, row[0] * rgb[0] + row[1] * rgb[1] + row[2] * rgb[2])));
// CIE L*a*b* (D65) of linear RGB.
function cieLab(rgb) {
  const [x, y, z] = [[0.4124, 0.3576, 0.1805], [0.2126, 0.7152, 0.0722], [0.0193, 0.1192, 0.9505]]
    .map((row) => row[0] * rgb[0] + row[1] * rgb[1] + row[2] * rgb[2]);
  const f = (t) => (t > 216 / 24389 ? Math.cbrt(t) : (24389 / 27 * t + 16) / 116);
  const [fx, fy, fz] = [f(x / 0.95047), f(y), f(z / 1.08883)];
  return [116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)];
}
const deltaE = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
// CIEDE2000 of two L*a*b* colours (Sharma, Wu and Dalal 2005): unlike CIE76 it does not take a dark
// navy for far from a bright blue.
function deltaE2000([L1, a1, b1], [L2, a2, b2]) {
  const rad = Math.PI / 180, pow7 = (c) => c ** 7 / (c ** 7 + 25 ** 7);
  const g = 0.5 * (1 - Math.sqrt(pow7((Math.hypot(a1, b1) + Math.hypot(a2, b2)) / 2)));
  const A1 = (1 + g) * a1, A2 = (1 + g) * a2, C1 = Math.hypot(A1, b1), C2 = Math.hypot(A2, b2);
  const hue = (b, a) => (a === 0 && b === 0 ? 0 : (Math.atan2(b, a) / rad + 360) % 360);
  const h1 = hue(b1, A1), h2 = hue(b2, A2);
  let dh = C1 * C2 === 0 ? 0 : h2 - h1;
  if (dh > 180) dh -= 360; else if (dh < -180) dh += 360;
  const dH = 2 * Math.sqrt(C1 * C2) * Math.sin(dh / 2 * rad);
  const L = (L1 + L2) / 2, C = (C1 + C2) / 2;
  const h = C1 * C2 === 0 ? h1 + h2 : Math.abs(h1 - h2) > 180 ? (h1 + h2 + 360) / 2 : (h1 + h2) / 2;
  const T = 1 - 0.17 * Math.cos((h - 30) * rad) + 0.24 * Math.cos(2 * h * rad) + 0.32 * Math.cos((3 * h + 6) * rad) -
            0.2 * Math.cos((4 * h - 63) * rad);
  const SL = 1 + 0.015 * (L - 50) ** 2 / Math.sqrt(20 + (L - 50) ** 2), SC = 1 + 0.045 * C, SH = 1 + 0.015 * C * T;
  const RT = -2 * Math.sqrt(pow7(C)) * Math.sin(60 * Math.exp(-(((h - 275) / 25) ** 2)) * rad);
  const [l, c, hh] = [(L2 - L1) / SL, (C2 - C1) / SC, dH / SH];
  return Math.sqrt(l * l + c * c + hh * hh + RT * c * hh);
}
// WCAG's contrast ratio of two linear RGB colours.
const luminance = (rgb) => 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
const contrast = (a, b) => (Math.max(luminance(a), luminance(b)) + 0.05) / (Math.min(luminance(a), luminance(b)) + 0.05);

// The page's colours that tell things apart stay apart, for normal vision and under a
// deuteranopia simulation (CIE76 delta E at least MIN_DELTA_E): in each colour scheme its
// legend's colours, the rest of the chain, the current column's colour and the background.
// Black text (the grid's letters) on every scheme colour and every text of the page against its
// background reach 4.5:1. The current column, to be found among any scheme's colours, stands
// further apart (CIEDE2000 at least MIN_CURRENT_DELTA_E, both ways of seeing): its balls from the
// score schemes' blue and red ends and the rest of their scale's legend, its outline in the grid
// from every scheme's colours; the outline reaches 3:1 on the background. In Chromium's own
// deuteranopia emulation the current column's balls stand out of the 3D view, in the page's first
// scheme and in APDB's.
const MIN_DELTA_E = 20;
const MIN_CURRENT_DELTA_E = 25;
const SCORE_SCHEMES = ['apdb', 'irmsd', 'jsd'];
async function checkColours(browser, testCase, shots, failures) {
  const fail = (text) => failures.push(`colours: ${text}`);
  const problems = [];
  const { page } = await openPage(browser, pathToFileURL(path.join(testCase.dir, 'page.html')).href, problems);
  await page.waitForFunction(() => colmark.state.scoresReady, { timeout: 30000 });
  const palette = await page.evaluate(() => colmark.palette());
  const scored = palette.schemes.filter((scheme) => SCORE_SCHEMES.includes(scheme.id)).map((scheme) => scheme.id);
  if (scored.length !== SCORE_SCHEMES.length) fail(`the score schemes are not all in the palette: ${scored}`);
  // The current column: its balls against the score schemes' colours (the blue and red ends, the
  // white middle, the grey of no score), its outline in the grid against every scheme's colours.
  const currentLooks = [[palette.colours.current, 'balls', (scheme) => SCORE_SCHEMES.includes(scheme.id)],
                        [palette.colours.currentEdge ?? palette.colours.current, 'outline', () => true]];
  for (const scheme of palette.schemes) {
    for (const [own, part, applies] of currentLooks) {
      if (!applies(scheme)) continue;
      for (const [colour, what] of [...scheme.legend, [palette.colours.chain, 'rest of the chain (3D)']]) {
        const normal = deltaE2000(cieLab(linear(own)), cieLab(linear(colour)));
        const simulated = deltaE2000(cieLab(deuteranopia(linear(own))), cieLab(deuteranopia(linear(colour))));
        if (Math.min(normal, simulated) < MIN_CURRENT_DELTA_E)
          fail(`scheme ${scheme.id}: the current column's ${part} ${own} and ${colour} (${what}): CIEDE2000 ` +
               `${normal.toFixed(1)}, under deuteranopia ${simulated.toFixed(1)}`);
      }
    }
  }
  const edge = linear(palette.colours.currentEdge ?? palette.colours.current);
  if (contrast(edge, linear(palette.background)) < 3)
    fail(`the current column's outline on the background: ${contrast(edge, linear(palette.background)).toFixed(2)}:1`);
  for (const scheme of palette.schemes) {
    // The score schemes' scale runs through white (the background) and has the grey of no score
    // next to it, told apart by the legend's words: held apart from the current column above only.
    if (SCORE_SCHEMES.includes(scheme.id)) continue;
    const named = [...scheme.legend, [palette.colours.chain, 'rest of the chain (3D)'],
                   [palette.colours.current, 'current column'], [palette.background, 'background']];
    for (let i = 0; i < named.length; ++i) {
      for (let j = i + 1; j < named.length; ++j) {
        const [a, b] = [linear(named[i][0]), linear(named[j][0])];
        const normal = deltaE(cieLab(a), cieLab(b)), simulated = deltaE(cieLab(deuteranopia(a)), cieLab(deuteranopia(b)));
        if (Math.min(normal, simulated) < MIN_DELTA_E)
          fail(`scheme ${scheme.id}: ${named[i][0]} (${named[i][1]}) and ${named[j][0]} (${named[j][1]}): delta E ` +
               `${normal.toFixed(1)}, under deuteranopia ${simulated.toFixed(1)}`);
      }
      if (i < scheme.legend.length && contrast(linear(named[i][0]), [0, 0, 0]) < 4.5)
        fail(`scheme ${scheme.id}: black letters on ${named[i][0]}: ${contrast(linear(named[i][0]), [0, 0, 0]).toFixed(2)}:1`);
    }
  }
  // Every text of the page against the background it stands on (transparent ones see through).
  const texts = await page.evaluate(() => {
    const rgba = (text) => (text.match(/[\d.]+/g) || []).map(Number);
    const seen = new Map();
    for (const element of document.querySelectorAll('body *')) {
      const own = [...element.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim());
      const style = getComputedStyle(element);
      if (!own || style.visibility === 'hidden' || style.display === 'none' || !element.getClientRects().length) continue;
      let background = [255, 255, 255];
      const layers = [];
      for (let e = element; e; e = e.parentElement) {
        const c = rgba(getComputedStyle(e).backgroundColor);
        if (c.length === 4 && c[3] === 0) continue;
        layers.push(c);
        if (c.length === 3 || c[3] === 1) break;
      }
      for (const c of layers.reverse()) {
        const alpha = c.length === 4 ? c[3] : 1;
        background = background.map((v, i) => alpha * c[i] + (1 - alpha) * v);
      }
      const colour = rgba(style.color).slice(0, 3);
      const key = colour.join() + '/' + background.map(Math.round).join();
      if (!seen.has(key)) seen.set(key, { colour, background, where: element.id || element.className || element.tagName });
    }
    return [...seen.values()];
  });
  const toLinear = (c) => c.map((v) => v / 255).map((v) => (v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4));
  for (const t of texts) {
    const ratio = contrast(toLinear(t.colour), toLinear(t.background));
    if (ratio < 4.5) fail(`text of ${t.where}: rgb(${t.colour}) on rgb(${t.background.map(Math.round)}): ${ratio.toFixed(2)}:1`);
  }
  // The current column's balls in Chromium's deuteranopia: pixels near the current colour's
  // simulation appear with the column, not in the overview.
  const target = cieLab(deuteranopia(linear(palette.colours.current)));
  const near = async (name) => {
    await page.waitForFunction(() => colmark.state.drawn === colmark.state.column, { timeout: 120000 });
    await new Promise((resolve) => setTimeout(resolve, 500));
    const png = await (await page.$('#viewer')).screenshot({ type: 'png' });
    if (shots) fs.writeFileSync(path.join(shots, `deuteranopia_${name}.png`), png);
    const pixels = await page.evaluate(async (base64) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + base64;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width; canvas.height = image.height;
      canvas.getContext('2d').drawImage(image, 0, 0);
      return Array.from(canvas.getContext('2d').getImageData(0, 0, image.width, image.height).data);
    }, png.toString('base64'));
    let count = 0;
    for (let i = 0; i < pixels.length; i += 4)
      if (deltaE(cieLab(toLinear([pixels[i], pixels[i + 1], pixels[i + 2]])), target) < 12) ++count;
    return count / (pixels.length / 4);
  };
  await page.emulateVisionDeficiency('deuteranopia');
  // The column with the most marked residues.
  const column = await page.evaluate(() => colmark.columns.reduce((best, c, k) => (c.length > colmark.columns[best].length ? k : best), 1));
  for (const scheme of [null, 'apdb']) {  // the page's first scheme, then a score scheme's blue to red
    if (scheme) await page.select('#scheme', scheme);
    await page.evaluate(() => { location.hash = '#col=0'; });
    await page.waitForFunction(() => colmark.state.column === 0, { timeout: 120000 });
    const overview = await near(`${scheme || 'first'}_overview`);
    await page.evaluate((k) => colmark.goToColumn(k, true), column);
    const chosen = await near(`${scheme || 'first'}_column${column}`);
    console.log(`deuteranopia, ${scheme || 'first'} scheme: ${(100 * chosen).toFixed(2)}% of the view in the current colour ` +
                `at column ${column}, ${(100 * overview).toFixed(2)}% in the overview`);
    if (!(chosen > 0.002 && chosen > 10 * overview))
      fail(`the current column's balls do not stand out under deuteranopia in the ${scheme || 'first'} scheme: ` +
           `${(100 * chosen).toFixed(3)}% against ${(100 * overview).toFixed(3)}% in the overview`);
  }
  await page.emulateVisionDeficiency('none');
  for (const problem of problems) fail(problem);
  await page.close();
}

async function main(argv) {
  if (argv[0] === '--measure') return measure(argv[1], argv[2], argv[3], +(process.env.STEPS || 0));
  // --files: the page of several structure files alone; --colours: the colours alone; --scores:
  // the column scores alone.
  const only = ['--files', '--colours', '--scores'].includes(argv[0]) ? argv.shift() : null;
  const [tool, casesDir, shots] = argv;
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'colmark-page-'));
  const profile = path.join(work, 'profile');
  const failures = [];
  const browser = await launch(profile);
  try {
    if (shots) fs.mkdirSync(shots, { recursive: true });
    if (only === '--files') {
      await checkSeveralFiles(browser, path.resolve(tool), casesDir, work, shots, failures);
      await checkPdbAndCif(browser, path.resolve(tool), casesDir, work, shots, failures);
    }
    if (only === '--scores')
      await checkScores(browser, path.resolve(tool), path.join(casesDir, 'hemoglobin_2hhb'), work, shots, failures);
    if (only === '--colours')
      await checkColours(browser, { name: 'hemoglobin_2hhb scores',  // with a score file: its schemes too
                                    dir: runWith(path.resolve(tool), path.join(casesDir, 'hemoglobin_2hhb'), work, 'colours',
                                                 ['html_file=page.html', 'score_file=scores.tsv']) }, shots, failures);
    if (!only) for (const entry of fs.readdirSync(casesDir, { withFileTypes: true }).sort((a, b) => a.name.localeCompare(b.name))) {
      if (!entry.isDirectory()) continue;
      const cif = path.join(casesDir, '..', 'cif', entry.name + '.cif');
      const longNames = path.join(casesDir, '..', 'cif', entry.name + '_long_chain_names.cif.gz');
      const variants = [[null], [cif + '.gz'], [cif], [longNames, { A: 'AX', B: 'CHAINB' }]];
      for (const [structure, renamed] of variants) {
        if (structure && !fs.existsSync(structure.endsWith('.gz') ? structure : structure + '.gz')) continue;
        try {
          await checkCase(browser, prepareCase(path.resolve(tool), path.join(casesDir, entry.name), work, structure, renamed),
                          shots, failures, !structure);
        } catch (error) {
          failures.push(`${entry.name}: ${error.message}`);
        }
      }
    }
    // The layout with three and with eight parts, at the screen sizes users have.
    const hemoglobin = path.join(casesDir, 'hemoglobin_2hhb');
    if (!only && fs.existsSync(hemoglobin)) {
      try {
        await checkScores(browser, path.resolve(tool), hemoglobin, work, shots, failures);
      } catch (error) {
        failures.push(`hemoglobin_2hhb scores: ${error.message}`);
      }
      const three = prepareCase(path.resolve(tool), hemoglobin, work, null);
      const eight = eightParts(hemoglobin, work);
      const eightCase = prepareCase(path.resolve(tool), eight, work, null);
      for (const size of [{ width: 1400, height: 900 }, { width: 800, height: 600 }, { width: 1920, height: 1080 }]) {
        for (const testCase of [three, eightCase]) {
          try {
            await checkLayout(browser, testCase, size, shots, failures);
          } catch (error) {
            failures.push(`${testCase.name} layout: ${error.message}`);
          }
        }
      }
    }
  } finally {
    await browser.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  for (const failure of failures) console.log('FAIL ' + failure);
  if (failures.length) process.exit(1);
  console.log('Chromium: every page as expected');
}

main(process.argv.slice(2)).catch((error) => { console.error(error); process.exit(1); });
