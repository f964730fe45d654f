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
        chain: part.foundChain, model: part.model, modelIndex: part.modelIndex
      };
      var key = residueKey(res.modelIndex, res.chain, res.number, res.insertionCode);
      if (res.identical) {
        if (res.column >= 1 && res.column <= columnCount) columns[res.column].push(res);
        residueClass.set(key, 'marked');
      } else if (res.column > 0 && !residueClass.has(key)) {
        residueClass.set(key, 'placed');
      }
    });
  });

  var state = { column: 0, drawn: 0, large: false, residues: [], atomCount: 0, viewer: false, ready: false, timings: {} };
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
  (function createView() {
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
    viewer = window.$3Dmol.createViewer(document.getElementById('viewer'), {
      backgroundColor: 'white', antialias: !large, cartoonQuality: large ? 3 : 10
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
        var key = residueKey(index, atom.chain, atom.resi, atom.icode);
        var list = atomsOfResidue.get(key);
        if (list) list.push(atom); else atomsOfResidue.set(key, [atom]);
      });
      var colorfunc = function (atom) {
        var cls = residueClass.get(residueKey(index, atom.chain, atom.resi, atom.icode));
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
    viewer.render();
    state.timings.drawn = performance.now() - started;
    state.viewer = true;
  })();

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

  function goToColumn(col, updateAddress) {
    if (!(col >= 1 && col <= columnCount)) return;
    if (state.column > 0 && stripCells[state.column])
      stripCells[state.column].forEach(function (span) { span.classList.remove('cur'); });
    state.column = col;
    var residues = columns[col];
    status.textContent = 'column ' + col + ': ' +
        (residues.length ? residues.map(notation).join(' ') : 'no marked residue');
    status.setAttribute('data-column', String(col));
    if (stripCells[col]) {
      stripCells[col].forEach(function (span) { span.classList.add('cur'); });
      stripCells[col].forEach(function (span) { span.scrollIntoView({ block: 'nearest', inline: 'center' }); });
    }
    highlight(residues);
    if (updateAddress) history.replaceState(null, '', '#col=' + col);
  }

  // Finds the column's residues in the 3D model (the state tests read) and asks for a drawing.
  function highlight(residues) {
    state.residues = [];
    state.atomCount = 0;
    var picked = [];
    residues.forEach(function (res) {
      var atoms = atomsOfResidue.get(residueKey(res.modelIndex, res.chain, res.number, res.insertionCode)) || [];
      var found = [];
      atoms.forEach(function (atom) {
        var id = atom.resi + (atom.icode || ' ').trim() + ':' + atom.chain;
        if (found.indexOf(id) < 0) found.push(id);
      });
      state.residues.push({ model: res.modelIndex, chain: res.chain, number: res.number,
                            insertionCode: res.insertionCode, name: res.name, atoms: atoms.length, found: found });
      state.atomCount += atoms.length;
      picked.push({ res: res, atoms: atoms });
    });
    if (!viewer) return;
    // One drawing per frame: held-down arrow keys and quick clicks do not queue up renders.
    var waiting = pendingDraw !== null;
    pendingDraw = picked;
    if (!waiting) requestAnimationFrame(draw);
  }

  var pendingDraw = null;

  // Draws the residues of the current column over the cartoon, labelled and centred.
  function draw() {
    var picked = pendingDraw;
    pendingDraw = null;
    if (!picked) return;
    viewer.removeAllShapes();
    viewer.removeAllLabels();
    var shape = viewer.addShape({ color: colours.current });
    var selected = new Set();
    picked.forEach(function (item) {
      var anchor = item.atoms.length ? item.atoms[0] : null;
      item.atoms.forEach(function (atom) {
        shape.addSphere({ center: { x: atom.x, y: atom.y, z: atom.z }, radius: 0.9, color: colours.current });
        selected.add(atom);
        if (atom.atom === 'CA') anchor = atom;
      });
      if (anchor) viewer.addLabel(notation(item.res), { position: { x: anchor.x, y: anchor.y, z: anchor.z }, fontSize: 12,
                                                         fontColor: 'black', backgroundColor: 'white', backgroundOpacity: 0.7,
                                                         borderColor: colours.current, borderThickness: 1 });
    });
    if (selected.size) viewer.center({ predicate: function (atom) { return selected.has(atom); } }, state.large ? 0 : 300);
    viewer.render();
    state.drawn = state.column;
  }

  document.addEventListener('keydown', function (event) {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    var step = event.key === 'ArrowRight' ? 1 : event.key === 'ArrowLeft' ? -1 : 0;
    if (!step) return;
    var col = nextColumn(state.column, step);
    if (col) goToColumn(col, true);
    event.preventDefault();
  });

  function columnOfAddress() {
    var m = /(?:^#|&)col=(\d+)/.exec(location.hash);
    return m ? +m[1] : 0;
  }

  window.addEventListener('hashchange', function () {
    var col = columnOfAddress();
    if (col && col !== state.column) goToColumn(col, false);
  });

  var start = columnOfAddress();
  if (start >= 1 && start <= columnCount) goToColumn(start, false);
  else status.textContent = overviewText();
  state.timings.total = performance.now() - started;
  state.timings.sinceNavigation = performance.now();
  state.ready = true;
})();
