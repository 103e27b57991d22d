// One channel across the frames of a log, drawn on a canvas: a line broken
// where a frame has no value, the frame times along the bottom, zoom and pan
// by mouse, touch and keys, and a marker that reads a frame's time and value.
// Its own few hundred lines rather than a charting library: 15 KB against
// uPlot's 53 KB, which would still need the touch, keyboard and screen
// reader parts written around it; a 501-frame line draws in a few
// milliseconds.
'use strict';

var Orbilog = window.Orbilog || (window.Orbilog = {});

Orbilog.Chart = (function () {
  const LineColour = '#209fdf';  // the desktop chart's line
  const MinimumSpan = 2;          // frames: zoomed in no further than two

  function NiceStep(range, count) {
    const rough = range / Math.max(1, count);
    const power = Math.pow(10, Math.floor(Math.log10(rough)));
    const scaled = rough / power;
    return (scaled <= 1 ? 1 : scaled <= 2 ? 2 : scaled <= 5 ? 5 : 10) * power;
  }

  function Create(canvas, readout, onViewChange) {
    const state = {
      labels: [], values: [], caption: '',
      first: 0, last: 0,        // the frames shown (indices, may be fractional)
      marker: -1,               // the frame read out, -1 none
      drag: null, pointers: new Map(),
    };
    let plot = { left: 0, top: 0, width: 0, height: 0 };
    let scheduled = false;

    const count = () => state.values.length;
    const zoomed = () => count() > 0 && (state.first > 0 || state.last < count() - 1);

    function ValueText(value) { return value == null ? 'no value' : String(value); }
    function PointText(frame) {
      if (frame < 0 || frame >= count()) return '';
      const label = state.labels[frame] || '';
      const shown = ValueText(state.values[frame]);
      return label ? label + '   ' + shown : shown;
    }

    function Schedule() {
      if (scheduled) return;
      scheduled = true;
      requestAnimationFrame(() => { scheduled = false; Draw(); });
    }

    function Clamp() {
      const n = count();
      if (n < 2) { state.first = 0; state.last = Math.max(0, n - 1); return; }
      let span = Math.min(n - 1, Math.max(Math.min(MinimumSpan, n - 1), state.last - state.first));
      state.first = Math.min(Math.max(0, state.first), n - 1 - span);
      state.last = state.first + span;
    }

    function SetView(first, last) {
      state.first = first;
      state.last = last;
      Clamp();
      onViewChange && onViewChange(zoomed());
      Schedule();
    }

    function Reset() { SetView(0, Math.max(0, count() - 1)); }

    function Zoom(factor, aroundFrame) {
      if (count() < 2) return;
      const at = aroundFrame ?? (state.first + state.last) / 2;
      SetView(at - (at - state.first) * factor, at + (state.last - at) * factor);
    }

    function Pan(frames) { SetView(state.first + frames, state.last + frames); }

    function SetMarker(frame, announce) {
      if (count() === 0) return;
      state.marker = Math.max(0, Math.min(count() - 1, frame));
      // The marker keeps to the frames shown: moving it past an edge pans.
      if (state.marker < state.first) Pan(state.marker - state.first);
      if (state.marker > state.last) Pan(state.marker - state.last);
      if (announce) readout.textContent = PointText(state.marker);
      Schedule();
    }

    function FrameAt(x) {
      const span = Math.max(1e-9, state.last - state.first);
      return state.first + ((x - plot.left) / Math.max(1, plot.width)) * span;
    }
    function XOf(frame) {
      const span = state.last - state.first;
      return plot.left + (span > 0 ? ((frame - state.first) / span) * plot.width : plot.width / 2);
    }

    // The frames shown and their value range, and the ticks of both axes.
    function Layout(ctx, width, height, fontSize) {
      const from = Math.max(0, Math.floor(state.first));
      const to = Math.min(count() - 1, Math.ceil(state.last));
      let low = Infinity, high = -Infinity;
      for (let i = from; i <= to; ++i) {
        const v = state.values[i];
        if (v == null) continue;
        low = Math.min(low, v);
        high = Math.max(high, v);
      }
      if (low === Infinity) { low = 0; high = 1; }
      if (low === high) { low -= 1; high += 1; }
      const yCount = Math.max(2, Math.floor(height / (4 * fontSize)));
      const step = NiceStep(high - low, yCount);
      const yLow = Math.floor(low / step) * step, yHigh = Math.ceil(high / step) * step;
      const decimals = Math.max(0, Math.min(6, -Math.floor(Math.log10(step) + 1e-9)));
      const yTicks = [];
      for (let y = yLow; y <= yHigh + step / 2; y += step) yTicks.push([y, y.toFixed(Math.max(1, decimals))]);
      ctx.font = fontSize + 'px sans-serif';
      const yWidth = Math.max(...yTicks.map(([, t]) => ctx.measureText(t).width));
      // Room for the axes' texts, and an inset so that the end points and
      // the first and last frame times are never cut.
      const half = ctx.measureText('00:00:00').width / 2;
      plot = { left: Math.ceil(Math.max(yWidth + 10, half)) + 10, top: fontSize, width: 0, height: 0 };
      plot.width = Math.max(10, width - plot.left - Math.ceil(half) - 8);
      plot.height = Math.max(10, height - plot.top - fontSize - 22);
      return { from, to, yLow, yHigh, yTicks };
    }

    function Draw(into, size) {
      const ctx = (into || canvas).getContext('2d');
      const ratio = into ? 1 : window.devicePixelRatio || 1;
      const width = size ? size.width : canvas.clientWidth;
      const height = size ? size.height : canvas.clientHeight;
      if (!into) {
        canvas.width = Math.max(1, Math.round(width * ratio));
        canvas.height = Math.max(1, Math.round(height * ratio));
      }
      ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
      const style = getComputedStyle(canvas);
      const colour = (name, otherwise) => style.getPropertyValue(name).trim() || otherwise;
      ctx.fillStyle = into ? '#fff' : colour('--chart-background', '#fff');
      ctx.fillRect(0, 0, width, height);
      if (count() === 0) return;
      // The axes' texts a little smaller than the page's, which grows with the screen.
      const fontSize = Math.round(0.9 * (parseFloat(style.fontSize) || 14));
      const { from, to, yLow, yHigh, yTicks } = Layout(ctx, width, height, fontSize);
      const yOf = (v) => plot.top + plot.height - ((v - yLow) / (yHigh - yLow)) * plot.height;
      const text = into ? '#000' : colour('--chart-text', '#000');
      const gridColour = into ? '#ddd' : colour('--chart-grid', '#ddd');

      ctx.lineWidth = 1;
      ctx.strokeStyle = gridColour;
      ctx.fillStyle = text;
      ctx.textAlign = 'right';
      ctx.textBaseline = 'middle';
      for (const [y, label] of yTicks) {
        const py = Math.round(yOf(y)) + 0.5;
        ctx.beginPath(); ctx.moveTo(plot.left, py); ctx.lineTo(plot.left + plot.width, py); ctx.stroke();
        ctx.fillText(label, plot.left - 6, py);
      }
      // Frame times along the bottom, as many as fit without touching.
      ctx.textAlign = 'center';
      ctx.textBaseline = 'top';
      const labelWidth = ctx.measureText('00:00:00').width + 16;
      const every = Math.max(1, Math.ceil((to - from + 1) / Math.max(1, Math.floor(plot.width / labelWidth))));
      for (let i = Math.ceil(from / every) * every; i <= to; i += every) {
        if (i < state.first - 1e-9 || i > state.last + 1e-9) continue;
        const px = Math.round(XOf(i)) + 0.5;
        ctx.beginPath(); ctx.moveTo(px, plot.top); ctx.lineTo(px, plot.top + plot.height); ctx.stroke();
        ctx.fillText(state.labels[i] || String(i), px, plot.top + plot.height + 8);
      }

      ctx.save();
      ctx.beginPath();
      ctx.rect(plot.left - 5, plot.top - 5, plot.width + 10, plot.height + 10);
      ctx.clip();
      // The line, broken at every frame without a value.
      ctx.strokeStyle = LineColour;
      ctx.fillStyle = LineColour;
      ctx.lineWidth = 2;
      const lo = Math.max(0, from - 1), hi = Math.min(count() - 1, to + 1);
      ctx.beginPath();
      let open = false;
      for (let i = lo; i <= hi; ++i) {
        const v = state.values[i];
        if (v == null) { open = false; continue; }
        if (open) ctx.lineTo(XOf(i), yOf(v)); else ctx.moveTo(XOf(i), yOf(v));
        open = true;
      }
      ctx.stroke();
      const dots = to - from <= plot.width / 6;
      for (let i = lo; i <= hi && dots; ++i) {
        const v = state.values[i];
        if (v == null) continue;
        ctx.beginPath(); ctx.arc(XOf(i), yOf(v), 4, 0, 2 * Math.PI); ctx.fill();
      }
      if (!into && state.marker >= 0) {
        const accent = colour('--accent', '#308cc6');
        const px = XOf(state.marker);
        ctx.strokeStyle = accent;
        ctx.setLineDash([4, 3]);
        ctx.lineWidth = 1;
        ctx.beginPath(); ctx.moveTo(px, plot.top); ctx.lineTo(px, plot.top + plot.height); ctx.stroke();
        ctx.setLineDash([]);
        const v = state.values[state.marker];
        if (v != null) {
          ctx.lineWidth = 2;
          ctx.beginPath(); ctx.arc(px, yOf(v), 6, 0, 2 * Math.PI); ctx.stroke();
        }
      }
      // The drag's band, while the left button zooms.
      if (!into && state.drag && state.drag.kind === 'zoom') {
        ctx.fillStyle = 'rgba(48, 140, 198, 0.2)';
        const a = Math.min(state.drag.x0, state.drag.x), b = Math.max(state.drag.x0, state.drag.x);
        ctx.fillRect(a, plot.top, b - a, plot.height);
      }
      ctx.restore();
    }

    // Mouse and touch: pointer events for both. One pointer drags (zoom
    // band, or pan with Shift or the middle/right button, or pan by touch);
    // two pointers pinch.
    canvas.addEventListener('pointerdown', (event) => {
      if (count() < 2) return;
      canvas.setPointerCapture(event.pointerId);
      state.pointers.set(event.pointerId, { x: event.offsetX, y: event.offsetY });
      if (state.pointers.size === 2) {
        const [a, b] = [...state.pointers.values()];
        state.drag = { kind: 'pinch', distance: Math.abs(a.x - b.x) || 1, centre: FrameAt((a.x + b.x) / 2),
                       first: state.first, last: state.last };
        return;
      }
      const pan = event.shiftKey || event.button === 1 || event.button === 2 || event.pointerType === 'touch';
      state.drag = pan ? { kind: 'pan', x0: event.offsetX, first: state.first, last: state.last }
                       : { kind: 'zoom', x0: event.offsetX, x: event.offsetX };
    });
    canvas.addEventListener('pointermove', (event) => {
      if (state.pointers.has(event.pointerId)) state.pointers.set(event.pointerId, { x: event.offsetX, y: event.offsetY });
      const drag = state.drag;
      if (!drag) {
        if (count() > 0 && event.pointerType === 'mouse') SetMarker(Math.round(FrameAt(event.offsetX)), true);
        return;
      }
      if (drag.kind === 'pinch' && state.pointers.size === 2) {
        const [a, b] = [...state.pointers.values()];
        const factor = drag.distance / (Math.abs(a.x - b.x) || 1);
        const centre = drag.centre;
        SetView(centre - (centre - drag.first) * factor, centre + (drag.last - centre) * factor);
      } else if (drag.kind === 'pan') {
        const frames = ((drag.x0 - event.offsetX) / Math.max(1, plot.width)) * (drag.last - drag.first);
        SetView(drag.first + frames, drag.last + frames);
      } else if (drag.kind === 'zoom') {
        drag.x = event.offsetX;
        Schedule();
      }
    });
    function EndPointer(event) {
      state.pointers.delete(event.pointerId);
      const drag = state.drag;
      if (!drag) return;
      if (drag.kind === 'zoom') {
        const a = FrameAt(Math.min(drag.x0, drag.x)), b = FrameAt(Math.max(drag.x0, drag.x));
        if (Math.abs(drag.x - drag.x0) > 4) SetView(a, b);
        else SetMarker(Math.round(FrameAt(drag.x0)), true);
      }
      if (drag.kind !== 'pinch' || state.pointers.size === 0) state.drag = null;
      Schedule();
    }
    canvas.addEventListener('pointerup', EndPointer);
    canvas.addEventListener('pointercancel', EndPointer);
    canvas.addEventListener('contextmenu', (event) => event.preventDefault());
    canvas.addEventListener('dblclick', Reset);
    canvas.addEventListener('wheel', (event) => {
      if (count() < 2) return;
      event.preventDefault();
      Zoom(event.deltaY > 0 ? 1.25 : 0.8, FrameAt(event.offsetX));
    }, { passive: false });
    canvas.addEventListener('keydown', (event) => {
      if (count() === 0) return;
      const span = state.last - state.first;
      const at = state.marker >= 0 ? state.marker : Math.round(state.first);
      const keys = {
        '+': () => Zoom(0.8, state.marker >= 0 ? state.marker : undefined),
        '=': () => Zoom(0.8, state.marker >= 0 ? state.marker : undefined),
        '-': () => Zoom(1.25, state.marker >= 0 ? state.marker : undefined),
        Home: Reset,
        ArrowLeft: () => (event.shiftKey ? Pan(-Math.max(1, span / 4)) : SetMarker(at - (state.marker >= 0 ? 1 : 0), true)),
        ArrowRight: () => (event.shiftKey ? Pan(Math.max(1, span / 4)) : SetMarker(at + (state.marker >= 0 ? 1 : 0), true)),
      };
      const act = keys[event.key];
      if (!act) return;
      event.preventDefault();
      act();
    });
    new ResizeObserver(Schedule).observe(canvas);

    return {
      // A new series, or the same one grown (a live log): the view stays
      // zoomed where it was unless it showed everything.
      SetSeries(labels, values, caption, keepView) {
        const whole = !zoomed();
        state.labels = labels;
        state.values = values;
        state.caption = caption;
        if (!keepView) state.marker = -1;
        if (!keepView || whole) Reset(); else SetView(state.first, state.last);
        if (state.marker >= count()) state.marker = -1;
        if (!keepView) readout.textContent = '';
        else if (state.marker >= 0) readout.textContent = PointText(state.marker);
        canvas.setAttribute('aria-label', count() ? caption + ', ' + count() + ' frames' : 'No channel chosen');
        Schedule();
      },
      Clear() { this.SetSeries([], [], '', false); },
      Reset,
      Zoomed: zoomed,
      Shown() { return { first: state.first, last: state.last, marker: state.marker }; },
      // The chart as a picture, captioned with the channel, the log's date
      // and the frames shown.
      Png(captionLine) {
        const width = Math.max(640, canvas.clientWidth), height = Math.max(320, canvas.clientHeight);
        const top = 28;
        const image = document.createElement('canvas');
        image.width = width;
        image.height = height + top;
        const ctx = image.getContext('2d');
        ctx.fillStyle = '#fff';
        ctx.fillRect(0, 0, width, height + top);
        const body = document.createElement('canvas');
        body.width = width;
        body.height = height;
        Draw(body, { width, height });
        ctx.drawImage(body, 0, top);
        Schedule();  // the layout of the screen's chart again
        ctx.fillStyle = '#000';
        ctx.font = 'bold 13px sans-serif';
        ctx.textBaseline = 'middle';
        ctx.fillText(captionLine, 8, top / 2);
        return new Promise((resolve) => image.toBlob(resolve, 'image/png'));
      },
      ShownText() {
        if (count() === 0) return '';
        const a = state.labels[Math.ceil(state.first - 1e-9)] || '';
        const b = state.labels[Math.floor(state.last + 1e-9)] || '';
        return a === b ? 'frame ' + a : 'frames ' + a + ' to ' + b;
      },
      DrawNow: Draw,
    };
  }

  return { Create };
})();
