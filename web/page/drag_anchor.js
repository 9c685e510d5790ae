'use strict';
// Dragging the preview moves the picture where Fit and Fill set it: the
// anchor's two settings follow the pointer, pixel for pixel of the frame,
// the picture on show is placed again as it moves, and the others once the
// drag ends. The arrow keys on the focused preview move it a percent a press
// (ten with Shift), for whoever does not drag.

// The controls of the anchor and of the fit, by the settings' names.
const anchorOf = () => ({ x: $('anchor-x'), y: $('anchor-y'), fit: $('fit') });

// For each axis of the preview, how far one pixel of the frame moves the
// picture's anchor, in percent, and which of the anchor's settings it is;
// null where the picture on show has no anchor to move (an exact frame, or
// Stretch).
function anchorSteps() {
  const entry = entries[current];
  const { x, y, fit } = anchorOf();
  if (!x || !y || !fit || !entry?.source || !entry.width) return null;
  const mode = core.settings.find((setting) => setting.name === 'fit').values[Number(fit.value)].name;
  if (mode !== 'fit' && mode !== 'fill') return null;
  const turns = quarterTurns();
  const portrait = turns % 2 === 1;
  // The canvas the picture is placed on, and the picture's scale on it.
  const [width, height] = portrait ? [HEIGHT, WIDTH] : [WIDTH, HEIGHT];
  const scales = [width / entry.width, height / entry.height];
  const scale = mode === 'fit' ? Math.min(...scales) : Math.max(...scales);
  // The room left beside the picture (less than 0 where it is cut), a
  // percent of which the anchor sets.
  const room = (across, length) => across - Math.round(length * scale);
  const percent = (across, length) => (room(across, length) === 0 ? 0 : 100 / room(across, length));
  const along = { x: percent(width, entry.width), y: percent(height, entry.height) };
  // How the frame is turned, mirrored and flipped on its way to the preview:
  // a half turn reverses both axes; a portrait preview is turned back, so
  // Mirror (the frame's left and right) is its top and bottom.
  const flags = Object.fromEntries(core.settings.map((setting, i) => [setting.name, settingValues()[i]]));
  const reversed = (flag) => (flag ? -1 : 1);
  if (portrait) {
    return { x: { control: x, step: along.x * reversed(flags.flip) }, y: { control: y, step: along.y * reversed(flags.mirror) } };
  }
  const half = reversed(turns === 2);
  return {
    x: { control: x, step: along.x * half * reversed(flags.mirror) },
    y: { control: y, step: along.y * half * reversed(flags.flip) },
  };
}

// Sets an anchor's control to `value`, within its bounds, as a person
// moving it would see it.
function setAnchor(control, value) {
  control.value = String(Math.max(Number(control.min), Math.min(Number(control.max), Math.round(value))));
  $(`${control.id}-value`).value = control.value;
}

function wireAnchorDrag() {
  const preview = $('preview');
  const help = Object.assign(document.createElement('small'), {
    id: 'preview-help', textContent: 'In Fit and Fill, drag the preview, or use the arrow keys on it, to move the picture.',
  });
  $('preview-caption').after(help);
  preview.tabIndex = 0;
  preview.setAttribute('aria-describedby', help.id);
  preview.setAttribute('aria-keyshortcuts', 'ArrowLeft ArrowRight ArrowUp ArrowDown');
  preview.style.touchAction = 'none';
  let drag = null;
  preview.addEventListener('pointerdown', (event) => {
    const steps = anchorSteps();
    if (!steps || event.button !== 0) return;
    preview.setPointerCapture(event.pointerId);
    drag = { steps, x: event.clientX, y: event.clientY, from: { x: Number(steps.x.control.value), y: Number(steps.y.control.value) } };
    event.preventDefault();
  });
  preview.addEventListener('pointermove', (event) => {
    if (!drag) return;
    // From the page's pixels to the frame's.
    const scale = preview.width / preview.getBoundingClientRect().width;
    const moved = { x: (event.clientX - drag.x) * scale, y: (event.clientY - drag.y) * scale };
    for (const axis of ['x', 'y']) setAnchor(drag.steps[axis].control, drag.from[axis] + moved[axis] * drag.steps[axis].step);
    redoFirstStage({ shownOnly: true });
  });
  const end = () => {
    if (!drag) return;
    drag = null;
    redoFirstStage();
    saveSettings();
  };
  preview.addEventListener('pointerup', end);
  preview.addEventListener('pointercancel', end);
  preview.addEventListener('keydown', (event) => {
    const direction = { ArrowLeft: ['x', -1], ArrowRight: ['x', 1], ArrowUp: ['y', -1], ArrowDown: ['y', 1] }[event.key];
    const steps = anchorSteps();
    if (!direction || !steps) return;
    event.preventDefault();
    const { control, step } = steps[direction[0]];
    // A step of the anchor, the way the picture moves with the key.
    if (step !== 0) setAnchor(control, Number(control.value) + Math.sign(step) * direction[1] * (event.shiftKey ? 10 : 1));
    redoFirstStage({ shownOnly: true });
  });
  preview.addEventListener('keyup', (event) => {
    if (!/^Arrow/.test(event.key) || !anchorSteps()) return;
    redoFirstStage();
    saveSettings();
  });
}
