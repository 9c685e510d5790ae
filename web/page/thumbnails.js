'use strict';
// A thumbnail is drawn when it first comes into view, and drawn again when
// its frame changes once it has been: a strip of a thousand frames draws the
// few on screen, not all, and only a drawn thumbnail keeps pixels (64 KB).

let thumbnailsInView = null;

// Draws the thumbnail canvas of entry i when it is first seen.
function drawWhenSeen(canvas, i) {
  thumbnailsInView ??= new IntersectionObserver((seen) => {
    for (const { target, isIntersecting } of seen) {
      if (!isIntersecting) continue;
      thumbnailsInView.unobserve(target);
      const entry = entries[Number(target.dataset.entry)];
      // A strip made again since lets its old canvases go undrawn.
      if (!target.isConnected || !entry) continue;
      target.dataset.drawn = 'true';
      drawFrame(target, entry.frame);
    }
  });
  canvas.dataset.entry = String(i);
  thumbnailsInView.observe(canvas);
}

// Draws entry i's thumbnail again where it has been drawn.
function redrawIfSeen(canvas, i) {
  if (canvas.dataset.drawn) drawFrame(canvas, entries[i].frame);
}
