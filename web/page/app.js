// The page: opening files (picker or drop), showing the log the module
// decodes, the chart, Digital Status, the downloads, Listen and the
// messages. Everything stays on this machine: files are read in the page and
// nothing is sent anywhere.
'use strict';

var Orbilog = window.Orbilog || (window.Orbilog = {});

(function () {
  const $ = (id) => document.getElementById(id);
  const main = $('main');
  const utf8 = new TextDecoder('utf-8');

  let module = null;
  let rows = [];
  let names = [];
  let noData = null;
  let chart = null;
  // What is shown: the name reported, the log's bytes, its JSON document
  // (bytes and parsed), and the decoded log of a recording.
  let shown = null;
  let chosen = -1;
  let busy = false;
  let listening = null;

  // ---- Messages ----------------------------------------------------------
  let focusBeforeMessage = null;
  function ShowMessage(text, hint) {
    focusBeforeMessage = document.activeElement;
    $('message-text').textContent = text;
    $('message-hint').textContent = hint || '';
    $('message').hidden = false;
    $('message-close').focus();
  }
  function CloseMessage() {
    $('message').hidden = true;
    if (focusBeforeMessage && document.contains(focusBeforeMessage)) focusBeforeMessage.focus();
  }

  const Hints = {
    notLog: 'Open a raw UO-11 log (the text a demodulator writes, with "UOSAT-2" frame headers) ' +
            'or a recording of the beacon (WAV, FLAC, Ogg or MP3).',
    empty: 'Choose the file again once it has been written, or another log or recording.',
    noHeader: 'A log starts each frame with a line "UOSAT-2" and the date and time. Open such a log, or a recording of the beacon.',
    truncated: 'Split the log into passes of at most 501 frames to see the rest.',
    recording: 'The browser could not decode this recording. Convert it to WAV and open it again.',
  };

  // ---- Downloads ---------------------------------------------------------
  function Download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }
  function BaseName(name) {
    const dot = name.lastIndexOf('.');
    return dot > 0 ? name.slice(0, dot) : name;
  }

  // ---- The log shown -----------------------------------------------------
  function ChartCaption(ch) {
    const info = names[ch] || { name: '', unit: '' };
    return 'Channel #' + ch + '   ' + info.name + (info.unit ? '   Unit: ' + info.unit : '   (uncalibrated)');
  }

  function ShowChart(keepView) {
    $('chart-caption').textContent = chosen >= 0 ? ChartCaption(chosen) : '\u00a0';
    const ready = chosen >= 0 && shown && shown.json;
    if (!ready) {
      chart.Clear();
    } else {
      const json = shown.json;
      chart.SetSeries(json.frame_labels, json.values.map((frame) => frame[chosen]), ChartCaption(chosen), keepView);
    }
    $('chart-png').disabled = !ready;
  }

  function ClearShown() {
    shown = null;
    Orbilog.View.Clear(main);
    Orbilog.View.ShowStatus($('status-points'), null, noData);
    for (const id of ['json-button', 'csv-button', 'decoded-button']) $(id).disabled = true;
    ShowChart(false);
  }

  // Decodes log bytes under `name` and shows them. Returns the status.
  function ShowLog(name, logBytes, options = {}) {
    const result = module.Decode(name, logBytes, 'json');
    if (!options.keepView) ClearShown();
    Orbilog.View.ShowPath(main, name);
    $('status-button').hidden = false;
    if (result.status === 1) {
      shown = { name, logBytes, decoded: options.decoded || null, json: null, jsonBytes: null };
      Orbilog.View.Clear(main);
      Orbilog.View.ShowPath(main, name);
      $('decoded-button').disabled = !shown.decoded;
      if (!options.quiet) ShowMessage(result.message, logBytes.length === 0 ? Hints.empty : Hints.noHeader);
      ShowChart(false);
      return 1;
    }
    const json = JSON.parse(utf8.decode(result.bytes));
    shown = { name, logBytes, decoded: options.decoded || null, json, jsonBytes: result.bytes };
    Orbilog.View.ShowFields(main, json);
    Orbilog.View.ShowStatus($('status-points'), json.status_points, noData);
    $('json-button').disabled = false;
    $('csv-button').disabled = false;
    $('decoded-button').disabled = !shown.decoded;
    ShowChart(!!options.keepView);
    if (result.status === 3 && !options.quiet) ShowMessage(result.message, Hints.truncated);
    return result.status;
  }

  // ---- Opening -----------------------------------------------------------
  function SetBusy(on) {
    busy = on;
    $('open-button').disabled = on;
    $('listen-button').disabled = on || !!listening;
  }

  async function OpenRecording(file) {
    let cancelled = false;
    $('progress-text').textContent = 'Demodulating ' + file.name + '\u2026';
    $('progress-bar').value = 0;
    $('progress').hidden = false;
    const cancel = $('progress-cancel');
    cancel.onclick = () => { cancelled = true; };
    cancel.focus();
    try {
      const result = await Orbilog.Recording.Demodulate(module, file,
        (fraction) => { $('progress-bar').value = Math.round(1000 * fraction); },
        () => cancelled);
      // As the window: what was demodulated before Cancel is shown, without a warning.
      ShowLog(file.name, result.log, { decoded: result.log, quiet: result.cancelled });
    } catch (error) {
      ClearShown();
      ShowMessage(file.name + ' could not be read: ' + (error && error.message ? error.message : String(error)) + '.',
                  Hints.recording);
    } finally {
      $('progress').hidden = true;
    }
  }

  async function OpenFile(file) {
    if (busy || !module) return;
    if (listening) {
      ShowMessage('Listening goes on: stop it before opening a file.', 'Press Stop in Listen, then open the file.');
      return;
    }
    SetBusy(true);
    try {
      // A recording may be an hour long: only its head is read to tell it.
      const kind = module.Sniff(new Uint8Array(await file.slice(0, 4096).arrayBuffer()));
      if (kind === 'empty') {
        ClearShown();
        Orbilog.View.ShowPath(main, file.name);
        ShowMessage('The file is empty: ' + file.name, Hints.empty);
      } else if (kind === 'neither') {
        ClearShown();
        ShowMessage(file.name + ' is neither a log nor a recording.', Hints.notLog);
      } else if (kind === 'recording') {
        await OpenRecording(file);
      } else {
        ShowLog(file.name, new Uint8Array(await file.arrayBuffer()));
      }
    } catch (error) {
      ShowMessage(file.name + ' could not be read: ' + (error && error.message ? error.message : String(error)),
                  'Choose the file again.');
    } finally {
      SetBusy(false);
      // Counted for those who wait on the page: the tests, the benchmark.
      document.body.dataset.opened = String(Number(document.body.dataset.opened || 0) + 1);
    }
  }

  // ---- Listen ------------------------------------------------------------
  function TwoDigits(n) { return String(n).padStart(2, '0'); }
  function LiveName(at) {
    return 'uo11-' + at.getUTCFullYear() + TwoDigits(at.getUTCMonth() + 1) + TwoDigits(at.getUTCDate()) + '-' +
           TwoDigits(at.getUTCHours()) + TwoDigits(at.getUTCMinutes()) + TwoDigits(at.getUTCSeconds()) + '.raw';
  }

  async function StartListening() {
    if (busy || listening) return;
    SetBusy(true);
    const name = LiveName(new Date());
    $('listen').hidden = false;
    $('listen-state').textContent = 'Starting\u2026';
    $('listen-log').disabled = true;
    $('listen-audio').disabled = true;
    $('listen-stats').textContent = Orbilog.Listen.StatisticsText(0, 0);
    try {
      listening = await Orbilog.Listen.Start(module, {
        onLog(bytes) { ShowLog(name, bytes, { keepView: true, quiet: true }); },
        onLevel(dbfs, text) { $('level-meter').value = dbfs; $('level-text').textContent = text || 'silent'; },
        onStats(text) { $('listen-stats').textContent = text; },
        onStopped(reason) {
          $('listen-state').textContent = reason ? 'Listening stopped: ' + reason + '.' : 'Stopped: ' + name;
          $('listen-stop').disabled = true;
          $('listen-log').disabled = false;
          $('listen-audio').disabled = false;
          $('listen-button').disabled = false;
          $('open-button').disabled = false;
          document.body.dataset.listening = 'stopped';
        },
      });
      ClearShown();
      Orbilog.View.ShowPath(main, name);
      listening.name = name;
      $('listen-state').textContent = 'Listening: ' + name;
      $('listen-stop').disabled = false;
      $('listen-stop').focus();
      document.body.dataset.listening = 'on';
      busy = false;
      $('listen-button').disabled = true;
      $('open-button').disabled = true;
    } catch (error) {
      listening = null;
      $('listen').hidden = true;
      SetBusy(false);
      const denied = error && (error.name === 'NotAllowedError' || error.name === 'SecurityError');
      const none = error && (error.name === 'NotFoundError' || error.name === 'OverconstrainedError');
      if (denied)
        ShowMessage('Listen may not use the microphone: this browser or page was not allowed to.',
                    'Allow the microphone for this page (the icon beside the address), then choose Listen\u2026 again.');
      else if (none)
        ShowMessage('No audio input was found. Listen needs a microphone or another audio input.',
                    'Connect one, or hold a phone to the radio\'s speaker, then choose Listen\u2026 again.');
      else
        ShowMessage('Listening could not start: ' + (error && error.message ? error.message : String(error)),
                    'Try again, or open a recording of the pass instead.');
    }
  }

  function StopListening() {
    if (!listening) return;
    const was = listening;
    was.Stop();
    // Everything stays: the log, its values and chart, the audio to save.
    listening = { LogBytes: was.LogBytes, Audio: was.Audio, name: was.name, stopped: true };
    $('listen-log').focus();
  }

  // ---- Wiring ------------------------------------------------------------
  function Wire() {
    const input = $('file-input');
    $('open-button').addEventListener('click', () => input.click());
    input.addEventListener('change', () => {
      const file = input.files[0];
      input.value = '';
      if (file) OpenFile(file);
    });
    document.addEventListener('keydown', (event) => {
      if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'o') {
        event.preventDefault();
        if (!busy && !(listening && !listening.stopped)) input.click();
      } else if (event.key === 'Escape' && !$('message').hidden) {
        CloseMessage();
      }
    });
    $('message-close').addEventListener('click', CloseMessage);

    // A drop anywhere on the page.
    const zone = $('drop-zone');
    let depth = 0;
    document.addEventListener('dragenter', (event) => {
      if (!event.dataTransfer || ![...event.dataTransfer.types].includes('Files')) return;
      ++depth;
      zone.hidden = false;
    });
    document.addEventListener('dragleave', () => { if (--depth <= 0) { depth = 0; zone.hidden = true; } });
    document.addEventListener('dragover', (event) => event.preventDefault());
    document.addEventListener('drop', (event) => {
      event.preventDefault();
      depth = 0;
      zone.hidden = true;
      const files = event.dataTransfer ? event.dataTransfer.files : [];
      if (files.length !== 1) ShowMessage('Drop one log file at a time.', Hints.notLog);
      else OpenFile(files[0]);
    });

    $('status-button').addEventListener('click', () => {
      const section = $('status-section');
      section.hidden = !section.hidden;
      $('status-button').setAttribute('aria-expanded', String(!section.hidden));
      if (!section.hidden) section.scrollIntoView({ block: 'nearest' });
    });

    $('json-button').addEventListener('click', () => {
      if (shown && shown.jsonBytes) Download(new Blob([shown.jsonBytes], { type: 'application/json' }), BaseName(shown.name) + '.json');
    });
    $('csv-button').addEventListener('click', () => {
      if (!shown || !shown.json) return;
      const csv = module.Decode(shown.name, shown.logBytes, 'csv').bytes;
      Download(new Blob([csv], { type: 'text/csv' }), BaseName(shown.name) + '.csv');
    });
    $('decoded-button').addEventListener('click', () => {
      if (shown && shown.decoded) Download(new Blob([shown.decoded], { type: 'text/plain' }), BaseName(shown.name) + '.raw');
    });
    $('chart-reset').addEventListener('click', () => chart.Reset());
    $('chart-png').addEventListener('click', async () => {
      if (chosen < 0 || !shown || !shown.json) return;
      const date = shown.json.fields['Text3(0)'] || '';
      const caption = ChartCaption(chosen) + '   ' + date + '   ' + chart.ShownText();
      Download(await chart.Png(caption), BaseName(shown.name) + '-channel-' + chosen + '.png');
    });

    $('listen-button').addEventListener('click', StartListening);
    $('listen-stop').addEventListener('click', StopListening);
    $('listen-log').addEventListener('click', () => {
      if (listening) Download(new Blob([listening.LogBytes()], { type: 'text/plain' }), listening.name);
    });
    $('listen-audio').addEventListener('click', () => {
      if (listening) Download(listening.Audio(), BaseName(listening.name) + '.wav');
    });
  }

  async function Start() {
    chart = Orbilog.Chart.Create($('chart'), $('chart-readout'), (zoomed) => { $('chart-reset').disabled = !zoomed; });
    rows = Orbilog.View.Build($('grid'), (ch, pointed) => {
      chosen = ch;
      ShowChart(false);
      // Choosing a channel by a click hands the keyboard to its chart, as in the window.
      if (pointed) $('chart').focus();
    });
    Wire();
    try {
      module = await Orbilog.Module.Load();
    } catch (error) {
      ShowMessage('Orbilog could not start in this browser: ' + (error && error.message ? error.message : String(error)),
                  'Use a current Chromium, Chrome, Edge or Firefox.');
      return;
    }
    // The core's channel table and "no data" lines, as the window shows them.
    const given = module.Names();
    names = given.channels;
    noData = given.no_data;
    Orbilog.View.SetNames(rows, names);
    ClearShown();
    $('ready-state').textContent = 'ready';
    document.body.dataset.ready = 'true';
    performance.mark('orbilog-ready');
    Orbilog.ready = true;
  }

  // For the tests and the benchmark: the module, to time a decode alone, and
  // the chart, to time a drawing.
  Orbilog.App = { OpenFile, Module: () => module, Chart: () => chart };
  Start();
})();
