'use strict';
// Play shows each frame for the delay its file gives (an animated GIF's or
// WebP's, as the browser's ImageDecoder reads it), and a frame whose file
// gives none for as long as the frames per second say.

// A frame's delay in milliseconds from the duration the decoder gives
// (microseconds), or undefined where it gives none. A delay of 10 ms or less
// plays as 100 ms, as browsers play a GIF: many say 0 and mean "quickly".
function frameDelay(duration) {
  if (typeof duration !== 'number' || !Number.isFinite(duration) || duration < 0) return undefined;
  const delay = Math.round(duration / 1000);
  return delay <= 10 ? 100 : delay;
}

// The words beside Play: which frames keep their own delay, and how long.
function timingText(list) {
  const delays = list.flatMap((entry) => (entry.delay === undefined ? [] : [entry.delay]));
  if (list.length < 2 || delays.length === 0) return '';
  const least = delays.reduce((a, b) => Math.min(a, b));
  const most = delays.reduce((a, b) => Math.max(a, b));
  const span = least === most ? `${least} ms` : `${least} to ${most} ms`;
  if (delays.length === list.length) return `Each frame plays for its own delay: ${span}.`;
  return `${delays.length} of ${list.length} frames play for their own delay (${span}); the others by the frames per second.`;
}

function restartPlaying() {
  if (playTimer !== null) {
    stopPlaying();
    startPlaying();
  }
}
