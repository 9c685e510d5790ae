'use strict';
// The preview and the thumbnails show the frame as the display shows it.
// A rotation by a quarter turn is for a display mounted on its side: there
// the frame is shown turned back, 64 pixels wide and 256 tall, upright for
// whoever looks at the display. Only whole pixels move, so what is shown is
// exactly the frame's pixels.

// How many quarter turns clockwise the settings turn the picture: Rotate
// and Rotate 180° together.
function quarterTurns() {
  const values = settingValues();
  let turns = 0;
  core.settings.forEach((setting, i) => {
    if (setting.name === 'rotate') turns += Number(setting.values[values[i]].name) / 90;
    if (setting.name === 'rotate-180') turns += 2 * values[i];
  });
  return turns % 4;
}

// Puts `image`, the frame's 256 x 64 pixels, on `canvas` as the display
// shows them, the canvas made the shape they take.
function putAsShown(canvas, image) {
  const turns = quarterTurns();
  const portrait = turns % 2 === 1;
  const [width, height] = portrait ? [HEIGHT, WIDTH] : [WIDTH, HEIGHT];
  const reshaped = canvas.width !== width || canvas.height !== height;
  if (reshaped) Object.assign(canvas, { width, height });
  const context = canvas.getContext('2d');
  let shown = image;
  if (portrait) {
    shown = context.createImageData(width, height);
    const from = new Uint32Array(image.data.buffer);
    const to = new Uint32Array(shown.data.buffer);
    for (let y = 0; y < HEIGHT; ++y) {
      for (let x = 0; x < WIDTH; ++x) {
        // Turned back a quarter: counterclockwise after 90°, clockwise after 270°.
        const [u, v] = turns === 1 ? [y, WIDTH - 1 - x] : [HEIGHT - 1 - y, x];
        to[width * v + u] = from[WIDTH * y + x];
      }
    }
  }
  context.putImageData(shown, 0, 0);
  if (!reshaped) return;
  if (canvas.id === 'preview') {
    scalePreview();
  } else {
    canvas.style.width = portrait ? `${width}px` : '';
    canvas.style.height = portrait ? `${height}px` : '';
  }
}
