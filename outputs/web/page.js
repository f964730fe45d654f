// The page's behaviour: the 3D view, the strips, the column tour and the tables, all drawn
// from the data block the tool embedded. window.colmark exposes the state for tests.
(function () {
  'use strict';

  var started = performance.now();
  var data = JSON.parse(document.getElementById('colmark-data').textContent);
  var columnCount = data.columnCount;
  var colours = { marked: '#e8710a', placed: '#7fb3d5', chain: '#c8c8c8', current: '#d6007e' };

  // The marked residues of every column, in part and chain order (the column sets of the script).
  var columns = [];
  for (var k = 0; k <= columnCount; ++k) columns.push([]);
  // How each residue of an aligned chain is coloured in the 3D view, by residue key.
  var residueClass = new Map();

  function residueKey(modelIndex, chain, number, insertionCode) {
    return modelIndex + '|' + chain + '|' + number + '|' + insertionCode;
  }

  function notation(res) {
    var text = res.name + res.number + (res.insertionCode !== ' ' ? res.insertionCode : '');
    if (res.chain.trim() !== '') text += ':' + res.chain;
    if (res.model >= 0) text += '/' + res.model;
    return text;
  }

  data.parts.forEach(function (part, partIndex) {
    part.residues.forEach(function (r) {
      var res = {
        part: partIndex, column: r[0], name: r[1], number: r[2], insertionCode: r[3], identical: r[6] === 1,
        chain: part.foundChain, viewChain: part.viewChain, model: part.model, modelIndex: part.modelIndex
      };
      var key = residueKey(res.modelIndex, res.viewChain, res.number, res.insertionCode);
      if (res.identical) {
        if (res.column >= 1 && res.column <= columnCount) columns[res.column].push(res);
        residueClass.set(key, 'marked');
      } else if (res.column > 0 && !residueClass.has(key)) {
        residueClass.set(key, 'placed');
      }
    });
  });

  // The chain an atom of the 3D view belongs to, as the parts' viewChain names it: the chain
  // column of the file's own records, or the code the tool wrote in the segment columns.
  function chainOf(atom) {
    return data.chainsBySegment ? (atom.pdbline || '').substring(72, 76).trim() : atom.chain;
  }

  var state = { column: 0, drawn: 0, large: false, software: false, residues: [], atomCount: 0, viewer: false,
                ready: false, timings: {}, steps: [] };
  state.timings.data = performance.now() - started;
  window.colmark = { data: data, state: state, columns: columns, goToColumn: goToColumn, nextColumn: nextColumn };

  var status = document.getElementById('status');

  // ---- header and tables ----

  document.getElementById('title').textContent = 'colmark: ' + (data.pdbFile || '(no structure file)') +
      ' against ' + (data.alignmentFile || 'the alignment on standard input');
  document.getElementById('files').textContent = columnCount + ' alignment columns, ' +
      data.parts.length + ' structure part' + (data.parts.length === 1 ? '' : 's') +
      '; union set "' + data.unionName + '"';

  function cell(row, text, cls) {
    var td = document.createElement(row.parentNode && row.parentNode.tagName === 'THEAD' ? 'th' : 'td');
    td.textContent = text;
    if (cls) td.className = cls;
    row.appendChild(td);
    return td;
  }

  (function fillSummary() {
    var table = document.getElementById('summary');
    var head = table.createTHead().insertRow();
    ['part', 'row', 'model', 'chain', 'residues in chain', 'placed', 'identical', 'identity % of chain',
     'first-last column'].forEach(function (h, i) { cell(head, h, i < 4 ? 'text' : ''); });
    var body = table.createTBody();
    data.parts.forEach(function (part) {
      var row = body.insertRow();
      cell(row, part.label, 'text');
      cell(row, part.row, 'text');
      cell(row, part.model >= 0 ? String(part.model) : 'first', 'text');
      cell(row, part.chain === '-' ? '(none given)' + (part.foundChain ? ': ' + part.foundChain : '') :
                 part.chain, 'text');
      if (!part.ok) {
        var td = cell(row, 'failed: ' + part.failure, 'text failed');
        td.colSpan = 5;
        return;
      }
      var s = part.summary;
      cell(row, String(s.chainResidues));
      cell(row, String(s.placed));
      cell(row, String(s.identical));
      cell(row, s.chainResidues > 0 ? (100 * s.identical / s.chainResidues).toFixed(1) : '-');
      cell(row, s.firstColumn > 0 ? s.firstColumn + '-' + s.lastColumn : '-');
    });
  })();

  // ---- strips ----

  var stripCells = [];  // per column: the strip cells standing in it
  for (var c = 0; c <= columnCount; ++c) stripCells.push(null);

  function escapeHtml(text) {
    return text.replace(/[&<>"]/g, function (ch) {
      return { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' }[ch];
    });
  }

  (function fillStrips() {
    var host = document.getElementById('strips');
    var html = [];
    data.parts.forEach(function (part) {
      if (!part.ok) return;
      var n = part.columns.length;
      var numbers = new Array(n).fill(' ');
      var ticks = new Array(n);
      for (var i = 0; i < n; ++i) {
        var col = part.columns[i];
        ticks[i] = col === 0 ? ' ' : (col % 10 === 0 ? '|' : '\u00b7');
        if (col > 0 && col % 10 === 0) {
          var label = String(col);
          var start = i - label.length + 1;
          // Right-aligned on its column, one blank away from the previous number.
          var free = start >= 0 && numbers.slice(Math.max(start - 1, 0), i + 1).every(function (ch) { return ch === ' '; });
          if (free) for (var j = 0; j < label.length; ++j) numbers[start + j] = label[j];
        }
      }
      var rowCells = [], structureCells = [];
      for (i = 0; i < n; ++i) {
        col = part.columns[i];
        var a = part.rowText[i], b = part.structureText[i];
        var cls = col === 0 ? 'so' : (a === '-' || b === '-') ? 'gp' : (a === b ? 'id' : 'df');
        var attr = col === 0 ? ' class="so"' : ' class="' + cls + '" data-c="' + col + '"';
        rowCells.push('<span' + attr + '>' + escapeHtml(a.toUpperCase()) + '</span>');
        structureCells.push('<span' + attr + '>' + escapeHtml(b.toUpperCase()) + '</span>');
      }
      var ruler = function (chars) {
        return chars.map(function (ch) { return '<span>' + ch + '</span>'; }).join('');
      };
      html.push('<div class="strip"><table>',
                '<tr class="ruler"><th></th><td>' + ruler(numbers) + '</td></tr>',
                '<tr class="ruler"><th>column</th><td>' + ruler(ticks) + '</td></tr>',
                '<tr><th>' + escapeHtml(part.row) + '</th><td>' + rowCells.join('') + '</td></tr>',
                '<tr><th>structure ' + escapeHtml(part.label) + (part.foundChain.trim() ? ' chain ' + escapeHtml(part.foundChain) : '') +
                    '</th><td>' + structureCells.join('') + '</td></tr>',
                '</table></div>');
    });
    host.innerHTML = html.join('');
    host.querySelectorAll('span[data-c]').forEach(function (span) {
      var col = +span.getAttribute('data-c');
      (stripCells[col] = stripCells[col] || []).push(span);
    });
    host.addEventListener('click', function (event) {
      var col = event.target.getAttribute && event.target.getAttribute('data-c');
      if (col) goToColumn(+col, true);
    });
  })();

  // ---- 3D view ----

  var viewer = null;
  var atomsOfResidue = new Map();

  function showNote(text) {
    var note = document.createElement('div');
    note.className = 'note';
    note.textContent = text;
    document.getElementById('viewer').appendChild(note);
  }

  state.timings.tables = performance.now() - started;

  // Software WebGL (SwiftShader, llvmpipe) pays for every pixel and every triangle: there the
  // view is drawn at the screen's resolution instead of an antialiased double one, and the
  // cartoon with half the segments (a tour step costs half as much).
  function softwareRendering() {
    try {
      var gl = document.createElement('canvas').getContext('webgl');
      if (!gl) return false;
      var info = gl.getExtension('WEBGL_debug_renderer_info');
      var renderer = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
      var lose = gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      return /swiftshader|llvmpipe|softpipe|software/i.test(renderer);
    } catch (e) {
      return false;
    }
  }

  var overviewView = null;

  function createView() {
    if (typeof window.$3Dmol === 'undefined') {
      showNote('This page was written without the 3D viewer library; the strips and tables below still work.');
      return;
    }
    if (!data.structure) {
      showNote('No structure was loaded.');
      return;
    }
    // Large structures (beyond some 20,000 atoms) are drawn more coarsely and without
    // antialiasing, and keep the file's secondary structure instead of computing it, so that
    // they open in seconds even where WebGL runs in software.
    var large = data.structure.length > 1600000;
    state.large = large;
    state.software = softwareRendering();
    viewer = window.$3Dmol.createViewer(document.getElementById('viewer'), {
      backgroundColor: 'white', antialias: !large && !state.software, cartoonQuality: large ? 3 : state.software ? 5 : 10
    });
    var models = viewer.addModels(data.structure, 'pdb', { noComputeSecondaryStructure: large });
    // The models the parts used; the first one when none did.
    var shown = new Set();
    data.parts.forEach(function (part) { if (part.ok && part.modelIndex >= 0) shown.add(part.modelIndex); });
    if (shown.size === 0) shown.add(0);
    models.forEach(function (model, index) {
      if (!shown.has(index)) {
        model.setStyle({}, {});
        return;
      }
      model.selectedAtoms({}).forEach(function (atom) {
        var key = residueKey(index, chainOf(atom), atom.resi, atom.icode);
        var list = atomsOfResidue.get(key);
        if (list) list.push(atom); else atomsOfResidue.set(key, [atom]);
      });
      var colorfunc = function (atom) {
        var cls = residueClass.get(residueKey(index, chainOf(atom), atom.resi, atom.icode));
        return cls ? colours[cls] : colours.chain;
      };
      // A cartoon needs the backbone; a structure of CA atoms only gets a tube through them.
      var backbone = model.selectedAtoms({ atom: ['C', 'N', 'O'] }).length > 0;
      model.setStyle({}, { cartoon: backbone ? { colorfunc: colorfunc } : { style: 'trace', thickness: 0.6, colorfunc: colorfunc } });
      model.setStyle({ predicate: function (atom) { return atom.hetflag && atom.resn !== 'HOH'; } },
                     { stick: { radius: 0.15 } });
    });
    state.timings.styled = performance.now() - started;
    viewer.zoomTo({ predicate: function (atom) { return shown.has(atom.model); } });
    overviewView = viewer.getView();
    labelLayer = document.createElement('div');
    labelLayer.className = 'labels';
    document.getElementById('viewer').appendChild(labelLayer);
    viewer.setViewChangeCallback(placeLabels);
    viewer.render();
    state.timings.drawn = performance.now() - started;
    state.viewer = true;
  }

  // ---- the tour ----

  function isNonEmpty(col) { return col >= 1 && col <= columnCount && columns[col].length > 0; }

  function nextColumn(from, step) {
    for (var col = from + step; col >= 1 && col <= columnCount; col += step)
      if (isNonEmpty(col)) return col;
    return 0;
  }

  function overviewText() {
    var marked = 0, used = 0;
    for (var col = 1; col <= columnCount; ++col) {
      marked += columns[col].length;
      if (columns[col].length) ++used;
    }
    return 'overview: ' + marked + ' marked residues in ' + used + ' of ' + columnCount +
           ' columns; click a column or press \u2192 to start the tour';
  }

  // Clears the current column from the strips, the status line and the 3D view; the status
  // line then says text (the overview's by default).
  function showOverview(text, updateAddress) {
    markStrips(0);
    state.column = 0;
    status.textContent = text || overviewText();
    status.setAttribute('data-column', '0');
    highlight([]);
    if (updateAddress) history.replaceState(null, '', location.pathname + location.search);
  }

  function markStrips(col) {
    if (state.column > 0 && stripCells[state.column])
      stripCells[state.column].forEach(function (span) { span.classList.remove('cur'); });
    if (col > 0 && stripCells[col]) {
      stripCells[col].forEach(function (span) { span.classList.add('cur'); });
      stripCells[col].forEach(function (span, i) { if (i % 2 === 0) bringIntoStrip(span); });
    }
  }

  // Scrolls a strip sideways to centre the cell when it stands near or beyond the strip's
  // visible edges; a strip scrolled at every step would be painted anew at every step.
  function bringIntoStrip(span) {
    var strip = span.closest('.strip');
    var box = strip.getBoundingClientRect(), cell = span.getBoundingClientRect();
    var left = box.left + span.parentNode.parentNode.cells[0].getBoundingClientRect().width, right = box.right;
    var margin = 3 * cell.width;
    if (cell.left >= left + margin && cell.right <= right - margin) return;
    strip.scrollLeft += (cell.left + cell.right) / 2 - (left + right) / 2;
  }

  function goToColumn(col, updateAddress) {
    if (!(col >= 1 && col <= columnCount)) return;
    markStrips(col);
    state.column = col;
    var residues = columns[col];
    status.textContent = 'column ' + col + ': ' +
        (residues.length ? residues.map(notation).join(' ') : 'no marked residue');
    status.setAttribute('data-column', String(col));
    highlight(residues);
    if (updateAddress) history.replaceState(null, '', '#col=' + col);
  }

  // Finds the column's residues in the 3D model (the state tests read) and asks for a drawing.
  function highlight(residues) {
    state.residues = [];
    state.atomCount = 0;
    var picked = [];
    residues.forEach(function (res) {
      var atoms = atomsOfResidue.get(residueKey(res.modelIndex, res.viewChain, res.number, res.insertionCode)) || [];
      var found = [];
      atoms.forEach(function (atom) {
        var id = atom.resi + (atom.icode || ' ').trim() + ':' + chainOf(atom);
        if (found.indexOf(id) < 0) found.push(id);
      });
      state.residues.push({ model: res.modelIndex, chain: res.chain, number: res.number,
                            insertionCode: res.insertionCode, name: res.name, atoms: atoms.length, found: found });
      state.atomCount += atoms.length;
      picked.push({ res: res, atoms: atoms });
    });
    if (!viewer) return;
    if (!residues.length && overviewOnScreen && pendingDraw === null) {  // nothing to draw anew
      state.drawn = state.column;
      return;
    }
    // At most one drawing per frame: the first change of a frame is drawn at once, later ones
    // (a held-down arrow key, quick clicks) wait for the next frame and only the last is drawn.
    var waiting = pendingDraw !== null;
    pendingDraw = picked;
    if (waiting) return;
    if (drewThisFrame) {
      requestAnimationFrame(draw);
    } else {
      draw();
    }
  }

  var pendingDraw = null, drewThisFrame = false, overviewOnScreen = true;

  // Draws the residues of the current column over the cartoon, labelled and centred; the
  // overview when there are none. A step adds spheres and labels for the new column's atoms
  // alone and draws once: the cartoon and its colours stay as they were built.
  function draw() {
    var picked = pendingDraw;
    pendingDraw = null;
    if (!picked) return;
    var drawStart = performance.now();
    drewThisFrame = true;
    requestAnimationFrame(function () { drewThisFrame = false; });
    viewer.removeAllShapes();
    labelLayer.textContent = '';
    labels = [];
    var low = [Infinity, Infinity, Infinity], high = [-Infinity, -Infinity, -Infinity];
    if (picked.length) {
      var shape = viewer.addShape({ color: colours.current });
      picked.forEach(function (item) {
        var anchor = item.atoms.length ? item.atoms[0] : null;
        item.atoms.forEach(function (atom) {
          shape.addSphere({ center: { x: atom.x, y: atom.y, z: atom.z }, radius: 0.9, color: colours.current });
          [atom.x, atom.y, atom.z].forEach(function (v, i) { low[i] = Math.min(low[i], v); high[i] = Math.max(high[i], v); });
          if (atom.atom === 'CA') anchor = atom;
        });
        if (anchor) addLabel(notation(item.res), anchor);
      });
    }
    var view = overviewView.slice();
    if (low[0] <= high[0]) {
      view = viewer.getView();
      for (var i = 0; i < 3; ++i) view[i] = -(low[i] + high[i]) / 2;
    }
    placeView(view);
    viewer.render();
    overviewOnScreen = !picked.length;
    state.drawn = state.column;
    state.timings.lastDraw = performance.now() - drawStart;
    // A key's step lasts until the frame after this drawing: the time benchmarks read.
    var keyTime = state.timings.stepStart, column = state.column;
    if (keyTime !== undefined) {
      state.timings.stepStart = undefined;
      // The second frame: the first one carries the drawing to the screen.
      requestAnimationFrame(function () {
        requestAnimationFrame(function () { state.steps.push({ column: column, milliseconds: performance.now() - keyTime }); });
      });
    }
  }

  // The residues' labels are page elements over the canvas, moved whenever the view is drawn:
  // a label drawn by the viewer costs a texture and a program of its own at every step.
  var labelLayer = null, labels = [];

  function addLabel(text, atom) {
    var element = document.createElement('div');
    element.className = 'label';
    element.textContent = text;
    labelLayer.appendChild(element);
    labels.push({ element: element, at: { x: atom.x, y: atom.y, z: atom.z } });
  }

  function placeLabels() {
    if (!labels.length) return;
    var rect = viewer.getCanvas().getBoundingClientRect();
    var left = rect.left + window.pageXOffset - document.documentElement.clientLeft;
    var top = rect.top + window.pageYOffset - document.documentElement.clientTop;
    labels.forEach(function (label) {
      var at = viewer.modelToScreen(label.at);
      label.element.style.transform = 'translate(' + Math.round(at.x - left + 4) + 'px,' + Math.round(at.y - top - 18) + 'px)';
    });
  }

  // Puts the view where it should be without drawing it: the drawing that follows shows it. The
  // model group is where setView puts the same numbers; setView itself would draw once more.
  function placeView(view) {
    var group = viewer.modelGroup, rotation = viewer.rotationGroup;
    if (!group || !group.position || !rotation || !rotation.quaternion) {
      viewer.setView(view);
      return;
    }
    group.position.x = view[0];
    group.position.y = view[1];
    group.position.z = view[2];
    rotation.position.z = view[3];
    rotation.quaternion.x = view[4];
    rotation.quaternion.y = view[5];
    rotation.quaternion.z = view[6];
    rotation.quaternion.w = view[7];
  }

  document.addEventListener('keydown', function (event) {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.key === 'Escape' || event.key === 'Home') {
      showOverview('', true);
      event.preventDefault();
      return;
    }
    var step = event.key === 'ArrowRight' ? 1 : event.key === 'ArrowLeft' ? -1 : 0;
    if (!step) return;
    state.timings.stepStart = event.timeStamp;
    var col = nextColumn(state.column, step);
    if (col) goToColumn(col, true);
    event.preventDefault();
  });

  // The column the address asks for: a number, { text } for a text that is none, null for no column.
  function columnOfAddress() {
    var m = /(?:^#|&)col=([^&]*)/.exec(location.hash);
    if (!m) return null;
    var text = m[1];
    try { text = decodeURIComponent(text); } catch (e) { /* shown as written */ }
    return /^\s*\d+\s*$/.test(text) ? +text : { text: text };
  }

  // Opens what the address asks for: a column, the overview (col=0, or no column), or the
  // overview with a line saying that the column does not exist.
  function followAddress() {
    var col = columnOfAddress();
    if (col === null || col === 0) {
      if (state.column !== 0 || col === 0) showOverview('', false);
      return;
    }
    if (typeof col === 'number' && col >= 1 && col <= columnCount) {
      if (col !== state.column) goToColumn(col, false);
      return;
    }
    var named = typeof col === 'number' ? String(col) : '"' + col.text + '"';
    showOverview('column ' + named + ' does not exist: the alignment has ' + columnCount + ' column' +
                 (columnCount === 1 ? '' : 's') + (columnCount > 0 ? ', 1 to ' + columnCount : '') +
                 '. Showing the overview.', false);
  }

  window.addEventListener('hashchange', followAddress);

  status.textContent = overviewText();
  followAddress();
  state.timings.total = performance.now() - started;
  // The 3D view is built after the first paint: the strips and tables show at once.
  requestAnimationFrame(function () {
    setTimeout(function () {
      createView();
      if (viewer) {
        var current = state.column;
        if (current) highlight(columns[current]);
      }
      state.timings.view = performance.now() - started;
      requestAnimationFrame(function () {
        state.timings.viewShown = performance.now();  // since navigation
        state.ready = true;
      });
    }, 0);
  });
})();
