// What a decoded log shows: the strip, the 60 channel boxes, the path and
// the 96 status points. Every text comes from the module's JSON document,
// as the desktop window's fields do from the same decoder.
'use strict';

var Orbilog = window.Orbilog || (window.Orbilog = {});

Orbilog.View = (function () {
  const Channels = 60;
  const StatusPoints = 96;

  function Build(grid, onChoose) {
    const rows = [];
    for (let ch = 0; ch < Channels; ++ch) {
      const row = document.createElement('div');
      row.className = 'channel';
      const id = 'channel-' + ch;
      const option = document.createElement('input');
      option.type = 'radio';
      option.name = 'channel';
      option.id = id;
      option.value = String(ch);
      const name = document.createElement('label');
      name.htmlFor = id;
      name.className = 'channel-name';
      const value = document.createElement('output');
      value.className = 'value-box';
      value.dataset.key = 'Text1(' + ch + ')';
      value.setAttribute('for', id);
      const unit = document.createElement('span');
      unit.className = 'unit';
      row.append(option, name, value, unit);
      grid.append(row);
      // A click hands the keyboard to the chart; the arrow keys walking the
      // options keep it in the grid.
      let pointed = false;
      row.addEventListener('pointerdown', () => { pointed = true; });
      option.addEventListener('change', () => { onChoose(ch, pointed); pointed = false; });
      rows.push({ option, name, value, unit });
    }
    return rows;
  }

  function SetNames(rows, names) {
    names.forEach((info, ch) => {
      if (!rows[ch]) return;
      rows[ch].name.textContent = info.name;
      rows[ch].unit.textContent = info.unit;
    });
  }

  // Every field box empty, as when the desktop window starts a new log.
  function Clear(root) {
    for (const box of root.querySelectorAll('[data-key]')) box.textContent = '';
  }

  function ShowFields(root, documentJson) {
    const fields = documentJson.fields || {};
    for (const box of root.querySelectorAll('[data-key]')) {
      if (box.dataset.key === 'Text4') continue;
      box.textContent = fields[box.dataset.key] ?? '';
    }
  }

  function ShowPath(root, path) {
    root.querySelector('[data-key="Text4"]').textContent = path;
  }

  // A point whose word never arrived is null in the JSON; the window says
  // "no data" in place of its state, in the module's words.
  function ShowStatus(list, points, noData) {
    if (list.children.length !== StatusPoints) {
      list.textContent = '';
      for (let i = 0; i < StatusPoints; ++i) list.append(document.createElement('li'));
    }
    for (let i = 0; i < StatusPoints; ++i) {
      const known = points && points[i] != null;
      const item = list.children[i];
      item.textContent = known ? points[i] : noData ? noData[i] : '';
      item.classList.toggle('no-data', !known);
    }
  }

  return { Channels, Build, SetNames, Clear, ShowFields, ShowPath, ShowStatus };
})();
