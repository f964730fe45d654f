// The page's behaviour: the 3D view, the alignment grid, the column tour and the tables, all drawn
// from the data block the tool embedded. window.colmark exposes the state for tests.
(function () {
  'use strict';

  var started = performance.now();
  var data = JSON.parse(document.getElementById('colmark-data').textContent);
  var columnCount = data.columnCount;
  // Apart from each other, the schemes' colours and the white background for normal vision and
  // deuteranopia alike (the page test measures it): orange, light blue, grey. The current column's
  // balls in 3D are yellow, brighter than any lit cartoon of any scheme (the score schemes run from
  // blue to red, where the dark indigo of old was lost on the blue end); its outline in the grid
  // is a dark brown, no scheme's colour and plain on the white background.
  var colours = { marked: '#e8710a', placed: '#7fb3d5', chain: '#b8b8b8', current: '#ffff00', currentEdge: '#3e2723' };

  // The marked residues of every column, in part and chain order (the column sets of the script).
  var columns = [];
  for (var k = 0; k <= columnCount; ++k) columns.push([]);
  // How each residue of an aligned chain is coloured in the 3D view, by residue key.
  var residueClass = new Map();
  // Where each residue of an aligned chain stands: [{ part, column, identical }] by residue key.
  var residueWhere = new Map();

  // Several structure files: the 3D view holds each file's models after the previous file's, so
  // a part's model is found at its file's offset.
  var structureFiles = data.structureFiles || null;
  var modelOffsets = [0];
  if (structureFiles) structureFiles.forEach(function (file, f) {
    modelOffsets[f + 1] = modelOffsets[f] + file.models;
    file.stem = fileStem(file.file);
  });
  function viewModelOf(part) {
    return structureFiles && part.modelIndex >= 0 ? modelOffsets[part.file] + part.modelIndex : part.modelIndex;
  }
  // A file's name as the page shows it: without its folders and its format's endings.
  function fileStem(file) {
    return file.replace(/^.*[\\/]/, '').replace(/\.gz$/i, '').replace(/\.(pdb|ent|cif|mmcif)$/i, '');
  }
  // The note that names a file of several after a residue: "[stem]".
  function fileNote(f) {
    return '[' + structureFiles[f].stem + ']';
  }

  function residueKey(modelIndex, chain, number, insertionCode) {
    return modelIndex + '|' + chain + '|' + number + '|' + insertionCode;
  }

  function notation(res) {
    var text = res.name + res.number + (res.insertionCode !== ' ' ? res.insertionCode : '');
    if (res.chain.trim() !== '') text += ':' + res.chain;
    if (res.model >= 0) text += '/' + res.model;
    if (structureFiles) text += fileNote(res.file);
    return text;
  }

  data.parts.forEach(function (part, partIndex) {
    part.residues.forEach(function (r) {
      var res = {
        part: partIndex, column: r[0], name: r[1], number: r[2], insertionCode: r[3], letter: r[4].toUpperCase(),
        identical: r[6] === 1,
        chain: part.foundChain, viewChain: part.viewChain, model: part.model, modelIndex: viewModelOf(part),
        file: part.file || 0
      };
      var key = residueKey(res.modelIndex, res.viewChain, res.number, res.insertionCode);
      var where = residueWhere.get(key);
      if (!where) residueWhere.set(key, where = []);
      where.push({ part: partIndex, column: res.column, identical: res.identical, res: res });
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
    var bySegment = modelBySegment ? modelBySegment[atom.model] : data.chainsBySegment;
    return bySegment ? (atom.pdbline || '').substring(72, 76).trim() : atom.chain;
  }
  // The chain's own name, as the labels, the grid and the parts name it: a code of the segment
  // columns stands for the name the tool gave with it.
  function chainNameOf(atom) {
    var names = modelBySegment ? chainNamesOfModel[atom.model] : data.chainNames;
    if (!names) return atom.chain;
    var code = chainOf(atom);
    return Object.prototype.hasOwnProperty.call(names, code) ? names[code] : code;
  }

  var state = { column: 0, drawn: 0, large: false, software: false, residues: [], atomCount: 0, viewer: false,
                ready: false, timings: {}, steps: [], hovers: [], points: [] };
  state.timings.data = performance.now() - started;
  window.colmark = { data: data, state: state, columns: columns, goToColumn: goToColumn, nextColumn: nextColumn,
                     pointAt: function (atom) { pointAt(atom); } };

  var status = document.getElementById('status');

  // ---- header and tables ----

  document.getElementById('title').textContent = 'colmark: ' + (data.pdbFile || '(no structure file)') +
      ' against ' + (data.alignmentFile || 'the alignment on standard input');
  function number(n) { return n.toLocaleString('en-US'); }
  function plural(n, word) { return number(n) + ' ' + word + (n === 1 ? '' : 's'); }
  function sayHolding(rowCount) {
    document.getElementById('files').textContent = plural(rowCount, 'row') + ' x ' + plural(columnCount, 'column') + '; ' +
        plural(data.parts.length, 'structure part') + '; union set "' + data.unionName + '"' +
        (data.rows && data.rows.note ? ' (' + data.rows.note + ')' : '');
  }
  sayHolding(data.rows ? data.rows.count : 0);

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

  // ---- column scores ----
  // Per column as the score file prints them (column k at k - 1; null where undefined), unpacked
  // after the first screen as the rows are; their scale: blue good, white midway, red bad, as the
  // viewer scripts colour by them. APDB and iRMSD need residues of two structures in different
  // rows: without any, their schemes are listed but cannot be chosen, and say why.
  var columnScores = (function () {
    if (!data.scores) return null;
    var structural = data.scores.structural;
    var kinds = [{ id: 'apdb', label: 'APDB', about: 'APDB, % of the column\u2019s structure pairs with the same surroundings',
                   low: 0, high: 100, highIsGood: true, good: 'consistent', bad: 'inconsistent', structural: true },
                 { id: 'irmsd', label: 'iRMSD', about: 'iRMSD, \u00c5 between the column\u2019s structure pairs',
                   low: 0, high: 1, highIsGood: false, good: 'close', bad: 'apart', structural: true },
                 { id: 'jsd', label: 'conservation', about: 'conservation (Jensen-Shannon divergence over every row)',
                   low: 0, high: 1, highIsGood: true, good: 'conserved', bad: 'variable', structural: false }];
    function colourAt(kind, t) {
      t = Math.min(1, Math.max(0, t));
      if (!kind.highIsGood) t = 1 - t;
      var channel = function (c) { return Math.round(255 * c); };
      var r = t <= 0.5 ? 255 : channel(2 * (1 - t)), b = t >= 0.5 ? 255 : channel(2 * t), g = t <= 0.5 ? b : r;
      return 'rgb(' + r + ',' + g + ',' + b + ')';
    }
    // White letters on the dark blues and reds, black elsewhere: either way at least 4.5:1.
    function textOn(colour) {
      var c = colour.slice(4, -1).split(',').map(function (v) {
        v = v / 255;
        return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4);
      });
      return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2] > 0.179 ? '#000' : '#fff';
    }
    var fmt = function (v) { return String(Math.round(v * 100) / 100); };
    kinds.forEach(function (kind) {
      kind.values = null;  // until unpacked
      kind.usable = structural || !kind.structural;
      kind.looks = null;  // per column, once unpacked
      kind.lookOf = function (col) { return kind.looks && col >= 1 && col <= columnCount ? kind.looks[col - 1] : null; };
      kind.colourOf = function (col) { var look = kind.lookOf(col); return look ? look.background : null; };
      kind.legend = [['#e8e8e8', kind.about + ': unpacking']];
    });
    // Called with the unpacked text: a line per score, the columns' values comma-separated.
    function fill(text) {
      var lines = text.split('\n');
      kinds.forEach(function (kind, i) {
        var values = (lines[i] || '').split(',').map(function (v) { return v === '' ? null : v; });
        while (values.length < columnCount) values.push(null);
        kind.values = values;
        if (kind.id === 'irmsd')  // from none to the largest of the run, at least 1 A, as the scripts
          values.forEach(function (v) { if (v !== null) kind.high = Math.max(kind.high, parseFloat(v)); });
        var span = kind.high - kind.low || 1;
        // A cell's look per column, made once: the grid asks for it at every cell it draws.
        kind.looks = values.map(function (v) {
          if (v === null) return null;
          var c = colourAt(kind, (parseFloat(v) - kind.low) / span);
          return { background: c, text: textOn(c) };
        });
        var best = kind.highIsGood ? kind.high : kind.low, worst = kind.highIsGood ? kind.low : kind.high;
        kind.legend = [[colourAt(kind, (best - kind.low) / span), kind.about + ': blue ' + kind.good + ' (' + fmt(best) + ')'],
                       [colourAt(kind, 0.5), 'white ' + fmt((kind.low + kind.high) / 2)],
                       [colourAt(kind, (worst - kind.low) / span), 'red ' + kind.bad + ' (' + fmt(worst) + ')'],
                       ['#e8e8e8', 'grey: undefined or gap']];
      });
    }
    var shown = kinds.filter(function (kind) { return kind.usable; });
    return {
      kinds: kinds,
      ready: unpackText(data.scores.packed).then(fill),
      why: 'needs residues of two structures in different rows',
      describe: function (col) {
        return 'column ' + col + ' scores: ' + shown.map(function (kind) {
          var v = kind.values ? kind.values[col - 1] : null;
          return kind.label + ' ' + (v === null ? '-' : v);
        }).join(', ');
      }
    };
  })();
  var conservationKind = columnScores ? columnScores.kinds[2] : null;
  var trackKind = conservationKind;  // the track's score: conservation unless one is chosen

  // ---- the alignment grid ----
  // One canvas for all rows, drawn for what is on screen only: the parts' rows first (the row,
  // then the structure's letters under it), then every row of the alignment. Row names stay at
  // the left and the ruler at the top; the scroll box over the canvas only gives the scrollbars.

  var grid = (function () {
    var canvas = document.getElementById('grid'), box = document.getElementById('gridBox');
    var scroller = document.getElementById('gridScroll'), sizer = document.getElementById('gridSize');
    var context = canvas.getContext('2d');
    // The score track takes the ruler's lowest 8 pixels; the ticks move up over it.
    var trackHeight = columnScores ? 8 : 0, trackTop = 30 - trackHeight;
    var cellWidth = 10, rowHeight = 16, rulerHeight = 30, nameWidth = 120;
    var rows = [];          // { name, kind: 'part' | 'structure' | 'row', part, letters(col) }
    var all = null;         // every row once unpacked: { names, bytes, width }
    var current = 0, hover = null, pointed = null, pending = false, scheme = null;
    var font = '12px ui-monospace, SFMono-Regular, Menlo, Consolas, monospace';

    // The part's letters by loaded column; structure-only positions become a tick after the
    // column they follow.
    function partLetters(part) {
      var row = new Array(columnCount + 1).fill('-'), structure = new Array(columnCount + 1).fill('-');
      var opened = new Uint8Array(columnCount + 1), last = 0;
      for (var i = 0; i < part.columns.length; ++i) {
        var col = part.columns[i];
        if (col === 0) { opened[last] = 1; continue; }
        row[col] = part.rowText[i].toUpperCase();
        structure[col] = part.structureText[i].toUpperCase();
        last = col;
      }
      return { row: row, structure: structure, opened: opened };
    }

    data.parts.forEach(function (part, index) {
      if (!part.ok) return;
      var letters = partLetters(part);
      rows.push({ name: part.row, kind: 'part', part: index, letters: letters, text: letters.row });
      var chain = part.foundChain.trim() ? ' chain ' + part.foundChain : '';
      if (structureFiles) chain = ' [' + structureFiles[part.file].stem + (chain ? ':' + part.foundChain : '') + ']';
      rows.push({ name: 'structure ' + part.label + chain,
                  kind: 'structure', part: index, letters: letters, text: letters.structure });
    });
    var partRowCount = rows.length;

    function letterOf(row, col) {
      if (row.text) return row.text[col];
      var code = all.bytes[row.index * all.width + col - 1] || all.common[col - 1];
      return code >= 97 && code <= 122 ? String.fromCharCode(code - 32) : String.fromCharCode(code);
    }

    function measure() {
      context.font = font;
      var widest = 60;
      rows.forEach(function (row) { widest = Math.max(widest, context.measureText(row.name).width); });
      nameWidth = Math.min(240, Math.ceil(widest) + 14);
      sizer.style.width = (nameWidth + columnCount * cellWidth) + 'px';
      sizer.style.height = (rulerHeight + rows.length * rowHeight) + 'px';
    }

    function resize() {
      var ratio = window.devicePixelRatio || 1;
      var width = scroller.clientWidth, height = scroller.clientHeight;
      canvas.width = Math.max(1, Math.round(width * ratio));
      canvas.height = Math.max(1, Math.round(height * ratio));
      canvas.style.width = width + 'px';
      canvas.style.height = height + 'px';
      context.setTransform(ratio, 0, 0, ratio, 0, 0);
      draw();
    }

    // What is on screen: the first and last column and row (rows counted from 0).
    function visible() {
      var width = scroller.clientWidth - nameWidth, height = scroller.clientHeight - rulerHeight;
      var firstColumn = Math.floor(scroller.scrollLeft / cellWidth) + 1;
      var firstRow = Math.floor(scroller.scrollTop / rowHeight);
      return { firstColumn: firstColumn, lastColumn: Math.min(columnCount, firstColumn + Math.ceil(width / cellWidth)),
               fullFirstColumn: Math.ceil(scroller.scrollLeft / cellWidth) + 1,
               fullLastColumn: Math.min(columnCount, Math.floor((scroller.scrollLeft + width) / cellWidth)),
               firstRow: firstRow, lastRow: Math.min(rows.length - 1, firstRow + Math.ceil(height / rowHeight)) };
    }

    function draw() {
      pending = false;
      var began = performance.now();
      var width = scroller.clientWidth, height = scroller.clientHeight;
      var v = visible(), left = scroller.scrollLeft, top = scroller.scrollTop;
      context.font = font;
      context.textAlign = 'center';
      context.textBaseline = 'middle';
      context.fillStyle = '#fff';
      context.fillRect(0, 0, width, height);
      var colour = scheme ? scheme.cell : null;
      for (var r = v.firstRow; r <= v.lastRow; ++r) {
        var row = rows[r], y = rulerHeight + r * rowHeight - top;
        for (var col = v.firstColumn; col <= v.lastColumn; ++col) {
          var x = nameWidth + (col - 1) * cellWidth - left;
          var letter = letterOf(row, col);
          var look = colour ? colour(row, col, letter) : null;
          if (look && look.background) {
            context.fillStyle = look.background;
            context.fillRect(x, y, cellWidth, rowHeight);
          }
          // Black on the schemes' colours (or the text colour a scheme gives): at least 4.5:1.
          context.fillStyle = look && look.background ? look.text || '#000' : letter === '-' ? '#666' : '#111';
          context.fillText(letter, x + cellWidth / 2, y + rowHeight / 2 + 1);
          if (row.kind === 'structure' && row.letters.opened[col]) {
            context.fillStyle = '#222';
            context.fillRect(x + cellWidth - 2, y, 2, rowHeight);
          }
        }
      }
      // The current column, over every row.
      if (current >= v.firstColumn && current <= v.lastColumn) {
        var cx = nameWidth + (current - 1) * cellWidth - left;
        context.strokeStyle = colours.currentEdge;
        context.lineWidth = 2;
        context.strokeRect(cx + 1, rulerHeight, cellWidth - 2, Math.min(height - rulerHeight, rows.length * rowHeight - top));
      }
      if (hover && hover.row >= v.firstRow && hover.row <= v.lastRow) {
        context.strokeStyle = '#000';
        context.lineWidth = 1;
        context.strokeRect(nameWidth + (hover.column - 1) * cellWidth - left + 0.5,
                           rulerHeight + hover.row * rowHeight - top + 0.5, cellWidth - 1, rowHeight - 1);
      }
      if (pointed && pointed.column >= v.firstColumn && pointed.column <= v.lastColumn) {
        var px = nameWidth + (pointed.column - 1) * cellWidth - left;
        context.fillStyle = 'rgba(0, 0, 0, 0.12)';
        context.fillRect(px, rulerHeight, cellWidth, height - rulerHeight);
        context.strokeStyle = '#000';
        context.lineWidth = 2;
        pointed.rows.forEach(function (row) {
          if (row >= v.firstRow && row <= v.lastRow)
            context.strokeRect(px + 1, rulerHeight + row * rowHeight - top + 1, cellWidth - 2, rowHeight - 2);
        });
      }
      // The ruler, pinned at the top.
      context.fillStyle = '#f4f4f4';
      context.fillRect(0, 0, width, rulerHeight);
      context.fillStyle = '#333';
      context.textAlign = 'right';
      for (col = v.firstColumn; col <= v.lastColumn + 6; ++col) {
        if (col > columnCount) break;
        x = nameWidth + (col - 1) * cellWidth - left;
        if (col % 10 === 0) {
          context.fillText(String(col), x + cellWidth, 8);
          context.fillRect(x + cellWidth / 2 - 0.5, 17 - trackHeight / 2, 1, 10 - trackHeight / 2);
        } else {
          context.fillRect(x + cellWidth / 2 - 0.5, 24 - trackHeight, 1, 3);
        }
      }
      if (current >= v.firstColumn && current <= v.lastColumn) {
        context.fillStyle = colours.currentEdge;
        context.fillRect(nameWidth + (current - 1) * cellWidth - left, 16 - trackHeight / 2, cellWidth, 14 - trackHeight / 2);
      }
      // The score track, pinned under the ruler.
      if (trackKind) {
        for (col = v.firstColumn; col <= v.lastColumn; ++col) {
          context.fillStyle = trackKind.colourOf(col) || '#e8e8e8';
          context.fillRect(nameWidth + (col - 1) * cellWidth - left, trackTop, cellWidth, trackHeight - 1);
        }
      }
      // The names, pinned at the left; the parts' rows marked by a bar.
      context.fillStyle = '#fafafa';
      context.fillRect(0, 0, nameWidth, height);
      context.textAlign = 'left';
      for (r = v.firstRow; r <= v.lastRow; ++r) {
        row = rows[r];
        y = rulerHeight + r * rowHeight - top;
        if (row.kind !== 'row' || row.isPart) {
          context.fillStyle = row.kind === 'structure' ? '#555' : colours.marked;
          context.fillRect(0, y + 1, 4, rowHeight - 2);
        }
        context.fillStyle = row.kind === 'structure' ? '#444' : '#111';
        context.fillText(row.name.length > 32 ? row.name.slice(0, 31) + '\u2026' : row.name, 8, y + rowHeight / 2 + 1);
      }
      context.fillStyle = '#f4f4f4';
      context.fillRect(0, 0, nameWidth, rulerHeight);
      context.fillStyle = '#444';
      context.fillText('column', 8, 22);
      context.fillStyle = '#bbb';
      context.fillRect(nameWidth - 1, 0, 1, height);
      context.fillRect(0, rulerHeight - 1, width, 1);
      if (partRowCount && rows.length > partRowCount) {
        y = rulerHeight + partRowCount * rowHeight - top;
        if (y > rulerHeight) context.fillRect(0, y - 1, width, 2);
      }
      state.timings.lastGridDraw = performance.now() - began;
    }

    function redraw() {
      if (pending) return;
      pending = true;
      requestAnimationFrame(draw);
    }

    // The cell under a point of the screen: { row, column } or null.
    function cellAt(clientX, clientY) {
      var rect = scroller.getBoundingClientRect();
      var x = clientX - rect.left, y = clientY - rect.top;
      if (x < nameWidth || y < rulerHeight || x >= scroller.clientWidth || y >= scroller.clientHeight) return null;
      var col = Math.floor((x - nameWidth + scroller.scrollLeft) / cellWidth) + 1;
      var row = Math.floor((y - rulerHeight + scroller.scrollTop) / rowHeight);
      if (col < 1 || col > columnCount || row < 0 || row >= rows.length) return null;
      return { row: row, column: col };
    }

    // The column of the score track under a point of the screen, or 0.
    function trackAt(clientX, clientY) {
      if (!trackHeight) return 0;
      var rect = scroller.getBoundingClientRect();
      var x = clientX - rect.left, y = clientY - rect.top;
      if (x < nameWidth || y < trackTop || y >= rulerHeight || x >= scroller.clientWidth) return 0;
      var col = Math.floor((x - nameWidth + scroller.scrollLeft) / cellWidth) + 1;
      return col >= 1 && col <= columnCount ? col : 0;
    }

    // Scrolls sideways to centre the column when it is near or beyond the visible edges.
    function showColumn(col) {
      var v = visible(), margin = 3;
      if (col >= v.fullFirstColumn + margin && col <= v.fullLastColumn - margin) return;
      var width = scroller.clientWidth - nameWidth;
      scroller.scrollLeft = Math.max(0, (col - 0.5) * cellWidth - width / 2);
    }

    function setColumn(col) {
      current = col;
      if (col > 0) showColumn(col);
      redraw();
    }

    // Scrolls so that row (from 0) is on screen.
    function showRow(row) {
      var v = visible();
      if (row > v.firstRow && row < v.lastRow) return;
      scroller.scrollTop = Math.max(0, row * rowHeight - (scroller.clientHeight - rulerHeight) / 2);
    }

    // Adds every row of the alignment once it is unpacked; the parts' own rows are marked.
    function addAll(unpacked) {
      all = unpacked;
      var names = unpacked.names;
      var partRows = new Set(data.parts.filter(function (p) { return p.ok; }).map(function (p) { return p.row; }));
      names.forEach(function (name, index) {
        rows.push({ name: name, kind: 'row', index: index, isPart: partRows.has(name) });
      });
      measure();
      redraw();
    }

    measure();
    if (typeof ResizeObserver !== 'undefined') new ResizeObserver(resize).observe(box);
    window.addEventListener('resize', resize);
    scroller.addEventListener('scroll', redraw, { passive: true });
    resize();
    return { rows: rows, cellAt: cellAt, setColumn: setColumn, showRow: showRow,
             visible: visible, addAll: addAll, letterOf: letterOf, scroller: scroller,
             partRowCount: function () { return partRowCount; },
             all: function () { return all; },
             current: function () { return current; },
             setHover: function (cell) { hover = cell; redraw(); },
             trackAt: trackAt,
             trackBox: function (col) {  // the track cell's place on screen
               var rect = scroller.getBoundingClientRect();
               return { x: rect.left + nameWidth + (col - 0.5) * cellWidth - scroller.scrollLeft, y: rect.top + trackTop + trackHeight / 2 };
             },
             setPointed: function (at) {
               pointed = at;
               if (at) {
                 showColumn(at.column);
                 if (at.rows.length) showRow(at.rows[0]);
               }
               redraw();
             },
             partRowOf: function (part) {
               for (var r = 0; r < partRowCount; ++r) if (rows[r].part === part && rows[r].kind === 'part') return r;
               return -1;
             },
             setScheme: function (s) { scheme = s; redraw(); },
             lookOf: function (row, col) {  // the scheme's colours of a cell
               return scheme ? scheme.cell(rows[row], col, letterOf(rows[row], col)) : null;
             },
             columnX: function (col) {  // the column's centre on the screen
               return scroller.getBoundingClientRect().left + nameWidth + (col - 0.5) * cellWidth - scroller.scrollLeft;
             },
             rowY: function (row) {
               return scroller.getBoundingClientRect().top + rulerHeight + (row + 0.5) * rowHeight - scroller.scrollTop;
             } };
  })();
  window.colmark.grid = grid;

  // ---- colour schemes ----
  // Each scheme colours a grid cell ({ background, text } or null) and, where it has one, a
  // residue of the 3D view; legend lists its colours. A new scheme is one more entry.

  // Residue classes in Clustal's hues, moved apart in lightness where deuteranopia would merge
  // them (Clustal's own red, green and orange look alike then).
  var classColours = [['AILMFWVC', '#6ba3ff', 'hydrophobic'], ['KR', '#f01505', 'positive'], ['DE', '#be47bf', 'negative'],
                      ['NQST', '#00a439', 'polar'], ['G', '#ff9e5f', 'glycine'], ['P', '#c0c000', 'proline'],
                      ['HY', '#0ba2a4', 'aromatic']];
  var classOf = {};
  classColours.forEach(function (entry) { entry[0].split('').forEach(function (letter) { classOf[letter] = entry[1]; }); });

  // Each column's most common letter and the share of rows holding it, counted once on demand.
  var identity = null;
  function columnIdentity() {
    if (identity) return identity;
    var modal = new Array(columnCount + 1).fill(''), share = new Float32Array(columnCount + 1);
    var unpacked = grid.all(), rowCount = unpacked ? unpacked.names.length : 0;
    var counts = new Uint32Array(256);
    for (var col = 1; col <= columnCount; ++col) {
      counts.fill(0);
      if (unpacked) {
        var common = unpacked.common[col - 1], bytes = unpacked.bytes, width = unpacked.width;
        for (var r = 0, at = col - 1; r < rowCount; ++r, at += width) ++counts[bytes[at] || common];
      } else {
        grid.rows.forEach(function (row) { if (row.kind === 'part') ++counts[row.text[col].charCodeAt(0)]; });
        rowCount = grid.partRowCount() / 2;
      }
      var best = 0;
      for (var c = 65; c <= 90; ++c) {  // the letters, either case; gaps never count
        var n = counts[c] + counts[c + 32];
        if (n > best) { best = n; modal[col] = String.fromCharCode(c); }
      }
      share[col] = rowCount ? best / rowCount : 0;
    }
    identity = { modal: modal, share: share };
    return identity;
  }
  function identityColour(col, letter) {
    var id = columnIdentity();
    if (letter !== id.modal[col]) return null;
    var share = id.share[col];
    return share > 0.8 ? '#6464ff' : share > 0.6 ? '#9999ff' : share > 0.4 ? '#ccccff' : null;
  }

  // A cell's look per background colour, made once: the grid asks for one at every cell it draws.
  var looks = {};
  function cellLook(background) {
    return background ? looks[background] || (looks[background] = { background: background }) : null;
  }

  var schemes = [
    { id: 'marks', label: 'marked residues',
      legend: [[colours.marked, 'identical in row and structure (marked)'], [colours.placed, 'different letters']],
      cell: function (row, col) {
        if (row.kind === 'row') return null;
        var a = row.letters.row[col], b = row.letters.structure[col];
        if (a === '-' || b === '-') return null;
        return cellLook(a === b ? colours.marked : colours.placed);
      },
      residue: function (res, key) {
        var cls = residueClass.get(key);
        return cls ? colours[cls] : null;
      } },
    { id: 'identity', label: 'percent identity',
      legend: [['#6464ff', '> 80% of rows'], ['#9999ff', '> 60%'], ['#ccccff', '> 40%']],
      cell: function (row, col, letter) {
        return letter === '-' ? null : cellLook(identityColour(col, letter));
      },
      residue: function (res) { return res.column > 0 ? identityColour(res.column, res.letter) : null; } },
    { id: 'clustal', label: 'residue class (Clustal)',
      legend: classColours.map(function (entry) { return [entry[1], entry[2]]; }),
      cell: function (row, col, letter) {
        return cellLook(classOf[letter]);
      },
      residue: function (res) { return classOf[res.letter] || null; } }
  ];
  // A scheme per column score: every residue of a column in the column's colour.
  if (columnScores) columnScores.kinds.forEach(function (kind) {
    schemes.push({ id: kind.id, label: kind.label + ' (column score' + (kind.usable ? ')' : ': ' + columnScores.why + ')'),
      score: kind, usable: kind.usable, get legend() { return kind.legend; },  // made once the scores are unpacked
      cell: function (row, col, letter) {
        return letter === '-' ? null : kind.lookOf(col);
      },
      residue: function (res) { return res.column > 0 ? kind.colourOf(res.column) : null; } });
  });

  function schemeNamed(id) {
    for (var i = 0; i < schemes.length; ++i) if (schemes[i].id === id) return schemes[i];
    return schemes[0];
  }

  function chooseScheme(id) {
    var scheme = schemeNamed(id);
    state.scheme = scheme.id;
    if (columnScores) trackKind = scheme.score || conservationKind;
    grid.setScheme(scheme);
    var legend = document.getElementById('schemeLegend');
    legend.textContent = '';
    scheme.legend.forEach(function (entry) {
      var item = document.createElement('span');
      var swatch = document.createElement('span');
      swatch.className = 'sw';
      swatch.style.background = entry[0];
      item.appendChild(swatch);
      item.appendChild(document.createTextNode(entry[1] + ' '));
      legend.appendChild(item);
    });
    recolour(scheme);
    if (viewer) state.drawnScheme = scheme.id;
  }

  (function fillSchemes() {
    var select = document.getElementById('scheme');
    schemes.forEach(function (scheme) {
      var option = document.createElement('option');
      option.value = scheme.id;
      option.textContent = scheme.label;
      option.disabled = scheme.usable === false;
      select.appendChild(option);
    });
    select.addEventListener('change', function () { chooseScheme(select.value); });
    // The score color_by names, where the run has it; else the marks.
    var asked = columnScores && { apdb: 'apdb', irmsd: 'irmsd', conservation: 'jsd' }[data.scores.colorBy];
    var first = asked && schemeNamed(asked).usable ? asked : 'marks';
    select.value = first;
    chooseScheme(first);
    // The score schemes get their colours once the scores are unpacked.
    if (columnScores) columnScores.ready.then(function () {
      chooseScheme(state.scheme);
      state.scoresReady = true;
    }, function (error) {
      console.warn('the column scores could not be unpacked: ' + error);
    });
  })();

  // Text packed as gzip in base64, unpacked with the browser's own decompressor: its bytes.
  function unpackBytes(packed) {
    var binary = atob(packed), bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    var stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Response(stream).arrayBuffer();
  }

  function unpackText(packed) {
    if (typeof DecompressionStream === 'undefined') return Promise.reject(new Error('no DecompressionStream'));
    return unpackBytes(packed).then(function (buffer) { return new TextDecoder().decode(buffer); });
  }

  // Unpacks every row of the alignment (gzip in base64) with the browser's own decompressor.
  function unpackRows() {
    var packed = data.rows && data.rows.packed;
    if (!packed || typeof DecompressionStream === 'undefined') return Promise.resolve(null);
    return unpackBytes(packed).then(function (buffer) {
      var all = new Uint8Array(buffer), names = [], at = 0, decoder = new TextDecoder();
      for (var n = 0; n < data.rows.count; ++n) {
        var end = all.indexOf(10, at);
        names.push(decoder.decode(all.subarray(at, end)));
        at = end + 1;
      }
      var width = data.rows.width;
      at += 1;
      return { names: names, common: all.subarray(at, at + width), bytes: all.subarray(at + width), width: width };
    });
  }

  function describeCell(cell) {
    var row = grid.rows[cell.row], letter = grid.letterOf(row, cell.column);
    var text = row.name + ', column ' + cell.column + ': ' + (letter === '-' ? 'gap' : letter);
    if (row.kind !== 'row') {
      var part = data.parts[row.part];
      if (!part.residueAt) {  // the part's residue of each column, found once: a hover answers at once
        part.residueAt = new Map();
        part.residues.forEach(function (r) { if (r[0] > 0 && !part.residueAt.has(r[0])) part.residueAt.set(r[0], r); });
      }
      var found = part.residueAt.get(cell.column);
      if (found) text += ' (structure ' + found[1] + found[2] + (found[3] !== ' ' ? found[3] : '') +
                         (part.foundChain.trim() ? ':' + part.foundChain : '') +
                         (structureFiles ? ' in ' + structureFiles[part.file].file : '') + (found[6] ? ', marked' : '') + ')';
    }
    return columnScores ? text + '; ' + columnScores.describe(cell.column) : text;
  }

  (function linkGrid() {
    var tip = document.getElementById('tip'), scroller = grid.scroller;
    scroller.addEventListener('click', function (event) {
      var cell = grid.cellAt(event.clientX, event.clientY);
      if (!cell) return;
      state.timings.stepStart = event.timeStamp;
      goToColumn(cell.column, true);
    });
    scroller.addEventListener('mousemove', function (event) {
      var cell = grid.cellAt(event.clientX, event.clientY), trackColumn = grid.trackAt(event.clientX, event.clientY);
      grid.setHover(cell);
      if (!cell && !trackColumn) { tip.style.display = 'none'; return; }
      tip.textContent = cell ? describeCell(cell) : columnScores.describe(trackColumn);
      tip.style.display = 'block';
      var x = Math.min(event.clientX + 14, window.innerWidth - tip.offsetWidth - 4);
      var y = event.clientY + 16;  // under the mouse, or over it at the window's foot
      if (y + tip.offsetHeight > window.innerHeight) y = Math.max(0, event.clientY - tip.offsetHeight - 8);
      tip.style.transform = 'translate(' + Math.max(0, x) + 'px,' + y + 'px)';
      timeAnswer(state.hovers, event.timeStamp);
    });
    scroller.addEventListener('mouseleave', function () { grid.setHover(null); tip.style.display = 'none'; });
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
  var styledModels = [];

  // The cartoon of a model in the scheme's colours (the chain's grey where it has none).
  function styleModel(styled, scheme) {
    var cache = new Map();
    var colorfunc = function (atom) {
      var key = residueKey(styled.index, chainOf(atom), atom.resi, atom.icode);
      var colour = cache.get(key);
      if (colour === undefined) {
        var where = residueWhere.get(key), res = where ? where[0].res : null;
        colour = (res && scheme.residue(res, key)) || colours.chain;
        cache.set(key, colour);
      }
      return colour;
    };
    styled.model.setStyle({}, { cartoon: styled.backbone ? { colorfunc: colorfunc } :
                                { style: 'trace', thickness: 0.6, colorfunc: colorfunc } });
    styled.model.setStyle({ predicate: function (atom) { return atom.hetflag && atom.resn !== 'HOH'; } },
                          { stick: { radius: 0.15 } });
  }

  function recolour(scheme) {
    if (!viewer) return;
    styledModels.forEach(function (styled) { styleModel(styled, scheme); });
    viewer.render();
  }

  function createView() {
    if (typeof window.$3Dmol === 'undefined') {
      showNote('This page was written without the 3D viewer library; the alignment and tables still work.');
      return;
    }
    if (!data.structure) {
      showNote('No structure was loaded.');
      return;
    }
    // Large structures (beyond some 20,000 atoms) are drawn more coarsely and without
    // antialiasing, and keep the file's secondary structure instead of computing it, so that
    // they open in seconds even where WebGL runs in software.
    var large = structureTextLength() > 1600000;
    state.large = large;
    state.software = softwareRendering();
    // In software WebGL every drawing rasterises the whole cartoon: a large one with two segments
    // a residue (1 draws nothing) halves a tour step's cost and looks the same at this size.
    viewer = window.$3Dmol.createViewer(document.getElementById('viewer'), {
      backgroundColor: 'white', antialias: !large && !state.software,
      cartoonQuality: large ? (state.software ? 2 : 3) : state.software ? 5 : 10
    });
    var models = addStructures(large);
    // The models the parts used; the first one when none did.
    var shown = new Set();
    data.parts.forEach(function (part) { if (part.ok && part.modelIndex >= 0) shown.add(viewModelOf(part)); });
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
      // A cartoon needs the backbone; a structure of CA atoms only gets a tube through them.
      var backbone = model.selectedAtoms({ atom: ['C', 'N', 'O'] }).length > 0;
      styledModels.push({ model: model, index: index, backbone: backbone });
      styleModel(styledModels[styledModels.length - 1], schemeNamed(state.scheme));
      // Hovering tests every hoverable atom: the cartoon's and the trace's shapes hang on the CA
      // (P in nucleic acids) atoms, so those and the ligands are enough, a pick in a quarter of the time.
      model.setHoverable({ predicate: function (atom) {
        return atom.atom === 'CA' || atom.atom === 'P' || (atom.hetflag && atom.resn !== 'HOH');
      } }, true, function (atom) { pointAt(hiddenModels.has(atom.model) ? null : atom); }, function () { pointAt(null); });
    });
    // The viewer picks the atom under a mouse that stood still this long: at once where a pick is
    // cheap, after 20 ms where it costs some 30 ms (a large structure), so that moving stays smooth.
    viewer.setHoverDuration(large ? 20 : 0);
    keepHoverables(viewer);
    document.getElementById('viewer').addEventListener('mousemove', function (event) { lastViewerMove = event.timeStamp; },
                                                       { passive: true });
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
    addStructureToggles();
  }

  // ---- several structure files ----
  // Each file after the first is moved onto the first by the tool's fit through the alignment
  // (the PyMOL and Jmol scripts apply the same one), and each can be hidden and shown again.

  var modelBySegment = null;      // by model of the view: whether its chains go by segment codes
  var chainNamesOfModel = [];     // by model of the view: its chains' names by code, or null
  var hiddenModels = new Set();   // models of hidden files
  var modelsOfFile = [];
  var fileOfModel = [];

  // The file a model of the view comes from, as residue names carry it ('' for one file).
  function fileNoteOfModel(model) {
    return structureFiles && fileOfModel[model] !== undefined ? fileNote(fileOfModel[model]) : '';
  }

  // The structure texts come packed as the rows do (gzip in base64): unpacked after the first
  // paint, into data.structure and each further file's structure, before the view is built.
  function unpackStructures() {
    var further = structureFiles ? structureFiles.slice(1) : [];
    var unpack = function (packed) { return packed ? unpackText(packed) : Promise.resolve(null); };
    return Promise.all([unpack(data.packedStructure)].concat(further.map(function (file) { return unpack(file.packedStructure); })))
      .then(function (texts) {
        data.structure = texts[0];
        further.forEach(function (file, i) { file.structure = texts[i + 1]; });
        delete data.packedStructure;  // the packed copies are not needed again
        further.forEach(function (file) { delete file.packedStructure; });
      });
  }

  function structureTextLength() {
    var length = data.structure.length;
    if (structureFiles) structureFiles.forEach(function (file) { length += file.structure ? file.structure.length : 0; });
    return length;
  }

  // Moves every atom of the model by a row-major rotation and translation [r11 r12 r13 t1 r21 ...].
  function moveModel(model, m) {
    model.selectedAtoms({}).forEach(function (atom) {
      var x = atom.x, y = atom.y, z = atom.z;
      atom.x = m[0] * x + m[1] * y + m[2] * z + m[3];
      atom.y = m[4] * x + m[5] * y + m[6] * z + m[7];
      atom.z = m[8] * x + m[9] * y + m[10] * z + m[11];
    });
  }

  // The models of every structure file, in the order the parts' model indices count them.
  function addStructures(large) {
    var options = { noComputeSecondaryStructure: large };
    // addModels answers every model of the view so far.
    var models = viewer.addModels(data.structure, 'pdb', options).slice();
    if (!structureFiles) return models;
    modelBySegment = [];
    structureFiles.forEach(function (file, f) {
      var own = f === 0 ? models.slice() : viewer.addModels(file.structure, 'pdb', options).slice(models.length);
      if (f > 0) {
        if (file.fit.fitted) own.forEach(function (model) { moveModel(model, file.fit.matrix); });
        models = models.concat(own);
      }
      // The parts count a file's models as the tool read them; the view must hold as many.
      if (own.length !== file.models)
        console.warn(file.file + ': the 3D view reads ' + own.length + ' models, the tool ' + file.models);
      own.forEach(function (model) {
        modelBySegment[model.getID()] = file.chainsBySegment;
        chainNamesOfModel[model.getID()] = file.chainNames || null;
        fileOfModel[model.getID()] = f;
      });
      modelsOfFile.push(own);
    });
    return models;
  }

  function fitText(file) {
    var fit = file.fit;
    if (!fit.fitted) return 'left where it is: only ' + fit.allPairs + ' CA pairs in shared columns';
    return 'RMSD ' + fit.rmsd.toFixed(3) + ' \u00c5 over ' + fit.pairs + ' of ' + fit.allPairs + ' CA pairs';
  }

  function showFile(f, shown) {
    modelsOfFile[f].forEach(function (model) {
      if (shown) { model.show(); hiddenModels.delete(model.getID()); } else { model.hide(); hiddenModels.add(model.getID()); }
    });
    state.hiddenFiles = modelsOfFile.map(function (own) { return own.some(function (m) { return hiddenModels.has(m.getID()); }); });
    // The current column's balls and labels follow the files on show.
    if (state.column) highlight(columns[state.column]);
    viewer.render();
  }

  // One labelled check box per file over the 3D view, with its fit.
  function addStructureToggles() {
    if (!structureFiles) return;
    var box = document.createElement('div');
    box.id = 'structureFiles';
    box.setAttribute('role', 'group');
    box.setAttribute('aria-label', 'structure files in the 3D view');
    structureFiles.forEach(function (file, f) {
      var line = document.createElement('label');
      var check = document.createElement('input');
      check.type = 'checkbox';
      check.checked = true;
      check.id = 'structureFile' + f;
      check.addEventListener('change', function () { showFile(f, check.checked); });
      line.appendChild(check);
      var name = document.createElement('b');
      name.textContent = file.file;
      line.appendChild(name);
      line.appendChild(document.createTextNode(f === 0 ? ': the others superposed onto it' : ': ' + fitText(file)));
      line.title = f === 0 ? 'every other file is superposed onto this one' : file.fit.said;
      box.appendChild(line);
    });
    document.getElementById('viewer').appendChild(box);
    state.hiddenFiles = structureFiles.map(function () { return false; });
  }

  // ---- from the 3D view to the alignment ----

  var currentStatus = '';

  function setStatus(text) {
    currentStatus = text;
    status.textContent = text;
  }

  // A residue pointed at in the 3D view: its column and its parts' rows are outlined in the grid
  // (scrolled there) and the status line names it; null gives the status line back.
  function pointAt(atom) {
    var began = performance.now();
    if (!atom) {
      state.pointed = null;
      grid.setPointed(null);
      status.textContent = currentStatus;
      return;
    }
    var where = residueWhere.get(residueKey(atom.model, chainOf(atom), atom.resi, atom.icode)) || [];
    var name = atom.resn + atom.resi + (atom.icode && atom.icode !== ' ' ? atom.icode : '') +
               (chainNameOf(atom).trim() ? ':' + chainNameOf(atom) : '') + fileNoteOfModel(atom.model);
    var placed = where.filter(function (w) { return w.column > 0; });
    var rowsOf = placed.map(function (w) { return grid.partRowOf(w.part); });
    state.pointed = { name: name, columns: placed.map(function (w) { return w.column; }), rows: rowsOf };
    grid.setPointed(placed.length ? { column: placed[0].column, rows: rowsOf } : null);
    var text = 'pointed at ' + name + ': ';
    if (!where.length) text += 'no part aligned this chain';
    else if (!placed.length) text += 'in no column of the alignment';
    else text += placed.map(function (w) {
      return 'column ' + w.column + ' of row ' + data.parts[w.part].row + (w.identical ? ' (marked)' : '');
    }).join('; ');
    status.textContent = text;
    state.timings.lastPoint = performance.now() - began;
    if (lastViewerMove !== null) timeAnswer(state.points, lastViewerMove);  // since the mouse moved there
  }

  var lastViewerMove = null;

  // Each drawing of the viewer gathers its hoverable atoms anew, three passes over every atom (some
  // 24 ms a tour step at 100,000 atoms in software WebGL). The page sets them once, before the
  // first drawing, and adds no hoverable shape: the first gathering is kept.
  function keepHoverables(view) {
    var gather = view.updateClickables;
    if (typeof gather !== 'function') return;
    var gathered = false;
    view.updateClickables = function () {
      if (gathered) return;
      gather.apply(view, arguments);
      gathered = true;
    };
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

  // Clears the current column from the grid, the status line and the 3D view; the status
  // line then says text (the overview's by default).
  function showOverview(text, updateAddress) {
    markStrips(0);
    state.column = 0;
    setStatus(text || overviewText());
    status.setAttribute('data-column', '0');
    highlight([]);
    if (updateAddress) history.replaceState(null, '', location.pathname + location.search);
  }

  function markStrips(col) {
    grid.setColumn(col);
  }

  function goToColumn(col, updateAddress) {
    if (!(col >= 1 && col <= columnCount)) return;
    markStrips(col);
    state.column = col;
    var residues = columns[col];
    setStatus('column ' + col + ': ' + (residues.length ? residues.map(notation).join(' ') : 'no marked residue'));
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
      // The residue's own atoms: a water or ligand may share its chain and number.
      var atoms = (atomsOfResidue.get(residueKey(res.modelIndex, res.viewChain, res.number, res.insertionCode)) || [])
          .filter(function (atom) { return atom.resn === res.name; });
      var found = [];
      atoms.forEach(function (atom) {
        var id = atom.resi + (atom.icode || ' ').trim() + ':' + chainNameOf(atom);
        if (found.indexOf(id) < 0) found.push(id);
      });
      state.residues.push({ model: res.modelIndex, chain: res.chain, number: res.number,
                            insertionCode: res.insertionCode, name: res.name, atoms: atoms.length, found: found });
      state.atomCount += atoms.length;
      picked.push({ res: res, atoms: atoms });
    });
    if (!viewer) {
      finishStep();
      return;
    }
    if (!residues.length && overviewOnScreen && pendingDraw === null) {  // nothing to draw anew
      state.drawn = state.column;
      finishStep();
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

  function shownAtoms(atoms) {
    return hiddenModels.size ? atoms.filter(function (atom) { return !hiddenModels.has(atom.model); }) : atoms;
  }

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
        var atoms = shownAtoms(item.atoms);
        var anchor = atoms.length ? atoms[0] : null;
        atoms.forEach(function (atom) {
          // Larger than the cartoon is thick, so that the column reads by size as well as by colour.
          shape.addSphere({ center: { x: atom.x, y: atom.y, z: atom.z }, radius: 1.3, color: colours.current });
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
    finishStep();
  }

  // A key's step (or a click's) lasts from its event until the frame after its drawing (or after
  // the grid's, when the 3D view has nothing new to draw): the time benchmarks read.
  function finishStep() {
    var keyTime = state.timings.stepStart, column = state.column;
    if (keyTime === undefined) return;
    state.timings.stepStart = undefined;
    answered(keyTime, function (milliseconds) { state.steps.push({ column: column, milliseconds: milliseconds }); });
  }

  // Calls back with the time from since (an event's) until the second frame from now: the first
  // one carries the drawing to the screen.
  function answered(since, callback) {
    requestAnimationFrame(function () {
      requestAnimationFrame(function () { callback(performance.now() - since); });
    });
  }

  // The pointer's answers as benchmarks read them, the last 50 kept.
  function timeAnswer(list, since) {
    answered(since, function (milliseconds) {
      list.push(milliseconds);
      if (list.length > 50) list.shift();
    });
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
    if (viewer && !/^(INPUT|SELECT|TEXTAREA|BUTTON)$/.test((event.target && event.target.tagName) || '')) {
      var turn = { ArrowLeft: [-15, 'y'], ArrowRight: [15, 'y'], ArrowUp: [-15, 'x'], ArrowDown: [15, 'x'] }[event.key];
      if (event.shiftKey && turn) {
        viewer.rotate(turn[0], turn[1]);
        event.preventDefault();
        return;
      }
      var zoom = { '+': 1.25, '=': 1.25, '-': 0.8 }[event.key];
      if (zoom) { viewer.zoom(zoom); event.preventDefault(); return; }
      if (event.key === '0') { resetView(); event.preventDefault(); return; }
      if (event.key === 'z') { zoomToColumn(); event.preventDefault(); return; }
    }
    if (event.shiftKey) return;
    var step = event.key === 'ArrowRight' ? 1 : event.key === 'ArrowLeft' ? -1 : 0;
    if (!step) return;
    state.timings.stepStart = event.timeStamp;
    var col = nextColumn(state.column, step);
    if (col) goToColumn(col, true);
    event.preventDefault();
  });

  // The column the address asks for: a number, { text } for a text that is none, null for no column.
  // The view the address asks for (eight numbers, as the link button writes them), or null.
  function viewOfAddress() {
    var m = /(?:^#|&)view=([^&]*)/.exec(location.hash);
    if (!m) return null;
    var numbers = m[1].split(',').map(Number);
    return numbers.length === 8 && numbers.every(isFinite) ? numbers : null;
  }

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

  // ---- the view's tools and the exports ----

  function resetView() {
    if (!viewer || !overviewView) return;
    viewer.setView(overviewView.slice());
  }

  function zoomToColumn() {
    if (!viewer) return;
    var atoms = [];
    columns[state.column] && state.column > 0 && columns[state.column].forEach(function (res) {
      atoms = atoms.concat(atomsOfResidue.get(residueKey(res.modelIndex, res.viewChain, res.number, res.insertionCode)) || []);
    });
    atoms = shownAtoms(atoms);
    if (!atoms.length) { resetView(); return; }
    var set = new Set(atoms);
    viewer.zoomTo({ predicate: function (atom) { return set.has(atom); } });
    viewer.zoom(0.5);
    viewer.render();
  }

  function save(name, url) {
    var link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
  }

  // The current column's residues as text: one line each, tab-separated, with a header line.
  function columnText() {
    var col = state.column, lines = ['column\tpart\trow\tresidue\tnumber\tinsertion\tchain\tmodel'];
    if (col > 0) columns[col].forEach(function (res) {
      var part = data.parts[res.part];
      var fields = [col, part.label, part.row, res.name, res.number, res.insertionCode.trim(), res.chain.trim(),
                    res.model >= 0 ? res.model : ''];
      if (structureFiles) fields.push(structureFiles[res.file].file);
      lines.push(fields.join('\t'));
    });
    if (structureFiles) lines[0] += '\tfile';
    return lines.join('\n') + '\n';
  }

  function linkAddress() {
    var parts = [];
    if (state.column > 0) parts.push('col=' + state.column);
    if (viewer) parts.push('view=' + viewer.getView().map(function (v) { return +v.toFixed(4); }).join(','));
    return location.href.replace(/#.*$/, '') + (parts.length ? '#' + parts.join('&') : '');
  }

  (function tools() {
    var on = function (id, action) {
      document.getElementById(id).addEventListener('click', function (event) { event.stopPropagation(); action(); });
    };
    on('resetView', resetView);
    on('zoomColumn', zoomToColumn);
    on('savePng', function () { if (viewer) save('colmark-view.png', viewer.pngURI()); });
    on('saveColumn', function () {
      var url = URL.createObjectURL(new Blob([columnText()], { type: 'text/plain' }));
      save('colmark-column-' + state.column + '.txt', url);
      setTimeout(function () { URL.revokeObjectURL(url); }, 1000);
    });
    on('makeLink', function () {
      var address = linkAddress();
      history.replaceState(null, '', address);
      setStatus('link to this view: ' + address);
      if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(address).catch(function () {});
    });
  })();
  window.colmark.columnText = columnText;
  window.colmark.linkAddress = linkAddress;
  window.colmark.view = function () { return viewer ? viewer.getView() : null; };
  window.colmark.viewer = function () { return viewer; };
  // The colours that tell things apart, for the colour checks: the background, the view's own
  // colours and each scheme's legend.
  window.colmark.palette = function () {
    return { background: '#ffffff', colours: colours,
             schemes: schemes.map(function (scheme) { return { id: scheme.id, legend: scheme.legend }; }) };
  };
  window.colmark.showFile = function (f, shown) { showFile(f, shown); };

  setStatus(overviewText());
  followAddress();
  unpackRows().then(function (unpacked) {
    if (unpacked) grid.addAll(unpacked);
    state.timings.rows = performance.now() - started;
    requestAnimationFrame(function () {  // the frame that draws them
      state.timings.rowsShown = performance.now();  // since navigation
      state.rowsReady = true;
    });
  }, function (error) {
    state.rowsReady = true;
    console.warn('the rows could not be unpacked: ' + error);
  });
  state.timings.total = performance.now() - started;
  // The 3D view is built after the first paint: the alignment and tables show at once.
  requestAnimationFrame(function () {
    setTimeout(function () {
      unpackStructures().then(showView, function (error) {
        showNote('The structure could not be unpacked (' + error.message + '); the alignment and tables still work.');
        showView();
      });
    }, 0);
  });
  function showView() {
    if (data.structure !== undefined) createView();
    if (viewer) {
      var current = state.column;
      if (current) highlight(columns[current]);
      var asked = viewOfAddress();
      if (asked) {
        viewer.setView(asked);
        state.viewFromAddress = true;
      }
    }
    state.timings.view = performance.now() - started;
    requestAnimationFrame(function () {
      state.timings.viewShown = performance.now();  // since navigation
      state.ready = true;
    });
  }
})();
